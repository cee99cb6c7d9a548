#include "Report.h"

#include "AppError.h"
#include "ReportModel.h"

#include <QRegularExpression>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The text of a variable expression: a quoted literal ('' inside stands for one quote) or a
// number; nullopt for anything else.
std::optional<QString> literalOf(const QString& expression) {
    const QString e = expression.trimmed();
    if (e.size() >= 2 && e.startsWith(u'\'') && e.endsWith(u'\'')) {
        const QString inner = e.mid(1, e.size() - 2);
        // Every quote inside must come doubled.
        QString rest = inner;
        rest.replace(u"''"_s, QString());
        if (rest.contains(u'\'')) return std::nullopt;
        return QString(inner).replace(u"''"_s, u"'"_s);
    }
    static const QRegularExpression number(u"^-?\\d+([.,]\\d+)?$"_s);
    if (number.match(e).hasMatch()) return e;
    return std::nullopt;
}

ModelBand compileBand(const ReportBand& band, const ReportScope& scope, const QString& where) {
    ModelBand model;
    model.band = &band;
    for (qsizetype i = 0; i < band.items.size(); ++i) {
        const ReportItem& item = band.items[i];
        const QString here = u"%1, item %2"_s.arg(where).arg(i + 1);
        ModelItem m;
        m.item = &item;
        if (item.kind == ItemKind::Text) {
            m.text = ReportText(item.text, item.format, scope, here);
        } else if (item.kind == ItemKind::Image) {
            const QString name = item.text.section(u'.', 0, 0).trimmed().toLower();
            m.imageData = scope.datasets.value(name);
            m.imageField =
                m.imageData ? m.imageData->fieldIndex(item.text.section(u'.', 1).trimmed()) : -1;
            if (m.imageField < 0) {
                throw AppError(u"Modelo de relatório: %1: imagem \"%2\" não encontrada"_s.arg(
                    here, item.text));
            }
        }
        model.cresce = model.cresce || item.wrap;
        model.items.append(m);
    }
    return model;
}

} // namespace

Report::Report(ReportTemplate layout) : m_layout(std::move(layout)) {
    for (auto it = m_layout.variables.cbegin(); it != m_layout.variables.cend(); ++it)
        setVariable(it.key(), it.value());
}

Report::~Report() = default;

QString Report::quoted(const QString& text) {
    return u'\'' + QString(text).replace(u"'"_s, u"''"_s) + u'\'';
}

void Report::setVariable(const QString& name, const QString& expression) {
    const auto value = literalOf(expression);
    if (!value) {
        throw AppError(
            u"Valor inválido para a variável %1 do relatório: %2"_s.arg(name, expression));
    }
    m_variables.insert(name.toLower(), *value);
    m_model.reset();
}

QString Report::variable(const QString& name) const {
    return m_variables.value(name.toLower());
}

void Report::addDataset(const ReportDataset& dataset) {
    m_datasets.insert(dataset.name().toLower(), dataset);
    m_model.reset();
}

void Report::prepare() {
    auto model = std::make_unique<ReportModel>();
    model->layout = &m_layout;
    model->scope.variables = m_variables;
    for (auto it = m_datasets.cbegin(); it != m_datasets.cend(); ++it)
        model->scope.datasets.insert(it.key(), &it.value());

    const QString title = m_layout.title.isEmpty() ? u"relatório"_s : m_layout.title;
    model->pageHeader = compileBand(m_layout.pageHeader, model->scope, u"cabeçalho da página"_s);
    model->pageFooter = compileBand(m_layout.pageFooter, model->scope, u"rodapé da página"_s);
    for (qsizetype i = 0; i < m_layout.sheetHeader.size(); ++i) {
        model->sheetHeader.append(
            ReportText(m_layout.sheetHeader[i], {}, model->scope, u"sheetHeader %1"_s.arg(i + 1)));
    }
    for (qsizetype i = 0; i < m_layout.sections.size(); ++i) {
        const ReportSection& source = m_layout.sections[i];
        const QString where = u"seção %1 (%2)"_s.arg(i + 1).arg(source.dataset);
        const auto found = m_datasets.constFind(source.dataset.toLower());
        if (found == m_datasets.cend()) {
            throw AppError(u"Modelo de relatório \"%1\": %2: conjunto de dados desconhecido"_s.arg(
                title, where));
        }
        auto section = std::make_unique<ModelSection>();
        section->source = &source;
        section->data = *found;
        for (const QString& field : {source.sortField, source.groupField}) {
            if (!field.isEmpty() && section->data.fieldIndex(field) < 0) {
                throw AppError(u"Modelo de relatório \"%1\": %2: o campo %3 não existe"_s.arg(
                    title, where, field));
            }
        }
        if (!source.sortField.isEmpty()) section->data = section->data.sortedBy(source.sortField);
        section->groupField =
            source.groupField.isEmpty() ? -1 : section->data.fieldIndex(source.groupField);
        ReportScope scope = model->scope;
        scope.section = &section->data;
        section->title = compileBand(source.title, scope, where + u", título"_s);
        section->header = compileBand(source.header, scope, where + u", cabeçalho"_s);
        section->groupHeader = compileBand(source.groupHeader, scope, where + u", grupo"_s);
        section->detail = compileBand(source.detail, scope, where + u", detalhe"_s);
        section->groupFooter =
            compileBand(source.groupFooter, scope, where + u", rodapé do grupo"_s);
        section->summary = compileBand(source.summary, scope, where + u", resumo"_s);
        model->sections.push_back(std::move(section));
    }
    m_model = std::move(model);
}

void Report::exportPdf(const QString& path) const {
    if (!m_model) throw AppError(u"O relatório não foi preparado."_s);
    writePdf(*m_model, path);
}

void Report::exportXlsx(const QString& path) const {
    if (!m_model) throw AppError(u"O relatório não foi preparado."_s);
    writeXlsx(*m_model, path);
}

int Report::pageCount() const {
    if (!m_model) throw AppError(u"O relatório não foi preparado."_s);
    return pdfPageCount(*m_model);
}

QList<TextoImpresso> Report::textosImpressos() const {
    if (!m_model) throw AppError(u"O relatório não foi preparado."_s);
    return textosPdf(*m_model);
}

void ReportModel::walk(ReportSink& sink) const {
    for (const auto& s : sections) {
        const ModelSection& section = *s;
        const qsizetype rows = section.data.rowCount();
        ReportPosition at;
        at.dataset = &section.data;
        at.rangeEnd = rows;
        sink.sectionStart(section);
        if (section.title.present()) sink.band(section, section.title, BandRole::Title, at);
        if (section.header.present()) sink.band(section, section.header, BandRole::Header, at);

        qsizetype groupEnd = rows;
        for (qsizetype r = 0; r < rows; ++r) {
            at.row = r;
            if (section.groupField >= 0 && (r == 0 || r == groupEnd)) {
                const QVariant& key = section.data.value(r, section.groupField);
                groupEnd = r + 1;
                while (groupEnd < rows && section.data.value(groupEnd, section.groupField) == key)
                    ++groupEnd;
                at.rangeBegin = r;
                at.rangeEnd = groupEnd;
                if (section.groupHeader.present())
                    sink.band(section, section.groupHeader, BandRole::GroupHeader, at);
            }
            if (section.detail.present()) sink.band(section, section.detail, BandRole::Detail, at);
            if (section.groupField >= 0 && r + 1 == groupEnd && section.groupFooter.present())
                sink.band(section, section.groupFooter, BandRole::GroupFooter, at);
        }
        at.row = rows > 0 ? rows - 1 : 0;
        at.rangeBegin = 0;
        at.rangeEnd = rows;
        if (section.summary.present()) sink.band(section, section.summary, BandRole::Summary, at);
    }
}
