#include "ReportDataset.h"

#include "Database.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <numeric>

namespace {

const QVariant nullValue;

// Order of two values of one field for sorting; an empty value comes first.
bool lessThan(const QVariant& a, const QVariant& b) {
    if (!b.isValid()) return false;
    if (!a.isValid()) return true;
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}

QVariant readValue(const QSqlQuery& q, int column, const ReportField& field) {
    if (q.isNull(column)) return {};
    switch (field.type) {
    case FieldType::Integer:
        return q.value(column).toLongLong();
    case FieldType::Decimal:
        return q.value(column).toDouble();
    case FieldType::Date: {
        const QVariant v = q.value(column);
        return v.typeId() == QMetaType::QDateTime ? QVariant(v.toDateTime().date())
                                                  : QVariant(v.toDate());
    }
    case FieldType::Bytes:
        return q.value(column).toByteArray();
    case FieldType::Text: {
        const QString text = Database::text(q, column);
        return field.length > 0 ? text.left(field.length) : text;
    }
    }
    return {};
}

} // namespace

ReportDataset::ReportDataset(const QString& name, const QList<ReportField>& fields) : m_name(name) {
    m_table->fields = fields;
}

int ReportDataset::fieldIndex(const QString& name) const {
    if (m_hidden.contains(name, Qt::CaseInsensitive)) return -1;
    const auto& fields = m_table->fields;
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

const QVariant& ReportDataset::value(qsizetype row, int field) const {
    if (row < 0 || row >= rowCount() || field < 0 || field >= m_table->fields.size())
        return nullValue;
    return m_table->cells[size_t(m_order[size_t(row)] * m_table->fields.size() + field)];
}

void ReportDataset::appendRow(std::vector<QVariant> values) {
    const auto width = size_t(m_table->fields.size());
    values.resize(width);
    m_order.push_back(qsizetype(m_table->cells.size() / std::max<size_t>(width, 1)));
    std::move(values.begin(), values.end(), std::back_inserter(m_table->cells));
}

ReportDataset ReportDataset::renamed(const QString& name) const {
    ReportDataset copy = *this;
    copy.m_name = name;
    return copy;
}

ReportDataset ReportDataset::sortedBy(const QString& field) const {
    ReportDataset copy = *this;
    const int index = fieldIndex(field);
    if (index < 0) return copy;
    const auto width = size_t(m_table->fields.size());
    const auto& cells = m_table->cells;
    std::stable_sort(copy.m_order.begin(), copy.m_order.end(), [&](qsizetype a, qsizetype b) {
        return lessThan(cells[size_t(a) * width + size_t(index)],
                        cells[size_t(b) * width + size_t(index)]);
    });
    return copy;
}

ReportDataset ReportDataset::without(const QStringList& hiddenFields) const {
    ReportDataset copy = *this;
    copy.m_hidden += hiddenFields;
    return copy;
}

ReportDataset ReportDataset::fromQuery(const QString& name, const QList<ReportField>& columns,
                                       QSqlQuery& query) {
    QList<ReportField> fields;
    QList<int> sourceColumns;
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].name.isEmpty()) continue;
        fields.append(columns[c]);
        sourceColumns.append(c);
    }
    ReportDataset dataset(name, fields);
    while (query.next()) {
        std::vector<QVariant> row;
        row.reserve(size_t(fields.size()));
        for (int f = 0; f < fields.size(); ++f)
            row.push_back(readValue(query, sourceColumns[f], fields[f]));
        dataset.appendRow(std::move(row));
    }
    return dataset;
}
