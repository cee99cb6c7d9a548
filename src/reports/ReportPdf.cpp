// PDF export: A4 pages, page header and footer on every page, section headers repeated at the
// top of a page that continues a section. The layout is walked twice: once without painting
// to count the pages (for "page N of M"), then to paint.
#include "AppError.h"
#include "ReportModel.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

constexpr int resolution = 300;     // dots per inch of the PDF's coordinates
constexpr double textPadding = 0.6; // mm between a text and the sides of its box

QSizeF pageSizeMm(const ReportTemplate& layout) {
    return layout.landscape ? QSizeF(297, 210) : QSizeF(210, 297);
}

class PdfSink : public ReportSink {
public:
    // `painter` null: only count the pages.
    PdfSink(const ReportModel& model, QPdfWriter* writer, QPainter* painter, int pages)
        : m_model(model), m_layout(*model.layout), m_writer(writer), m_painter(painter),
          m_pages(pages), m_dots(resolution / 25.4) {
        const QSizeF page = pageSizeMm(m_layout);
        m_pageHeight = page.height();
        m_footerTop = m_pageHeight - m_layout.margin - m_model.pageFooter.height();
        if (m_painter) {
            QPen pen(Qt::black);
            pen.setWidthF(0.2 * m_dots);
            m_painter->setPen(pen);
        }
        startPage();
    }

    int finish() {
        endPage();
        return m_page;
    }

    void sectionStart(const ModelSection& section) override {
        if (m_atTop) return;
        if (section.source->newPage) {
            newPage(nullptr, {});
        } else {
            m_y += section.source->spaceBefore;
        }
    }

    void band(const ModelSection& section, const ModelBand& band, BandRole role,
              const ReportPosition& at) override {
        double needed = band.height();
        // A group header does not stand alone at the foot of a page.
        if (role == BandRole::GroupHeader) needed += section.detail.height();
        if (!m_atTop && m_y + needed > m_footerTop) {
            const bool repeatHeader = role != BandRole::Title && role != BandRole::Header;
            newPage(repeatHeader ? &section.header : nullptr, at);
        }
        draw(band, at);
    }

private:
    ReportPosition pagePosition() const {
        ReportPosition at;
        at.page = m_page;
        at.pages = m_pages;
        return at;
    }

    void startPage() {
        ++m_page;
        m_y = m_layout.margin;
        draw(m_model.pageHeader, pagePosition());
        m_atTop = true;
    }

    void endPage() {
        m_y = m_footerTop;
        draw(m_model.pageFooter, pagePosition());
    }

    void newPage(const ModelBand* repeatedHeader, const ReportPosition& at) {
        endPage();
        if (m_painter) m_writer->newPage();
        startPage();
        if (repeatedHeader && repeatedHeader->present()) {
            ReportPosition header = at;
            header.page = m_page;
            header.pages = m_pages;
            draw(*repeatedHeader, header);
        }
    }

    void draw(const ModelBand& band, ReportPosition at) {
        if (!band.present()) return;
        at.page = m_page;
        at.pages = m_pages;
        if (m_painter) {
            for (const ModelItem& item : band.items)
                drawItem(item, at);
        }
        m_y += band.height();
        m_atTop = false;
    }

    QRectF toDots(const QRectF& mm) const {
        return QRectF((mm.x() + m_layout.margin) * m_dots, (mm.y() + m_y) * m_dots,
                      mm.width() * m_dots, mm.height() * m_dots);
    }

    void drawItem(const ModelItem& m, const ReportPosition& at) {
        const ReportItem& item = *m.item;
        const QRectF box = toDots(item.rect);
        switch (item.kind) {
        case ItemKind::Line:
            m_painter->drawLine(box.topLeft(), box.bottomRight());
            return;
        case ItemKind::Image:
            drawImage(m, box);
            return;
        case ItemKind::Text:
            break;
        }
        if (item.frame) m_painter->drawRect(box);
        QString text = m.text.text(at);
        if (text.isEmpty()) return;
        const Font& font = fontFor(item);
        if (m_currentFont != &font) {
            m_painter->setFont(font.font);
            m_currentFont = &font;
        }
        const QRectF inner = box.adjusted(textPadding * m_dots, 0, -textPadding * m_dots, 0);
        text.replace(u'\n', u' ');
        double width = font.metrics.horizontalAdvance(text);
        if (width > inner.width()) {
            text = font.metrics.elidedText(text, Qt::ElideRight, inner.width());
            width = font.metrics.horizontalAdvance(text);
        }
        double x = inner.left();
        if (item.align == ItemAlign::Right) x = inner.right() - width;
        if (item.align == ItemAlign::Center) x = inner.left() + (inner.width() - width) / 2;
        const double baseline =
            inner.center().y() + (font.metrics.ascent() - font.metrics.descent()) / 2;
        m_painter->drawText(QPointF(x, baseline), text);
    }

    void drawImage(const ModelItem& m, const QRectF& box) {
        auto cached = m_images.find(&m);
        if (cached == m_images.end()) {
            const QByteArray bytes = m.imageData->value(0, m.imageField).toByteArray();
            cached = m_images.insert(&m, QImage::fromData(bytes));
        }
        const QImage& image = *cached;
        if (image.isNull()) return;
        QSizeF size = image.size().scaled(box.size().toSize(), Qt::KeepAspectRatio);
        double x = box.left();
        if (m.item->align == ItemAlign::Right) x = box.right() - size.width();
        if (m.item->align == ItemAlign::Center) x = box.left() + (box.width() - size.width()) / 2;
        m_painter->drawImage(QRectF(QPointF(x, box.top()), size), image);
    }

    struct Font {
        QFont font;
        QFontMetricsF metrics;
    };

    const Font& fontFor(const ReportItem& item) {
        const double size = item.fontSize > 0 ? item.fontSize : m_layout.fontSize;
        const auto key = qMakePair(size, item.bold);
        auto found = m_fonts.find(key);
        if (found == m_fonts.end()) {
            QFont font(m_layout.fontFamily);
            font.setPointSizeF(size);
            font.setBold(item.bold);
            found = m_fonts.emplace(
                key, std::make_shared<Font>(Font{font, QFontMetricsF(font, m_writer)}));
        }
        return **found;
    }

    const ReportModel& m_model;
    const ReportTemplate& m_layout;
    QPdfWriter* m_writer;
    QPainter* m_painter;
    int m_pages;
    double m_dots; // device dots per mm
    double m_pageHeight = 0;
    double m_footerTop = 0;
    double m_y = 0; // mm from the page top where the next band goes
    int m_page = 0;
    bool m_atTop = true;
    QHash<QPair<double, bool>, std::shared_ptr<Font>> m_fonts;
    const Font* m_currentFont = nullptr;
    QHash<const ModelItem*, QImage> m_images;
};

} // namespace

int pdfPageCount(const ReportModel& model) {
    PdfSink counter(model, nullptr, nullptr, 0);
    model.walk(counter);
    return counter.finish();
}

void writePdf(const ReportModel& model, const QString& path) {
    const int pages = pdfPageCount(model);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw AppError(u"Não foi possível gravar o PDF %1: %2"_s.arg(path, file.errorString()));
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(resolution);
        writer.setTitle(model.layout->title);
        writer.setCreator(u"Quarvel"_s);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4),
                        model.layout->landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            throw AppError(u"Não foi possível gravar o PDF %1."_s.arg(path));
        PdfSink sink(model, &writer, &painter, pages);
        model.walk(sink);
        sink.finish();
        painter.end();
    }
    if (!file.commit()) {
        throw AppError(u"Não foi possível gravar o PDF %1: %2"_s.arg(path, file.errorString()));
    }
}
