#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class QSqlQuery;
class RowRef;

// The rows of a result held in memory: every value as the text Database::text() gives it (a
// CHAR at its own width, numbers rounded to their scale), numbers written with a chosen decimal
// separator, plus which values are SQL NULL. Copies are cheap (shared until changed).
class RowSet {
public:
    enum class Kind { Text, Number, Integer };
    struct Column {
        QString name; // as the driver gives it
        Kind kind = Kind::Text;
    };

    RowSet() = default;
    explicit RowSet(QList<Column> columns, QChar decimalPoint = u'.');

    // Runs `sql` with the named parameters on `db` (forward only, so the rows are held once)
    // and reads every row. Throws AppError with the driver's text.
    static RowSet query(const QSqlDatabase& db, const QString& sql, const QVariantMap& params,
                        QChar decimalPoint = u'.');
    // Reads the remaining rows of an active query.
    static RowSet read(QSqlQuery& q, QChar decimalPoint = u'.');

    // Adds a row of texts in column order, numbers written with a point; `nulls` marks SQL
    // NULLs (missing entries: not null).
    void appendRow(const QStringList& texts, const QList<bool>& nulls = {});
    // Overwrites row `row` with the values of `source` column by column name (without regard
    // to case); a column that `source` lacks keeps its value. Numbers are taken as `source`
    // writes them, so both should share the decimal separator.
    void setRow(int row, const RowRef& source);

    int rowCount() const {
        return m_columns.isEmpty() ? 0 : int(m_texts.size() / m_columns.size());
    }
    int columnCount() const { return int(m_columns.size()); }
    const Column& column(int c) const { return m_columns[c]; }
    // Index of a column by name, without regard to case; -1 when the rows have none.
    int indexOf(const QString& name) const;
    // The same; a missing column throws AppError naming it.
    int requireColumn(const QString& name) const;

    bool isNull(int row, int c) const { return m_nulls[offset(row, c)]; }
    // The value's text; SQL NULL gives the empty text.
    const QString& text(int row, int c) const { return m_texts[offset(row, c)]; }
    // The typed value: QVariant() for SQL NULL, a QString for a text, a double or a qlonglong
    // for a number.
    QVariant value(int row, int c) const;
    QChar decimalPoint() const { return m_decimalPoint; }

private:
    qsizetype offset(int row, int c) const { return qsizetype(row) * m_columns.size() + c; }

    QList<Column> m_columns;
    QHash<QString, int> m_byLowerName;
    QChar m_decimalPoint = u'.';
    QList<QString> m_texts; // row by row
    QList<bool> m_nulls;
};

// One row of a RowSet, addressed by column name.
class RowRef {
public:
    RowRef(const RowSet& rows, int row) : m_rows(&rows), m_row(row) {}

    // Text of the named column (SQL NULL: empty); a missing column throws AppError.
    const QString& text(const QString& name) const {
        return m_rows->text(m_row, m_rows->requireColumn(name));
    }
    QVariant value(const QString& name) const {
        return m_rows->value(m_row, m_rows->requireColumn(name));
    }
    const RowSet& rows() const { return *m_rows; }
    int row() const { return m_row; }

private:
    const RowSet* m_rows;
    int m_row;
};
