// XLSX export: one worksheet. The sheet header lines come first; then each section as a block
// of rows (title, column captions, group rows, detail rows, totals). The worksheet's columns
// are the places where the sections' column items start (the items of the detail band, else
// of the group footer, else of the summary), from left to right: a lower section whose
// columns stand under those of the first one shares its columns, so its totals fall under the
// same captions. Every item goes into the column under which it starts. Numbers are written
// as numbers, dates as dates, with the item's format; a column is as wide as what it holds.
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

constexpr double mesmaColuna = 0.5; // mm: items starting this close share a column
constexpr double larguraMinima = 5; // characters
constexpr double larguraMaxima = 80;

struct Cell {
    QVariant value; // QString, double, qlonglong or QDate
    QString format;
};

// Width of a text in the sheet's column unit (one digit of the default font, Calibri 11):
// capitals are wider than digits, blanks, punctuation and narrow letters narrower.
double larguraTexto(const QString& texto, bool negrito) {
    double largura = 0;
    for (const QChar c : texto) {
        if (u"MW"_s.contains(c)) {
            largura += 1.5;
        } else if (c.isUpper()) {
            largura += 1.15;
        } else if (u" .,:;!|'iljtfr()[]/-"_s.contains(c)) {
            largura += 0.55;
        } else {
            largura += 1;
        }
    }
    return (negrito ? largura * 1.08 : largura) + 1.5; // the cell's own margins
}

// The column starts of the worksheet: where the column items of every section start.
QList<double> colunasPlanilha(const ReportModel& model) {
    QList<double> inicios;
    for (const auto& section : model.sections) {
        const ModelBand& base = section->detail.present()        ? section->detail
                                : section->groupFooter.present() ? section->groupFooter
                                                                 : section->summary;
        for (const ModelItem& item : base.items) {
            if (item.item->kind == ItemKind::Text) inicios.append(item.item->rect.x());
        }
    }
    std::sort(inicios.begin(), inicios.end());
    QList<double> colunas;
    for (const double x : inicios) {
        if (colunas.isEmpty() || x > colunas.last() + mesmaColuna) colunas.append(x);
    }
    if (colunas.isEmpty()) colunas.append(0);
    return colunas;
}

class XlsxSink : public ReportSink {
public:
    XlsxSink(lxw_workbook* workbook, lxw_worksheet* sheet, const ReportModel& model)
        : m_book(workbook), m_sheet(sheet), m_columns(colunasPlanilha(model)),
          m_larguras(m_columns.size(), larguraMinima) {}

    void writeLines(const QList<ReportText>& lines) {
        for (const ReportText& line : lines) {
            gravarLinha({{0, Cell{line.text({}), {}}}}, true);
        }
        if (!lines.isEmpty()) ++m_row;
    }

    void sectionStart(const ModelSection&) override {
        if (m_row > 0 && m_wroteSection) ++m_row; // a blank row between two sections
        m_wroteSection = true;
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
        gravarLinha(cells, role != BandRole::Detail);
    }

    void finish() {
        // A text with empty cells to its right (a title, the label of a total) runs over
        // them; its column widens only by what those cells lack.
        for (const Transbordo& transbordo : m_transbordos) {
            if (transbordo.fim >= m_larguras.size()) continue; // runs on into the empty columns
            double espaco = 0;
            for (int c = transbordo.coluna; c < transbordo.fim; ++c)
                espaco += m_larguras[c];
            if (espaco < transbordo.largura)
                m_larguras[transbordo.coluna] += transbordo.largura - espaco;
        }
        for (qsizetype c = 0; c < m_larguras.size(); ++c) {
            worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c),
                                 std::min(larguraMaxima, m_larguras[c]), nullptr);
        }
    }

private:
    // A text that may run over the empty cells up to column `fim` (exclusive; the last
    // column's end is open).
    struct Transbordo {
        int coluna;
        int fim;
        double largura;
    };

    int columnAt(double x) const {
        for (qsizetype c = m_columns.size() - 1; c >= 0; --c) {
            if (m_columns[c] <= x + mesmaColuna) return int(c);
        }
        return 0;
    }

    void gravarLinha(const QMap<int, Cell>& celulas, bool negrito) {
        for (auto it = celulas.cbegin(); it != celulas.cend(); ++it) {
            const int coluna = it.key();
            const Cell& celula = it.value();
            writeCell(m_row, coluna, celula, negrito);
            const bool texto = celula.value.typeId() == QMetaType::QString;
            const double largura =
                larguraTexto(formatReportValue(celula.value, celula.format), negrito);
            const auto proxima = std::next(it);
            if (!texto || (proxima != celulas.cend() && proxima.key() == coluna + 1)) {
                m_larguras[coluna] = std::max(m_larguras[coluna], largura);
            } else if (proxima == celulas.cend() && coluna + 1 >= m_larguras.size()) {
                // The last column: nothing to its right but the sheet's own default columns.
                m_larguras[coluna] = std::max(m_larguras[coluna], std::min(largura, larguraMaxima));
            } else {
                const int fim = proxima == celulas.cend() ? int(m_larguras.size()) : proxima.key();
                m_transbordos.append({coluna, fim, largura});
            }
        }
        ++m_row;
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
    QList<double> m_columns;  // where each worksheet column starts, mm
    QList<double> m_larguras; // characters
    QList<Transbordo> m_transbordos;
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
    XlsxSink sink(workbook, sheet, model);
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
