#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QSqlQuery;

// A named table of rows that a report template reaches by its name. The rows are held once
// and shared: a sorted copy or a copy under another name only carries its own row order, so
// several report datasets can show one query result in different orders cheaply.

enum class FieldType { Integer, Text, Date, Decimal, Bytes };

struct ReportField {
    QString name; // upper case, as the templates write it
    FieldType type = FieldType::Text;
    int length = 0; // texts: the longest value kept (0: no limit)
};

class ReportDataset {
public:
    ReportDataset() = default;
    ReportDataset(const QString& name, const QList<ReportField>& fields);

    const QString& name() const { return m_name; }
    const QList<ReportField>& fields() const { return m_table->fields; }
    // Index of a field by name, without regard to case; -1 when absent or hidden.
    int fieldIndex(const QString& name) const;

    qsizetype rowCount() const { return qsizetype(m_order.size()); }
    // The value of `field` in the row at position `row` of this dataset's order. Integers
    // come as qlonglong, decimals as double, dates as QDate, texts as QString, bytes as
    // QByteArray; SQL NULL as an invalid QVariant.
    const QVariant& value(qsizetype row, int field) const;

    // Appends a row (one value per field, already of the field's type).
    void appendRow(std::vector<QVariant> values);

    // A copy under another name, sharing the rows.
    ReportDataset renamed(const QString& name) const;
    // A copy sorted on one field (stable: rows with equal values keep their order; empty
    // values first), sharing the rows.
    ReportDataset sortedBy(const QString& field) const;
    // A copy that does not offer the named fields.
    ReportDataset without(const QStringList& hiddenFields) const;

    // Reads every row of an executed query. `columns` gives a field per result column in
    // select order; a column whose field has an empty name is read by nobody (it served the
    // query's grouping or order). Texts are cut to the field's length.
    static ReportDataset fromQuery(const QString& name, const QList<ReportField>& columns,
                                   QSqlQuery& query);

private:
    struct Table {
        QList<ReportField> fields;
        std::vector<QVariant> cells; // row after row
    };

    QString m_name;
    std::shared_ptr<Table> m_table = std::make_shared<Table>();
    std::vector<qsizetype> m_order; // row numbers of m_table in this dataset's order
    QStringList m_hidden;
};
