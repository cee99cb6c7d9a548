// PDF export: A4 pages, page header and footer on every page, section headers repeated at the
// top of a page that continues a section. The layout is walked twice: once without painting
// to count the pages (for "page N of M"), then to paint. Both walks measure texts on a PDF
// writer of the same resolution, so they place every band alike.
#include "AppError.h"
#include "Report.h"
#include "ReportModel.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int resolution = 300; // dots per inch of the PDF's coordinates
// mm between a text and the sides of its box: two columns side by side keep their texts 2 mm
// apart.
constexpr double textPadding = 1.0;

QSizeF pageSizeMm(const ReportTemplate& layout) {
    return layout.landscape ? QSizeF(297, 210) : QSizeF(210, 297);
}

struct Font {
    QFont font;
    QFontMetricsF metrics;
};

// The lines of a text item as they fit its width (device dots).
struct Linhas {
    QStringList textos;
    QList<double> larguras;
    bool cortado = false;
};

// Breaks `texto` into lines no wider than `largura`: at blanks, and inside a word only when
// the word alone is wider than a line. Line breaks in the text are kept.
Linhas quebrar(const QString& texto, const QFontMetricsF& metricas, double largura) {
    Linhas linhas;
    auto fechar = [&](const QString& linha) {
        linhas.textos.append(linha);
        linhas.larguras.append(metricas.horizontalAdvance(linha));
    };
    for (const QString& paragrafo : texto.split(u'\n')) {
        QString linha;
        for (const QString& palavra : paragrafo.split(u' ')) {
            if (linha.isEmpty() && palavra.isEmpty()) continue; // no blanks at a line's start
            const QString junta = linha.isEmpty() ? palavra : linha + u' ' + palavra;
            if (metricas.horizontalAdvance(junta) <= largura) {
                linha = junta;
                continue;
            }
            if (!linha.isEmpty()) fechar(linha);
            linha = palavra;
            // A word wider than a whole line is cut where the line ends.
            while (metricas.horizontalAdvance(linha) > largura && linha.size() > 1) {
                qsizetype cabe = 1;
                while (cabe < linha.size() &&
                       metricas.horizontalAdvance(linha.left(cabe + 1)) <= largura)
                    ++cabe;
                fechar(linha.left(cabe));
                linha = linha.mid(cabe);
            }
        }
        if (!linha.isEmpty() || linhas.textos.isEmpty()) fechar(linha);
    }
    return linhas;
}

// One line, cut with "…" when it does not fit.
Linhas umaLinha(QString texto, const QFontMetricsF& metricas, double largura) {
    Linhas linhas;
    texto.replace(u'\n', u' ');
    double medida = metricas.horizontalAdvance(texto);
    if (medida > largura) {
        texto = metricas.elidedText(texto, Qt::ElideRight, largura);
        medida = metricas.horizontalAdvance(texto);
        linhas.cortado = true;
    }
    linhas.textos.append(texto);
    linhas.larguras.append(medida);
    return linhas;
}

// An item of one band as laid out for one row: moved down by the items above it that grew,
// and grown itself when its text needs more lines than its box holds.
struct ItemPosto {
    const ModelItem* modelo = nullptr;
    QRectF caixa; // mm, from the band's top left corner
    const Font* fonte = nullptr;
    Linhas linhas;
    double topo = 0; // mm from the box's top to the first line's top
};

struct FaixaPosta {
    double altura = 0;
    QList<ItemPosto> itens;
};

class PdfSink : public ReportSink {
public:
    // `painter` null: only lay out (to count the pages, or to list the texts into `impressos`).
    PdfSink(const ReportModel& model, QPdfWriter& medidor, QPainter* painter, int pages,
            QList<TextoImpresso>* impressos = nullptr)
        : m_model(model), m_layout(*model.layout), m_medidor(medidor), m_painter(painter),
          m_impressos(impressos), m_pages(pages), m_dots(resolution / 25.4) {
        const QSizeF page = pageSizeMm(m_layout);
        m_pageHeight = page.height();
        m_footerTop = m_pageHeight - m_layout.margin - dispor(m_model.pageFooter, {}).altura;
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
        if (!band.present()) return;
        FaixaPosta posta = dispor(band, at);
        double needed = posta.altura;
        // A group header does not stand alone at the foot of a page.
        if (role == BandRole::GroupHeader) needed += altura(section.detail, at);
        if (!m_atTop && m_y + needed > m_footerTop) {
            const bool repeatHeader = role != BandRole::Title && role != BandRole::Header;
            newPage(repeatHeader ? &section.header : nullptr, at);
            posta = dispor(band, at); // its texts may show the page number
        }
        draw(posta);
    }

private:
    bool dispoeTextos() const { return m_painter || m_impressos; }

    ReportPosition pagePosition() const {
        ReportPosition at;
        at.page = m_page;
        at.pages = m_pages;
        return at;
    }

    void startPage() {
        ++m_page;
        m_y = m_layout.margin;
        desenharFaixa(m_model.pageHeader, pagePosition());
        m_atTop = true;
    }

    void endPage() {
        m_y = m_footerTop;
        desenharFaixa(m_model.pageFooter, pagePosition());
    }

    void newPage(const ModelBand* repeatedHeader, const ReportPosition& at) {
        endPage();
        if (m_painter) m_medidor.newPage();
        startPage();
        if (repeatedHeader && repeatedHeader->present()) desenharFaixa(*repeatedHeader, at);
    }

    double altura(const ModelBand& band, const ReportPosition& at) {
        if (!band.present()) return 0;
        return band.cresce ? dispor(band, at).altura : band.height();
    }

    // Lays a band out for one row. A band without wrapping texts keeps its height, and when
    // nothing is painted or listed its texts are not even formatted (counting the pages of a
    // long list stays cheap).
    FaixaPosta dispor(const ModelBand& band, ReportPosition at) {
        at.page = m_page;
        at.pages = m_pages;
        FaixaPosta posta;
        posta.altura = band.height();
        if (!band.present() || (!band.cresce && !dispoeTextos())) return posta;
        posta.itens.reserve(band.items.size());
        for (const ModelItem& m : band.items) {
            ItemPosto item;
            item.modelo = &m;
            item.caixa = m.item->rect;
            if (m.item->kind == ItemKind::Text) disporTexto(item, at);
            posta.itens.append(item);
        }
        if (band.cresce) posta.altura += descer(posta.itens);
        return posta;
    }

    void disporTexto(ItemPosto& posto, const ReportPosition& at) {
        const ReportItem& item = *posto.modelo->item;
        const QString texto = posto.modelo->text.text(at);
        if (texto.isEmpty()) return;
        posto.fonte = &fontFor(item);
        const QFontMetricsF& metricas = posto.fonte->metrics;
        const double largura = (posto.caixa.width() - 2 * textPadding) * m_dots;
        posto.linhas = item.wrap && largura > 0 ? quebrar(texto, metricas, largura)
                                                : umaLinha(texto, metricas, largura);
        // The lines stand centred in the box as far as it holds them; the rest go below it,
        // and the box grows by them.
        const double primeira = (metricas.ascent() + metricas.descent()) / m_dots;
        const double passo = metricas.lineSpacing() / m_dots;
        auto bloco = [&](qsizetype linhas) { return primeira + double(linhas - 1) * passo; };
        const qsizetype linhas = posto.linhas.textos.size();
        qsizetype cabem = 1;
        while (cabem < linhas && bloco(cabem + 1) <= posto.caixa.height())
            ++cabem;
        posto.topo = (posto.caixa.height() - bloco(cabem)) / 2;
        if (linhas > cabem)
            posto.caixa.setHeight(posto.caixa.height() + bloco(linhas) - bloco(cabem));
    }

    // Moves every item down by the growth of the items above it that share some of its width
    // (a line under a column moves with it) and returns how much the band grew.
    static double descer(QList<ItemPosto>& itens) {
        QList<qsizetype> ordem(itens.size());
        for (qsizetype i = 0; i < itens.size(); ++i)
            ordem[i] = i;
        std::stable_sort(ordem.begin(), ordem.end(), [&](qsizetype a, qsizetype b) {
            return itens[a].modelo->item->rect.top() < itens[b].modelo->item->rect.top();
        });
        constexpr double folga = 0.01;
        double cresceu = 0;
        for (qsizetype i = 0; i < ordem.size(); ++i) {
            ItemPosto& abaixo = itens[ordem[i]];
            const QRectF& seu = abaixo.modelo->item->rect;
            double desce = 0;
            for (qsizetype j = 0; j < i; ++j) {
                const ItemPosto& acima = itens[ordem[j]];
                const QRectF& original = acima.modelo->item->rect;
                const double aMais = acima.caixa.bottom() - original.bottom();
                if (aMais <= 0 || original.bottom() > seu.top() + folga) continue;
                const bool mesmaLargura =
                    original.left() < seu.right() + folga && seu.left() < original.right() + folga;
                if (mesmaLargura) desce = std::max(desce, aMais);
            }
            abaixo.caixa.translate(0, desce);
            cresceu = std::max(cresceu, abaixo.caixa.bottom() - seu.bottom());
        }
        return cresceu;
    }

    void desenharFaixa(const ModelBand& band, const ReportPosition& at) {
        if (band.present()) draw(dispor(band, at));
    }

    void draw(const FaixaPosta& posta) {
        for (const ItemPosto& item : posta.itens)
            drawItem(item);
        m_y += posta.altura;
        m_atTop = false;
    }

    QRectF toDots(const QRectF& mm) const {
        return QRectF((mm.x() + m_layout.margin) * m_dots, (mm.y() + m_y) * m_dots,
                      mm.width() * m_dots, mm.height() * m_dots);
    }

    void drawItem(const ItemPosto& posto) {
        const ReportItem& item = *posto.modelo->item;
        const QRectF box = toDots(posto.caixa);
        if (item.kind == ItemKind::Line) {
            if (m_painter) m_painter->drawLine(box.topLeft(), box.bottomRight());
            return;
        }
        if (item.kind == ItemKind::Image) {
            if (m_painter) drawImage(*posto.modelo, box);
            return;
        }
        if (m_painter && item.frame) m_painter->drawRect(box);
        if (!posto.fonte) return;
        const QFontMetricsF& metricas = posto.fonte->metrics;
        if (m_painter && m_currentFont != posto.fonte) {
            m_painter->setFont(posto.fonte->font);
            m_currentFont = posto.fonte;
        }
        const QRectF inner = box.adjusted(textPadding * m_dots, 0, -textPadding * m_dots, 0);
        const double topo = box.top() + posto.topo * m_dots;
        double esquerda = inner.right();
        double direita = inner.left();
        for (qsizetype i = 0; i < posto.linhas.textos.size(); ++i) {
            const double largura = posto.linhas.larguras[i];
            double x = inner.left();
            if (item.align == ItemAlign::Right) x = inner.right() - largura;
            if (item.align == ItemAlign::Center) x = inner.left() + (inner.width() - largura) / 2;
            esquerda = std::min(esquerda, x);
            direita = std::max(direita, x + largura);
            const double baseline = topo + metricas.ascent() + double(i) * metricas.lineSpacing();
            if (m_painter) m_painter->drawText(QPointF(x, baseline), posto.linhas.textos[i]);
        }
        if (m_impressos) {
            const double fundo = topo + metricas.ascent() + metricas.descent() +
                                 double(posto.linhas.textos.size() - 1) * metricas.lineSpacing();
            m_impressos->append(
                {m_page, QRectF(box.topLeft() / m_dots, box.size() / m_dots),
                 QRectF(QPointF(esquerda, topo) / m_dots, QPointF(direita, fundo) / m_dots),
                 posto.linhas.textos.join(u'\n'), posto.linhas.cortado});
        }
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

    const Font& fontFor(const ReportItem& item) {
        const double size = item.fontSize > 0 ? item.fontSize : m_layout.fontSize;
        const auto key = qMakePair(size, item.bold);
        auto found = m_fonts.find(key);
        if (found == m_fonts.end()) {
            QFont font(m_layout.fontFamily);
            font.setPointSizeF(size);
            font.setBold(item.bold);
            // No ligatures: a reader who copies "fiscal@loja.com.br" out of the PDF gets the
            // letters f and i, not the one character "ﬁ".
            font.setStyleStrategy(QFont::PreferNoShaping);
            found = m_fonts.emplace(
                key, std::make_shared<Font>(Font{font, QFontMetricsF(font, &m_medidor)}));
        }
        return **found;
    }

    const ReportModel& m_model;
    const ReportTemplate& m_layout;
    QPdfWriter& m_medidor; // measures every text; the painted document when painting
    QPainter* m_painter;
    QList<TextoImpresso>* m_impressos;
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

// A writer that only measures: nothing is painted on it, so it writes nothing.
struct Medidor {
    QBuffer destino;
    QPdfWriter escritor{&destino};
    Medidor() { escritor.setResolution(resolution); }
};

} // namespace

int pdfPageCount(const ReportModel& model) {
    Medidor medidor;
    PdfSink counter(model, medidor.escritor, nullptr, 0);
    model.walk(counter);
    return counter.finish();
}

QList<TextoImpresso> textosPdf(const ReportModel& model) {
    const int pages = pdfPageCount(model);
    Medidor medidor;
    QList<TextoImpresso> impressos;
    PdfSink sink(model, medidor.escritor, nullptr, pages, &impressos);
    model.walk(sink);
    sink.finish();
    return impressos;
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
        PdfSink sink(model, writer, &painter, pages);
        model.walk(sink);
        sink.finish();
        painter.end();
    }
    if (!file.commit()) {
        throw AppError(u"Não foi possível gravar o PDF %1: %2"_s.arg(path, file.errorString()));
    }
}
