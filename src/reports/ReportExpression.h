#pragma once

#include "ReportDataset.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

// The text of a template item compiled against the report's datasets and variables: literal
// parts and [expressions] (rels/README.md lists them). Compiling checks every reference, so
// that a template naming an unknown field fails before any file is written.

// Where the walk of a report stands when an item is shown.
struct ReportPosition {
    const ReportDataset* dataset = nullptr; // the section's dataset, if any
    qsizetype row = 0;                      // current row of that dataset
    qsizetype rangeBegin = 0;               // rows summed by SUM/COUNT: [begin, end)
    qsizetype rangeEnd = 0;
    int page = 1;
    int pages = 1;
};

// What an expression may refer to.
struct ReportScope {
    QHash<QString, QString> variables;             // lower-case name → value
    QHash<QString, const ReportDataset*> datasets; // lower-case name → dataset
    const ReportDataset* section = nullptr;        // dataset of bare field names
};

class ReportText {
public:
    ReportText() = default;
    // Raises AppError (naming `where`) for an unknown variable, dataset or field.
    ReportText(const QString& text, const QString& format, const ReportScope& scope,
               const QString& where);

    // The item's text with every expression formatted.
    QString text(const ReportPosition& at) const;
    // True when the text is one expression and nothing else: its value can then be written
    // with its own type (a number cell, a date cell).
    bool isSingleValue() const { return m_parts.size() == 1 && m_parts[0].kind != Kind::Literal; }
    // The value of a single-expression text (see isSingleValue()).
    QVariant value(const ReportPosition& at) const;
    const QString& format() const { return m_format; }

private:
    enum class Kind { Literal, Field, Sum, Count, Page, Pages };
    struct Part {
        Kind kind = Kind::Literal;
        QString literal;
        const ReportDataset* dataset = nullptr; // nullptr: the section's dataset
        int field = -1;
    };
    QVariant partValue(const Part& part, const ReportPosition& at) const;

    QList<Part> m_parts;
    QString m_format;
};

// `value` as the report shows it, in the Brazilian Portuguese locale. Numbers follow a format
// such as "#,##0.00" (the number of zeros after the point gives the decimals, a comma asks for
// thousands separators); decimals default to "#,##0.00", integers to plain digits; dates
// follow "dd/mm/yyyy" (the default).
QString formatReportValue(const QVariant& value, const QString& format);
