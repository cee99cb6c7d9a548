// XLSX export: one worksheet. The sheet header lines come first; then each section as a block
// of rows (title, column captions, group rows, detail rows, totals). The columns of a section
// are the items of its detail band in the order they stand from left to right; an item of
// another band goes into the column under which it starts. Numbers are written as numbers,
// dates as dates, with the item's format.
#include "AppError.h"
#include "ReportModel.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <algorithm>
#include <cstdio>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace {

constexpr double mmPerCharacter = 1.9; // width of one character of the sheet's default font

struct Cell {
    QVariant value; // QString, double, qlonglong or QDate
    QString format;
};

class XlsxSink : public ReportSink {
public:
    XlsxSink(lxw_workbook* workbook, lxw_worksheet* sheet) : m_book(workbook), m_sheet(sheet) {}

    void writeLines(const QList<ReportText>& lines) {
        for (const ReportText& line : lines) {
            writeCell(m_row, 0, Cell{line.text({}), {}}, true);
            ++m_row;
        }
        if (!lines.isEmpty()) ++m_row;
    }

    void sectionStart(const ModelSection& section) override {
        if (m_row > 0 && m_wroteSection) ++m_row; // a blank row between two sections
        m_wroteSection = true;
        const ModelBand& base = section.detail.present()        ? section.detail
                                : section.groupFooter.present() ? section.groupFooter
                                                                : section.summary;
        m_columns.clear();
        for (const ModelItem& item : base.items) {
            if (item.item->kind == ItemKind::Text) m_columns.append(item.item->rect);
        }
        std::sort(m_columns.begin(), m_columns.end(),
                  [](const QRectF& a, const QRectF& b) { return a.x() < b.x(); });
        for (qsizetype c = 0; c < m_columns.size(); ++c)
            m_widths[int(c)] = std::max(m_widths.value(int(c)), m_columns[c].width());
    }

    void band(const ModelSection&, const ModelBand& band, BandRole role,
              const ReportPosition& at) override {
        QMap<int, Cell> cells;
        for (const ModelItem& item : band.items) {
            if (item.item->kind != ItemKind::Text) continue;
            Cell cell{{}, item.text.format()};
            if (item.text.isSingleValue()) {
                cell.value = item.text.value(at);
                if (cell.value.typeId() == QMetaType::QString) cell.value = item.text.text(at);
            } else {
                cell.value = item.text.text(at);
            }
            if (!cell.value.isValid() || (cell.value.typeId() == QMetaType::QString &&
                                          cell.value.toString().trimmed().isEmpty()))
                continue;
            const int column = columnAt(item.item->rect.x());
            auto existing = cells.find(column);
            if (existing == cells.end()) {
                cells.insert(column, cell);
            } else if (existing->value.typeId() == QMetaType::QString &&
                       cell.value.typeId() == QMetaType::QString) {
                existing->value = existing->value.toString() + u' ' + cell.value.toString();
            }
        }
        const bool bold = role != BandRole::Detail;
        for (auto it = cells.cbegin(); it != cells.cend(); ++it)
            writeCell(m_row, it.key(), it.value(), bold);
        ++m_row;
    }

    void finish() {
        for (auto it = m_widths.cbegin(); it != m_widths.cend(); ++it) {
            worksheet_set_column(m_sheet, lxw_col_t(it.key()), lxw_col_t(it.key()),
                                 std::max(8.0, it.value() / mmPerCharacter), nullptr);
        }
    }

private:
    int columnAt(double x) const {
        for (qsizetype c = m_columns.size() - 1; c >= 0; --c) {
            if (m_columns[c].x() <= x + 0.5) return int(c);
        }
        return 0;
    }

    lxw_format* format(const QString& numberFormat, bool bold) {
        const QString key = numberFormat + (bold ? u"|b"_s : u"|"_s);
        auto found = m_formats.find(key);
        if (found != m_formats.end()) return *found;
        lxw_format* f = workbook_add_format(m_book);
        if (bold) format_set_bold(f);
        if (!numberFormat.isEmpty()) format_set_num_format(f, numberFormat.toUtf8().constData());
        m_formats.insert(key, f);
        return f;
    }

    void writeCell(lxw_row_t row, int column, const Cell& cell, bool bold) {
        const auto col = lxw_col_t(column);
        switch (cell.value.typeId()) {
        case QMetaType::Double:
            worksheet_write_number(
                m_sheet, row, col, cell.value.toDouble(),
                format(cell.format.isEmpty() ? u"#,##0.00"_s : cell.format, bold));
            return;
        case QMetaType::LongLong:
        case QMetaType::Int:
            worksheet_write_number(m_sheet, row, col, cell.value.toDouble(),
                                   format(cell.format.isEmpty() ? u"0"_s : cell.format, bold));
            return;
        case QMetaType::QDate: {
            const QDate d = cell.value.toDate();
            lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0};
            worksheet_write_datetime(
                m_sheet, row, col, &when,
                format(cell.format.isEmpty() ? u"dd/mm/yyyy"_s : cell.format, bold));
            return;
        }
        default:
            worksheet_write_string(m_sheet, row, col, cell.value.toString().toUtf8().constData(),
                                   bold ? format({}, true) : nullptr);
        }
    }

    lxw_workbook* m_book;
    lxw_worksheet* m_sheet;
    lxw_row_t m_row = 0;
    bool m_wroteSection = false;
    QList<QRectF> m_columns;
    QMap<int, double> m_widths;
    QHash<QString, lxw_format*> m_formats;
};

// A worksheet name Excel accepts: at most 31 characters, none of []:*?/\.
QString sheetName(const QString& title) {
    QString name = title;
    for (const QChar c : u"[]:*?/\\"_s)
        name.replace(c, u' ');
    name = name.simplified().left(31);
    return name.isEmpty() ? u"Relatório"_s : name;
}

} // namespace

void writeXlsx(const ReportModel& model, const QString& path) {
    // Written beside the target and moved over it at the end, so that a failure never leaves a
    // half-written spreadsheet under the report's name.
    const QFileInfo target(path);
    const QString partial = target.absoluteDir().filePath(u".%1.parcial"_s.arg(target.fileName()));
    const QByteArray partialName = QFile::encodeName(partial);
    lxw_workbook* workbook = workbook_new(partialName.constData());
    if (!workbook) throw AppError(u"Não foi possível gravar a planilha %1."_s.arg(path));
    lxw_worksheet* sheet =
        workbook_add_worksheet(workbook, sheetName(model.layout->title).toUtf8().constData());
    XlsxSink sink(workbook, sheet);
    sink.writeLines(model.sheetHeader);
    model.walk(sink);
    sink.finish();
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        QFile::remove(partial);
        throw AppError(u"Não foi possível gravar a planilha %1: %2"_s.arg(
            path, QString::fromUtf8(lxw_strerror(error))));
    }
    if (std::rename(partialName.constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partial);
        throw AppError(u"Não foi possível gravar a planilha %1."_s.arg(path));
    }
}
