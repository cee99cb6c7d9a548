#pragma once

#include "ReportDataset.h"
#include "ReportExpression.h"
#include "ReportTemplate.h"

struct TextoImpresso;

#include <QList>
#include <memory>
#include <vector>

// A template bound to its datasets, as the exports walk it. Internal to the report layer.

struct ModelItem {
    const ReportItem* item = nullptr;
    ReportText text;                          // Text items
    const ReportDataset* imageData = nullptr; // Image items: the dataset and field of the bytes
    int imageField = -1;
};

struct ModelBand {
    const ReportBand* band = nullptr;
    QList<ModelItem> items;
    bool cresce = false; // holds a wrapping text: its height depends on the row
    bool present() const { return band && band->present(); }
    double height() const { return band ? band->height : 0; }
};

enum class BandRole { Title, Header, GroupHeader, Detail, GroupFooter, Summary };

struct ModelSection {
    const ReportSection* source = nullptr;
    ReportDataset data; // in the section's order
    int groupField = -1;
    ModelBand title, header, groupHeader, detail, groupFooter, summary;
};

// What an export does with the bands of the sections, in the order they come.
class ReportSink {
public:
    virtual ~ReportSink() = default;
    virtual void sectionStart(const ModelSection& section) = 0;
    virtual void band(const ModelSection& section, const ModelBand& band, BandRole role,
                      const ReportPosition& at) = 0;
};

struct ReportModel {
    const ReportTemplate* layout = nullptr;
    ReportScope scope; // variables and named datasets, for the page bands
    ModelBand pageHeader, pageFooter;
    QList<ReportText> sheetHeader;
    std::vector<std::unique_ptr<ModelSection>> sections;

    // Walks every section: its title and header, then its rows with their group bands, then
    // its summary. SUM/COUNT of a group band cover the group; elsewhere the whole section.
    void walk(ReportSink& sink) const;
};

// Exports of a model (ReportPdf.cpp, ReportXlsx.cpp).
int pdfPageCount(const ReportModel& model);
QList<TextoImpresso> textosPdf(const ReportModel& model);
void writePdf(const ReportModel& model, const QString& path);
void writeXlsx(const ReportModel& model, const QString& path);
