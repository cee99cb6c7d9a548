#pragma once

// Reading back what the report exports wrote: the cells of an XLSX file (a zip holding
// xl/worksheets/sheet1.xml and xl/sharedStrings.xml, read with libzip) and the pages of a PDF.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <zip.h>

namespace ReportFiles {

using namespace Qt::StringLiterals;

// The bytes of one entry of a zip file; empty when the file or the entry is missing.
inline QByteArray zipEntry(const QString& path, const char* entry) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) return {};
    QByteArray bytes;
    zip_stat_t st;
    if (zip_stat(archive, entry, 0, &st) == 0) {
        if (zip_file_t* file = zip_fopen(archive, entry, 0)) {
            bytes.resize(qsizetype(st.size));
            const auto read = zip_fread(file, bytes.data(), st.size);
            bytes.resize(read < 0 ? 0 : qsizetype(read));
            zip_fclose(file);
        }
    }
    zip_close(archive);
    return bytes;
}

struct Cell {
    QString value; // the text of a string cell, the stored number of a number cell
    bool number = false;
    int style = 0; // the cell's style index (0: none)
};

// Every filled cell of the first worksheet by reference ("A1", "C7").
inline QHash<QString, Cell> sheetCells(const QString& path) {
    QStringList shared;
    QXmlStreamReader strings(zipEntry(path, "xl/sharedStrings.xml"));
    while (!strings.atEnd()) {
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"si") {
            QString text;
            while (
                !(strings.readNext() == QXmlStreamReader::EndElement && strings.name() == u"si") &&
                !strings.atEnd()) {
                if (strings.isStartElement() && strings.name() == u"t")
                    text += strings.readElementText();
            }
            shared.append(text);
        }
    }
    QHash<QString, Cell> cells;
    QXmlStreamReader sheet(zipEntry(path, "xl/worksheets/sheet1.xml"));
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement || sheet.name() != u"c") continue;
        const QString ref = sheet.attributes().value(u"r"_s).toString();
        const QString type = sheet.attributes().value(u"t"_s).toString();
        Cell cell;
        cell.style = sheet.attributes().value(u"s"_s).toInt();
        while (!(sheet.readNext() == QXmlStreamReader::EndElement && sheet.name() == u"c") &&
               !sheet.atEnd()) {
            if (sheet.isStartElement() && sheet.name() == u"v")
                cell.value = sheet.readElementText();
        }
        if (type == u"s") {
            cell.value = shared.value(cell.value.toInt());
        } else {
            cell.number = true;
        }
        cells.insert(ref, cell);
    }
    return cells;
}

// The number format code of a cell style of the workbook ("#,##0.00", "dd/mm/yyyy"), empty
// for the built-in general format.
inline QString styleFormat(const QString& path, int style) {
    const QString xml = QString::fromUtf8(zipEntry(path, "xl/styles.xml"));
    QHash<int, QString> codes;
    static const QRegularExpression numFmt(
        u"<numFmt numFmtId=\"(\\d+)\" formatCode=\"([^\"]*)\""_s);
    for (auto it = numFmt.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        codes.insert(m.captured(1).toInt(), m.captured(2).replace(u"&quot;"_s, u"\""_s));
    }
    const qsizetype xfs = xml.indexOf(u"<cellXfs");
    static const QRegularExpression xf(u"<xf numFmtId=\"(\\d+)\""_s);
    auto it = xf.globalMatch(xml, xfs);
    for (int i = 0; it.hasNext(); ++i) {
        const auto m = it.next();
        if (i == style) return codes.value(m.captured(1).toInt());
    }
    return {};
}

// The width of each worksheet column that the sheet sets, by letter ("A" → 11.3).
inline QHash<QString, double> largurasColunas(const QString& path) {
    QHash<QString, double> larguras;
    QXmlStreamReader planilha(zipEntry(path, "xl/worksheets/sheet1.xml"));
    while (!planilha.atEnd()) {
        if (planilha.readNext() != QXmlStreamReader::StartElement || planilha.name() != u"col")
            continue;
        const auto a = planilha.attributes();
        for (int c = a.value(u"min"_s).toInt(); c <= a.value(u"max"_s).toInt(); ++c) {
            QString letras;
            for (int n = c; n > 0; n = (n - 1) / 26)
                letras.prepend(QChar(u'A' + (n - 1) % 26));
            larguras.insert(letras, a.value(u"width"_s).toDouble());
        }
    }
    return larguras;
}

// A number cell's value as a spreadsheet keeps it: fifteen significant digits.
inline QString valorPlanilha(const Cell& cell) {
    return QString::number(cell.value.toDouble(), 'g', 15);
}

// The bytes of a file (empty when missing).
inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pages of a PDF as its page objects count them.
inline int pdfPages(const QByteArray& pdf) {
    static const QRegularExpression page(u"/Type\\s*/Page(?![a-zA-Z])"_s);
    int pages = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next())
        ++pages;
    return pages;
}

inline bool looksLikePdf(const QByteArray& pdf) {
    return pdf.startsWith("%PDF-1.") && pdf.trimmed().endsWith("%%EOF");
}

} // namespace ReportFiles
