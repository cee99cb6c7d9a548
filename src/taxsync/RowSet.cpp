#include "RowSet.h"

#include "AppError.h"
#include "Database.h"
#include "ErroConexao.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

RowSet::Kind kindOf(const QMetaType& type) {
    if (type.id() == QMetaType::Double || type.id() == QMetaType::Float)
        return RowSet::Kind::Number;
    if (type.id() == QMetaType::Bool || Database::isIntegerType(type)) return RowSet::Kind::Integer;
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
                     QChar decimalPoint) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        throw AppError(
            u"Erro ao preparar a instrução SQL: %1\n%2"_s.arg(q.lastError().text(), sql));
    }
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(it.key().startsWith(u':') ? it.key() : u':' + it.key(), it.value());
    if (!q.exec()) {
        LancarErroInstrucao(
            q, u"Erro ao executar a instrução SQL: %1\n%2"_s.arg(q.lastError().text(), sql));
    }
    return read(q, decimalPoint);
}

RowSet RowSet::read(QSqlQuery& q, QChar decimalPoint) {
    const QSqlRecord record = q.record();
    QList<Column> columns;
    for (int c = 0; c < record.count(); ++c)
        columns.append({record.fieldName(c), kindOf(record.field(c).metaType())});
    RowSet rows(columns, decimalPoint);
    const int count = int(columns.size());
    while (q.next()) {
        for (int c = 0; c < count; ++c) {
            const bool null = q.isNull(c);
            QString text = null ? QString() : Database::text(q, c);
            if (columns[c].kind == Kind::Number && decimalPoint != u'.')
                text.replace(u'.', decimalPoint);
            rows.m_texts.append(std::move(text));
            rows.m_nulls.append(null);
        }
    }
    if (q.lastError().isValid()) {
        LancarErroInstrucao(q, u"Erro ao ler o resultado da consulta: %1\n%2"_s.arg(
                                   q.lastError().text(), q.lastQuery()));
    }
    return rows;
}

void RowSet::appendRow(const QStringList& texts, const QList<bool>& nulls) {
    for (int c = 0; c < m_columns.size(); ++c) {
        const bool null = nulls.value(c, false);
        QString text = null ? QString() : texts.value(c);
        if (m_columns[c].kind == Kind::Number && m_decimalPoint != u'.')
            text.replace(u'.', m_decimalPoint);
        m_texts.append(std::move(text));
        m_nulls.append(null);
    }
}

void RowSet::setRow(int row, const RowRef& source) {
    const RowSet& from = source.rows();
    for (int c = 0; c < m_columns.size(); ++c) {
        const int f = from.indexOf(m_columns[c].name);
        if (f < 0) continue;
        m_texts[offset(row, c)] = from.text(source.row(), f);
        m_nulls[offset(row, c)] = from.isNull(source.row(), f);
    }
}

int RowSet::indexOf(const QString& name) const {
    const auto it = m_byLowerName.constFind(name);
    if (it != m_byLowerName.cend()) return it.value();
    return m_byLowerName.value(name.toLower(), -1);
}

int RowSet::requireColumn(const QString& name) const {
    const int c = indexOf(name);
    if (c < 0) throw AppError(u"O campo \"%1\" não existe no resultado da consulta."_s.arg(name));
    return c;
}

QVariant RowSet::value(int row, int c) const {
    if (isNull(row, c)) return {};
    const QString& t = text(row, c);
    switch (m_columns[c].kind) {
    case Kind::Number: {
        QString plain = t;
        if (m_decimalPoint != u'.') plain.replace(m_decimalPoint, u'.');
        return plain.toDouble();
    }
    case Kind::Integer:
        return t.toLongLong();
    case Kind::Text:
        break;
    }
    return t;
}
