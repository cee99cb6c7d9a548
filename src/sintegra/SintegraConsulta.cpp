#include "SintegraConsulta.h"

#include "BancoDados.h"
#include "ErroAplicacao.h"

#include <QDateTime>
#include <QSqlError>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

TSintegraConsulta::TSintegraConsulta(const QSqlDatabase& banco, const QString& sql,
                                     const QVariantMap& parametros)
    : m_q(BancoDados::executar(banco, sql, parametros)), m_colunas(m_q.record()), m_sql(sql) {}

bool TSintegraConsulta::proxima() {
    if (m_q.next()) return true;
    // QSqlQuery::next() answers false both at the end and when the fetch failed (Firebird
    // evaluates the conditions row by row while fetching).
    if (m_q.lastError().isValid()) {
        throw ErroAplicacao(u"Erro ao ler o resultado da consulta: "_s + m_q.lastError().text() +
                            u'\n' + m_sql);
    }
    return false;
}

int TSintegraConsulta::coluna(QStringView nome) const {
    const int i = m_colunas.indexOf(nome.toString());
    if (i < 0) {
        throw ErroAplicacao(u"A coluna "_s + nome.toString() +
                            u" não existe no resultado da consulta.\n"_s + m_sql);
    }
    return i;
}

bool TSintegraConsulta::nulo(int coluna) const {
    return m_q.isNull(coluna);
}

QString TSintegraConsulta::texto(int coluna) const {
    return BancoDados::texto(m_q, coluna);
}

void TSintegraConsulta::valorInvalido(int coluna, const char* forma) const {
    throw ErroAplicacao(u"A coluna %1 não contém %2: \"%3\"."_s.arg(
        m_colunas.fieldName(coluna), QLatin1String(forma), m_q.value(coluna).toString()));
}

double TSintegraConsulta::numero(int coluna) const {
    if (m_q.isNull(coluna)) return 0;
    const QVariant v = m_q.value(coluna);
    bool ok = false;
    double d = 0;
    if (v.metaType().id() == QMetaType::QString)
        d = v.toString().trimmed().toDouble(&ok); // a high-precision NUMERIC; C number form
    else if (v.canConvert<double>() && v.metaType().id() != QMetaType::QDate &&
             v.metaType().id() != QMetaType::QDateTime)
        d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d)) valorInvalido(coluna, "um número");
    return d;
}

QString TSintegraConsulta::decimal(int coluna) const {
    const double d = numero(coluna); // refuses a value that is no number
    if (m_q.isNull(coluna)) return u"0"_s;
    // A number that came as text is read back in its shortest form, without exponent.
    if (m_q.value(coluna).metaType().id() == QMetaType::QString) return BancoDados::textoDecimal(d);
    return texto(coluna);
}

int TSintegraConsulta::inteiro(int coluna) const {
    const double d = numero(coluna);
    const double r = std::round(d);
    if (r < double(std::numeric_limits<int>::min()) || r > double(std::numeric_limits<int>::max()))
        valorInvalido(coluna, "um número inteiro");
    return int(r);
}

QDate TSintegraConsulta::data(int coluna) const {
    if (m_q.isNull(coluna)) return dataNula();
    const QVariant v = m_q.value(coluna);
    QDate d;
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        d = v.toDate();
        break;
    case QMetaType::QDateTime:
        d = v.toDateTime().date();
        break;
    case QMetaType::QString:
        d = QDate::fromString(v.toString().trimmed().left(10), Qt::ISODate);
        break;
    default:
        break;
    }
    if (!d.isValid()) valorInvalido(coluna, "uma data");
    return d;
}
