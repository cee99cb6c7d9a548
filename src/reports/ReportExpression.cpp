#include "ReportExpression.h"

#include "AppError.h"
#include "LocaleBrasil.h"

#include <QDate>
#include <QLocale>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool isNumeric(FieldType type) {
    return type == FieldType::Integer || type == FieldType::Decimal;
}

// Decimals a number format asks for: the zeros after its point.
int casasDecimais(const QString& format, int defaultDecimals) {
    if (format.isEmpty()) return defaultDecimals;
    const qsizetype point = format.indexOf(u'.');
    return point < 0 ? 0 : int(format.size() - point - 1);
}

QString formatNumber(double value, const QString& format, int defaultDecimals, bool grouping) {
    const int decimals = casasDecimais(format, defaultDecimals);
    if (!format.isEmpty()) grouping = format.contains(u',');
    QLocale locale = localeBrasil();
    locale.setNumberOptions(grouping ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    // -0,00 reads as a fault on a report: a value that rounds to zero shows as zero.
    const double rounded = std::abs(value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : value;
    return locale.toString(rounded, 'f', decimals);
}

} // namespace

QString formatReportValue(const QVariant& value, const QString& format) {
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::Double:
        return formatNumber(value.toDouble(), format, 2, true);
    case QMetaType::LongLong:
    case QMetaType::Int:
        if (format.isEmpty()) return QString::number(value.toLongLong());
        return formatNumber(value.toDouble(), format, 0, false);
    case QMetaType::QDate: {
        QString qtFormat = format.isEmpty() ? u"dd/MM/yyyy"_s : format;
        qtFormat.replace(u'm', u'M');
        return value.toDate().toString(qtFormat);
    }
    default:
        return value.toString();
    }
}

ReportText::ReportText(const QString& text, const QString& format, const ReportScope& scope,
                       const QString& where)
    : m_format(format) {
    auto fail = [&](const QString& what) {
        throw AppError(u"Modelo de relatório: %1: %2 em \"%3\""_s.arg(where, what, text));
    };
    auto fieldOf = [&](const ReportDataset* dataset, const QString& name, const QString& expr) {
        if (!dataset) fail(u"[%1] precisa de uma seção com dados"_s.arg(expr));
        const int field = dataset->fieldIndex(name);
        if (field < 0) fail(u"o campo %1 não existe em %2"_s.arg(name, dataset->name()));
        return field;
    };
    QString literal;
    auto flushLiteral = [&] {
        if (!literal.isEmpty()) m_parts.append({Kind::Literal, literal, nullptr, -1});
        literal.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'[' && i + 1 < text.size() && text[i + 1] == u'[') {
            literal += u'[';
            ++i;
            continue;
        }
        if (c != u'[') {
            literal += c;
            continue;
        }
        const qsizetype close = text.indexOf(u']', i);
        if (close < 0) fail(u"falta \"]\""_s);
        const QString expr = text.mid(i + 1, close - i - 1).trimmed();
        i = close;
        flushLiteral();
        const QString upper = expr.toUpper();
        Part part;
        if (upper == u"PAGE"_s) {
            part.kind = Kind::Page;
        } else if (upper == u"PAGES"_s) {
            part.kind = Kind::Pages;
        } else if (upper == u"COUNT"_s || upper == u"COUNT()"_s) {
            part.kind = Kind::Count;
            if (!scope.section) fail(u"[COUNT] precisa de uma seção com dados"_s);
        } else if (upper.startsWith(u"SUM("_s) && upper.endsWith(u')')) {
            part.kind = Kind::Sum;
            part.field = fieldOf(scope.section, expr.mid(4, expr.size() - 5).trimmed(), expr);
            if (!isNumeric(scope.section->fields()[part.field].type))
                fail(u"SUM só soma campos numéricos"_s);
        } else if (expr.contains(u'.')) {
            const QString name = expr.section(u'.', 0, 0).trimmed();
            part.kind = Kind::Field;
            part.dataset = scope.datasets.value(name.toLower());
            if (!part.dataset) fail(u"o conjunto de dados %1 não existe"_s.arg(name));
            part.field = fieldOf(part.dataset, expr.section(u'.', 1).trimmed(), expr);
        } else if (scope.variables.contains(expr.toLower())) {
            part.kind = Kind::Literal;
            part.literal = scope.variables.value(expr.toLower());
        } else {
            part.kind = Kind::Field;
            part.field = fieldOf(scope.section, expr, expr);
        }
        m_parts.append(part);
    }
    flushLiteral();
}

QVariant ReportText::partValue(const Part& part, const ReportPosition& at) const {
    switch (part.kind) {
    case Kind::Literal:
        return part.literal;
    case Kind::Page:
        return qlonglong(at.page);
    case Kind::Pages:
        return qlonglong(at.pages);
    case Kind::Count:
        return qlonglong(at.rangeEnd - at.rangeBegin);
    case Kind::Sum: {
        const bool integer = at.dataset->fields()[part.field].type == FieldType::Integer;
        double sum = 0;
        for (qsizetype r = at.rangeBegin; r < at.rangeEnd; ++r)
            sum += at.dataset->value(r, part.field).toDouble();
        if (integer) return qlonglong(std::llround(sum));
        // The total is the amount the report shows, not the float sum with its binary noise
        // (2846434.38, not 2846434.379999973): a spreadsheet stores it as it is.
        const double shown = QString::number(sum, 'f', casasDecimais(m_format, 2)).toDouble();
        return shown == 0 ? 0.0 : shown;
    }
    case Kind::Field: {
        // A dataset named in the expression shows its first row (the emitter's record);
        // the section's dataset its current row.
        const ReportDataset& dataset = part.dataset ? *part.dataset : *at.dataset;
        const QVariant& value = dataset.value(part.dataset ? 0 : at.row, part.field);
        // A missing amount reads as zero, as it counts in the sums: within one report a row
        // without ICMS and its group's total both show 0,00.
        if (!value.isValid() && dataset.fields()[part.field].type == FieldType::Decimal) return 0.0;
        return value;
    }
    }
    return {};
}

QVariant ReportText::value(const ReportPosition& at) const {
    return m_parts.isEmpty() ? QVariant() : partValue(m_parts[0], at);
}

QString ReportText::text(const ReportPosition& at) const {
    if (m_parts.size() == 1) return formatReportValue(partValue(m_parts[0], at), m_format);
    QString result;
    for (const Part& part : m_parts)
        result += formatReportValue(partValue(part, at),
                                    part.kind == Kind::Literal ? QString() : m_format);
    return result;
}
