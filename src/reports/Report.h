#pragma once

#include "ReportDataset.h"
#include "ReportTemplate.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <memory>

struct ReportModel;

// A text as the PDF prints it, in millimetres from the page's top left corner.
struct TextoImpresso {
    int pagina = 0;
    QRectF caixa;         // the item's box, grown and moved as its band laid it out
    QRectF tinta;         // where the letters stand: from the first line's top to the last's bottom
    QString texto;        // the printed lines, joined by line breaks
    bool cortado = false; // the text did not fit and ends in "…"
};

// A report: a template, its variables and the datasets it reads. prepare() checks the template
// against the datasets; the exports then write the prepared report. Works on any thread: it
// paints on QImage/QPdfWriter only.
class Report {
public:
    explicit Report(ReportTemplate layout);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Sets a report variable to an expression: a text in single quotes with any inner quote
    // doubled ('Soluções: D''Ávila'), or a number. Raises AppError for anything else. A
    // variable the template does not define is added.
    void setVariable(const QString& name, const QString& expression);
    // The text a variable holds (empty when it has none).
    QString variable(const QString& name) const;

    // Offers a dataset to the template under its name (a later one of the same name wins).
    void addDataset(const ReportDataset& dataset);

    // Binds the template to the datasets and variables. Raises AppError for a section whose
    // dataset was not offered and for any unknown field or variable in the template.
    void prepare();

    // Writes the prepared report. Raise AppError when the file cannot be written.
    void exportPdf(const QString& path) const;
    void exportXlsx(const QString& path) const;

    // Pages the PDF of the prepared report has.
    int pageCount() const;
    // Every text the PDF of the prepared report prints, page by page, as it places it.
    QList<TextoImpresso> textosImpressos() const;

    const ReportTemplate& layout() const { return m_layout; }

    // A text as a quoted literal of the report's expressions: 'a''b' for a'b.
    static QString quoted(const QString& text);

private:
    ReportTemplate m_layout;
    QHash<QString, QString> m_variables;      // lower-case name → text
    QHash<QString, ReportDataset> m_datasets; // lower-case name → dataset
    std::unique_ptr<ReportModel> m_model;
};
