#include "RowSet.h"

#include "BancoDados.h"
#include "ErroAplicacao.h"
#include "ErroConexao.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

RowSet::Kind kindOf(const QMetaType& type) {
    if (type.id() == QMetaType::Double || type.id() == QMetaType::Float)
        return RowSet::Kind::Number;
    if (type.id() == QMetaType::Bool || BancoDados::ehTipoInteiro(type))
        return RowSet::Kind::Integer;
    return RowSet::Kind::Text;
}

} // namespace

RowSet::RowSet(QList<Column> columns, QChar decimalPoint)
    : m_columns(std::move(columns)), m_decimalPoint(decimalPoint) {
    // Backwards, so that of two columns of the same name the first one is found by name.
    for (int c = int(m_columns.size()) - 1; c >= 0; --c)
        m_byLowerName.insert(m_columns[c].name.toLower(), c);
}

RowSet RowSet::query(const QSqlDatabase& db, const QString& sql, const QVariantMap& params,
                     QChar decimalPoint, const QStringList& somente) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        throw ErroAplicacao(
            u"Erro ao preparar a instrução SQL: %1\n%2"_s.arg(q.lastError().text(), sql));
    }
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(it.key().startsWith(u':') ? it.key() : u':' + it.key(), it.value());
    if (!q.exec()) {
        LancarErroInstrucao(
            q, u"Erro ao executar a instrução SQL: %1\n%2"_s.arg(q.lastError().text(), sql));
    }
    return read(q, decimalPoint, somente);
}

RowSet RowSet::read(QSqlQuery& q, QChar decimalPoint, const QStringList& somente) {
    // The columns are worked out once; each row is then read field by field into one string.
    const BancoDados::LeituraCampos leitura(q);
    QList<Column> columns;
    std::vector<int> campos; // the result's field of each column kept
    std::vector<bool> trocarPonto;
    for (int c = 0; c < leitura.quantidade(); ++c) {
        if (!somente.isEmpty() && !somente.contains(leitura.nome(c), Qt::CaseInsensitive)) continue;
        columns.append({leitura.nome(c), kindOf(leitura.tipo(c))});
        campos.push_back(c);
        trocarPonto.push_back(decimalPoint != u'.' && columns.constLast().kind == Kind::Number);
    }
    RowSet rows(columns, decimalPoint);
    const int count = int(columns.size());
    // The cloud's driver knows the number of rows beforehand; the ERP's does not.
    if (q.size() > 0) rows.m_fins.reserve(qsizetype(q.size()) * count);
    QString linha;
    linha.reserve(512);
    while (q.next()) {
        // Room for the row's ends, grown by halves of what is there.
        const qsizetype base = rows.m_fins.size();
        if (rows.m_fins.capacity() < base + count)
            rows.m_fins.reserve(std::max(base + count, base + base / 2 + 1024));
        rows.m_fins.resize(base + count);
        quint32* fins = rows.m_fins.data() + base;
        linha.resize(0);
        for (int c = 0; c < count; ++c) {
            const qsizetype inicio = linha.size();
            const bool null = !leitura.acrescentar(q, campos[std::size_t(c)], linha);
            if (trocarPonto[std::size_t(c)]) {
                const qsizetype ponto = linha.indexOf(u'.', inicio);
                if (ponto >= 0) linha[ponto] = decimalPoint;
            }
            fins[c] = quint32(linha.size()) | (null ? nulo : 0);
        }
        // A copy of its own size: the working string keeps its room for the next row.
        rows.m_linhas.append(QString(linha.constData(), linha.size()));
    }
    if (q.lastError().isValid()) {
        LancarErroInstrucao(q, u"Erro ao ler o resultado da consulta: %1\n%2"_s.arg(
                                   q.lastError().text(), q.lastQuery()));
    }
    return rows;
}

void RowSet::gravarLinha(int row, const QStringList& texts, const QList<bool>& nulls) {
    QString linha;
    QList<quint32> fins;
    for (int c = 0; c < m_columns.size(); ++c) {
        const bool null = nulls.value(c, false);
        if (!null) linha.append(texts.value(c));
        fins.append(quint32(linha.size()) | (null ? nulo : 0));
    }
    if (row == rowCount()) {
        m_linhas.append(linha);
        m_fins.append(fins);
    } else {
        m_linhas[row] = linha;
        std::copy(fins.cbegin(), fins.cend(), m_fins.begin() + offset(row, 0));
    }
}

void RowSet::appendRow(const QStringList& texts, const QList<bool>& nulls) {
    QStringList textos = texts;
    for (int c = 0; c < m_columns.size() && c < textos.size(); ++c) {
        if (m_columns[c].kind == Kind::Number && m_decimalPoint != u'.')
            textos[c].replace(u'.', m_decimalPoint);
    }
    gravarLinha(rowCount(), textos, nulls);
}

void RowSet::setRow(int row, const RowRef& source) {
    const RowSet& from = source.rows();
    QStringList textos;
    QList<bool> nulos;
    for (int c = 0; c < m_columns.size(); ++c) {
        const int f = from.indexOf(m_columns[c].name);
        textos.append(f < 0 ? text(row, c) : from.text(source.row(), f));
        nulos.append(f < 0 ? isNull(row, c) : from.isNull(source.row(), f));
    }
    gravarLinha(row, textos, nulos);
}

void RowSet::acrescentarLinhas(const RowSet& outras) {
    bool mesmas = outras.m_columns.size() == m_columns.size();
    for (int c = 0; mesmas && c < m_columns.size(); ++c)
        mesmas = outras.m_columns[c].name == m_columns[c].name;
    if (!mesmas) throw ErroAplicacao(u"As linhas acrescentadas não têm as mesmas colunas."_s);
    m_linhas.append(outras.m_linhas);
    m_fins.append(outras.m_fins);
}

QString RowSet::text(int row, int c) const {
    if (isNull(row, c)) return {};
    const QStringView texto = trecho(row, c);
    return texto.isEmpty() ? u""_s : texto.toString();
}

int RowSet::indexOf(const QString& name) const {
    const auto it = m_byLowerName.constFind(name);
    if (it != m_byLowerName.cend()) return it.value();
    return m_byLowerName.value(name.toLower(), -1);
}

int RowSet::requireColumn(const QString& name) const {
    const int c = indexOf(name);
    if (c < 0)
        throw ErroAplicacao(u"O campo \"%1\" não existe no resultado da consulta."_s.arg(name));
    return c;
}

QVariant RowSet::value(int row, int c) const {
    if (isNull(row, c)) return {};
    switch (m_columns[c].kind) {
    case Kind::Number: {
        QString plain = trecho(row, c).toString();
        if (m_decimalPoint != u'.') plain.replace(m_decimalPoint, u'.');
        return plain.toDouble();
    }
    case Kind::Integer:
        return trecho(row, c).toLongLong();
    case Kind::Text:
        break;
    }
    return text(row, c);
}
