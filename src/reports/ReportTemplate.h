#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QStringList>

// A report layout as read from its template file (format: rels/README.md). Positions and
// sizes are millimetres from the band's top left corner; font sizes are points.

enum class ItemKind { Text, Image, Line };
enum class ItemAlign { Left, Center, Right };

struct ReportItem {
    ItemKind kind = ItemKind::Text;
    QRectF rect;    // mm within the band
    QString text;   // Text: literal text with [expressions]; Image: a field reference
    QString format; // number/date format of a lone expression ("#,##0.00", "dd/mm/yyyy")
    ItemAlign align = ItemAlign::Left;
    double fontSize = 0; // 0: the report's size
    bool bold = false;
    bool frame = false; // a thin box around the item
    // Texts: breaks into lines at blanks to fit the width; the item and its band grow to show
    // every line, and the items below it move down.
    bool wrap = false;
};

struct ReportBand {
    double height = 0; // mm; a band of height 0 is absent
    QList<ReportItem> items;
    bool present() const { return height > 0; }
};

// One list of the report: a dataset walked row by row, optionally in groups of consecutive
// rows with the same value of one field.
struct ReportSection {
    QString dataset;
    QString sortField;      // optional: the rows are shown sorted on this field
    QString groupField;     // optional: a group ends where this field's value changes
    double spaceBefore = 0; // mm left blank before the section (not at a page top)
    bool newPage = false;   // the section starts on a new page
    ReportBand title;       // once, where the section starts
    ReportBand header;      // column captions: after the title and at the top of each page
    ReportBand groupHeader;
    ReportBand detail;
    ReportBand groupFooter;
    ReportBand summary; // once, after the last row
};

struct ReportTemplate {
    QString title;
    bool landscape = false;
    double margin = 10; // mm, all four sides
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 8;
    // Report variables: name → expression (a quoted text such as 'abc' or a number).
    QMap<QString, QString> variables;
    QStringList sheetHeader; // lines written above the tables of a spreadsheet
    ReportBand pageHeader;
    ReportBand pageFooter;
    QList<ReportSection> sections;

    // Reads a template file. Raises AppError naming the file when it is missing, unreadable
    // or not a valid template.
    static ReportTemplate load(const QString& path);
    // Reads a template from its text; `source` names it in error messages.
    static ReportTemplate parse(const QByteArray& json, const QString& source);
};
