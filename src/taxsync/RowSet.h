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

// The rows of a result held in memory: every value as the text BancoDados::texto() gives it (a
// CHAR without its pad blanks, numbers rounded to their scale), numbers written with a chosen
// decimal separator, plus which values are SQL NULL. The texts of a row are kept one after
// another in one string, so a catalogue of 100,000 rows costs little more than its
// characters. Copies are cheap (shared until changed).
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
    // and reads every row. Throws ErroAplicacao with the driver's text.
    static RowSet query(const QSqlDatabase& db, const QString& sql, const QVariantMap& params,
                        QChar decimalPoint = u'.', const QStringList& somente = {});
    // Reads the remaining rows of an active query. `somente`, when given, names the columns to
    // keep (without regard to case), in the result's order; the others are not read at all.
    static RowSet read(QSqlQuery& q, QChar decimalPoint = u'.', const QStringList& somente = {});

    // Adds a row of texts in column order, numbers written with a point; `nulls` marks SQL
    // NULLs (missing entries: not null).
    void appendRow(const QStringList& texts, const QList<bool>& nulls = {});
    // Overwrites row `row` with the values of `source` column by column name (without regard
    // to case); a column that `source` lacks keeps its value. Numbers are taken as `source`
    // writes them, so both should share the decimal separator.
    void setRow(int row, const RowRef& source);
    // Adds the rows of `outras`, which must have the same columns (ErroAplicacao otherwise).
    void acrescentarLinhas(const RowSet& outras);

    int rowCount() const { return int(m_linhas.size()); }
    int columnCount() const { return int(m_columns.size()); }
    const Column& column(int c) const { return m_columns[c]; }
    // Index of a column by name, without regard to case; -1 when the rows have none.
    int indexOf(const QString& name) const;
    // The same; a missing column throws ErroAplicacao naming it.
    int requireColumn(const QString& name) const;

    bool isNull(int row, int c) const { return (m_fins[offset(row, c)] & nulo) != 0; }
    // The value's text: a null QString for SQL NULL, an empty one for an empty text.
    QString text(int row, int c) const;
    // The value's text where the rows keep it (SQL NULL: empty), without a copy; valid until
    // the rows change.
    QStringView trecho(int row, int c) const {
        const qsizetype i = offset(row, c);
        const quint32 inicio = c == 0 ? 0 : m_fins[i - 1] & ~nulo;
        return QStringView(m_linhas[row]).sliced(inicio, (m_fins[i] & ~nulo) - inicio);
    }
    // The typed value: QVariant() for SQL NULL, a QString for a text, a double or a qlonglong
    // for a number.
    QVariant value(int row, int c) const;
    QChar decimalPoint() const { return m_decimalPoint; }

private:
    // Marks a value that is SQL NULL in m_fins.
    static constexpr quint32 nulo = 0x80000000u;

    qsizetype offset(int row, int c) const { return qsizetype(row) * m_columns.size() + c; }
    // Replaces row `row` (or adds one at the end) with these texts.
    void gravarLinha(int row, const QStringList& texts, const QList<bool>& nulls);

    QList<Column> m_columns;
    QHash<QString, int> m_byLowerName;
    QChar m_decimalPoint = u'.';
    QList<QString> m_linhas; // per row, the texts of its values one after another
    QList<quint32> m_fins;   // per value, row by row: where its text ends in its row's string
};

// One row of a RowSet, addressed by column name.
class RowRef {
public:
    RowRef(const RowSet& rows, int row) : m_rows(&rows), m_row(row) {}

    // Text of the named column (SQL NULL: null); a missing column throws ErroAplicacao.
    QString text(const QString& name) const {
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
