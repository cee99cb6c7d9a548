// PDF export: A4 pages, page header and footer on every page, section headers repeated at the
// top of a page that continues a section. The layout is walked twice: once without painting
// to count the pages (for "page N of M"), then to paint. Both walks measure texts on a PDF
// writer of the same resolution, so they place every band alike.
#include "ErroAplicacao.h"
#include "GeradorRelatorio.h"
#include "RelatorioCompilado.h"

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

constexpr int resolucao = 300; // dots per inch of the PDF's coordinates
// mm between a text and the sides of its box: two columns side by side keep their texts 2 mm
// apart.
constexpr double margemTexto = 1.0;

QSizeF tamanhoPaginaMm(const ModeloRelatorio& modelo) {
    return modelo.paisagem ? QSizeF(297, 210) : QSizeF(210, 297);
}

struct Fonte {
    QFont fonte;
    QFontMetricsF metricas;
};

// The lines of a text item as they fit its width (device dots).
struct Linhas {
    QStringList textos;
    QList<double> larguras;
    bool cortado = false;
    bool reduzido = false; // a number printed smaller than its item's size to show whole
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
    const ItemCompilado* modelo = nullptr;
    QRectF caixa; // mm, from the band's top left corner
    const Fonte* fonte = nullptr;
    Linhas linhas;
    double topo = 0; // mm from the box's top to the first line's top
};

struct FaixaPosta {
    double altura = 0;
    QList<ItemPosto> itens;
};

class SaidaPdf : public SaidaRelatorio {
public:
    // `pintor` null: only lay out (to count the pages, or to list the texts into `impressos`).
    SaidaPdf(const RelatorioCompilado& compilado, QPdfWriter& medidor, QPainter* pintor,
             int paginas, QList<TextoImpresso>* impressos = nullptr)
        : m_compilado(compilado), m_modelo(*compilado.modelo), m_medidor(medidor), m_pintor(pintor),
          m_impressos(impressos), m_paginas(paginas), m_pontos(resolucao / 25.4) {
        const QSizeF pagina = tamanhoPaginaMm(m_modelo);
        m_alturaPagina = pagina.height();
        m_topoRodape =
            m_alturaPagina - m_modelo.margem - dispor(m_compilado.rodapePagina, {}).altura;
        if (m_pintor) {
            QPen caneta(Qt::black);
            caneta.setWidthF(0.2 * m_pontos);
            m_pintor->setPen(caneta);
        }
        iniciarPagina();
    }

    int concluir() {
        encerrarPagina();
        return m_pagina;
    }

    void inicioSecao(const SecaoCompilada& secao) override {
        if (m_noTopo) return;
        if (secao.origem->novaPagina) {
            novaPagina(nullptr, {});
        } else {
            m_y += secao.origem->espacoAntes;
        }
    }

    void faixa(const SecaoCompilada& secao, const FaixaCompilada& faixa, PapelFaixa papel,
               const PosicaoRelatorio& posicao) override {
        if (!faixa.presente()) return;
        FaixaPosta posta = dispor(faixa, posicao);
        const double necessario = posta.altura + alturaJunto(secao, papel, posicao);
        if (!m_noTopo && m_y + necessario > m_topoRodape) {
            const bool repetirCabecalho =
                papel != PapelFaixa::Titulo && papel != PapelFaixa::Cabecalho;
            novaPagina(repetirCabecalho ? &secao.cabecalho : nullptr, posicao);
            posta = dispor(faixa, posicao); // its texts may show the page number
        }
        desenhar(posta);
    }

private:
    bool dispoeTextos() const { return m_pintor || m_impressos; }

    PosicaoRelatorio posicaoPagina() const {
        PosicaoRelatorio posicao;
        posicao.pagina = m_pagina;
        posicao.paginas = m_paginas;
        return posicao;
    }

    void iniciarPagina() {
        ++m_pagina;
        m_y = m_modelo.margem;
        desenharFaixa(m_compilado.cabecalhoPagina, posicaoPagina());
        m_noTopo = true;
    }

    void encerrarPagina() {
        m_y = m_topoRodape;
        desenharFaixa(m_compilado.rodapePagina, posicaoPagina());
    }

    void novaPagina(const FaixaCompilada* cabecalhoRepetido, const PosicaoRelatorio& posicao) {
        encerrarPagina();
        if (m_pintor) m_medidor.newPage();
        iniciarPagina();
        if (cabecalhoRepetido && cabecalhoRepetido->presente())
            desenharFaixa(*cabecalhoRepetido, posicao);
    }

    double altura(const FaixaCompilada& faixa, const PosicaoRelatorio& posicao) {
        if (!faixa.presente()) return 0;
        return faixa.cresce ? dispor(faixa, posicao).altura : faixa.altura();
    }

    // Height of the bands that must follow a band of role `papel` on the same page, so that
    // no heading ends a page and no total opens one: a title and its captions come with the
    // section's first row (its summary when it has no rows), a group header with its first
    // row, and a row with the totals right after it (its group's footer when it closes the
    // group, the summary when it is the last row). A total that does not fit thus takes the
    // last row it totals to the next page.
    double alturaJunto(const SecaoCompilada& secao, PapelFaixa papel,
                       const PosicaoRelatorio& posicao) {
        if (papel == PapelFaixa::Resumo) return 0;
        const qsizetype linhas = secao.dados.quantidadeLinhas();
        PosicaoRelatorio resumo = posicao;
        resumo.linha = linhas > 0 ? linhas - 1 : 0;
        resumo.inicioIntervalo = 0;
        resumo.fimIntervalo = linhas;
        const bool abertura = papel == PapelFaixa::Titulo || papel == PapelFaixa::Cabecalho;
        double junto = papel == PapelFaixa::Titulo ? altura(secao.cabecalho, posicao) : 0;
        const bool faixasPorLinha = secao.detalhe.presente() || secao.cabecalhoGrupo.presente() ||
                                    secao.rodapeGrupo.presente();
        if (linhas == 0 || !faixasPorLinha)
            return abertura ? junto + altura(secao.resumo, resumo) : 0;

        PosicaoRelatorio linha = posicao;
        if (abertura) {
            linha.linha = 0;
            linha.inicioIntervalo = 0;
            linha.fimIntervalo = secao.fimGrupo(0);
            junto += altura(secao.cabecalhoGrupo, linha);
        }
        if (papel < PapelFaixa::Detalhe) {
            junto += altura(secao.detalhe, linha);
            // Without a detail band a group's row is its footer, shown at its last row.
            if (!secao.detalhe.presente()) linha.linha = linha.fimIntervalo - 1;
        }
        const bool fechaGrupo = secao.campoGrupo >= 0 && linha.linha + 1 == linha.fimIntervalo;
        if (papel < PapelFaixa::RodapeGrupo && fechaGrupo)
            junto += altura(secao.rodapeGrupo, linha);
        if (linha.linha + 1 == linhas) junto += altura(secao.resumo, resumo);
        return junto;
    }

    // Lays a band out for one row. A band without wrapping texts keeps its height, and when
    // nothing is painted or listed its texts are not even formatted (counting the pages of a
    // long list stays cheap).
    FaixaPosta dispor(const FaixaCompilada& faixa, PosicaoRelatorio posicao) {
        posicao.pagina = m_pagina;
        posicao.paginas = m_paginas;
        FaixaPosta posta;
        posta.altura = faixa.altura();
        if (!faixa.presente() || (!faixa.cresce && !dispoeTextos())) return posta;
        posta.itens.reserve(faixa.itens.size());
        for (const ItemCompilado& m : faixa.itens) {
            ItemPosto item;
            item.modelo = &m;
            item.caixa = m.item->retangulo;
            if (m.item->tipo == TipoItem::Texto) disporTexto(item, posicao);
            posta.itens.append(item);
        }
        if (faixa.cresce) posta.altura += descer(posta.itens);
        return posta;
    }

    void disporTexto(ItemPosto& posto, const PosicaoRelatorio& posicao) {
        const ItemModelo& item = *posto.modelo->item;
        const QString texto = posto.modelo->texto.texto(posicao);
        if (texto.isEmpty()) return;
        posto.fonte = &fonteDe(tamanhoDe(item), item.negrito);
        const QFontMetricsF& metricas = posto.fonte->metricas;
        const double largura = (posto.caixa.width() - 2 * margemTexto) * m_pontos;
        posto.linhas = item.quebraLinhas && largura > 0 ? quebrar(texto, metricas, largura)
                                                        : umaLinha(texto, metricas, largura);
        // The lines stand centred in the box as far as it holds them; the rest go below it,
        // and the box grows by them.
        const double primeira = (metricas.ascent() + metricas.descent()) / m_pontos;
        const double passo = metricas.lineSpacing() / m_pontos;
        auto bloco = [&](qsizetype linhas) { return primeira + double(linhas - 1) * passo; };
        const qsizetype linhas = posto.linhas.textos.size();
        qsizetype cabem = 1;
        while (cabem < linhas && bloco(cabem + 1) <= posto.caixa.height())
            ++cabem;
        posto.topo = (posto.caixa.height() - bloco(cabem)) / 2;
        if (linhas > cabem)
            posto.caixa.setHeight(posto.caixa.height() + bloco(linhas) - bloco(cabem));

        const bool naoCoube = posto.linhas.cortado || linhas > 1;
        if (naoCoube && largura > 0 && ehNumero(*posto.modelo, posicao))
            reduzirNumero(posto, texto, largura);
    }

    static bool ehNumero(const ItemCompilado& item, const PosicaoRelatorio& posicao) {
        if (!item.texto.valorUnico()) return false;
        const int tipo = item.texto.valor(posicao).typeId();
        return tipo == QMetaType::Double || tipo == QMetaType::LongLong || tipo == QMetaType::Int;
    }

    // An amount cut with "…" or broken over lines would read as another figure: one wider
    // than its box is printed on one line in the largest smaller size that holds it (in steps
    // of a twentieth of a point), on the baseline the item's own size gives, and its box
    // keeps its height. The templates size their columns for the largest amounts, so this
    // only catches what goes beyond them.
    void reduzirNumero(ItemPosto& posto, const QString& texto, double largura) {
        const ItemModelo& item = *posto.modelo->item;
        const QFontMetricsF& propria = fonteDe(tamanhoDe(item), item.negrito).metricas;
        const double linhaBase =
            (item.retangulo.height() - (propria.ascent() + propria.descent()) / m_pontos) / 2 +
            propria.ascent() / m_pontos;
        posto.caixa.setHeight(item.retangulo.height());
        constexpr double menorTamanho = 1; // points; below it the number is cut after all
        double tamanho = std::max(
            menorTamanho,
            std::floor(tamanhoDe(item) * largura / propria.horizontalAdvance(texto) * 20) / 20);
        const Fonte* fonte = &fonteDe(tamanho, item.negrito);
        while (fonte->metricas.horizontalAdvance(texto) > largura && tamanho > menorTamanho) {
            tamanho -= 0.05;
            fonte = &fonteDe(tamanho, item.negrito);
        }
        posto.fonte = fonte;
        posto.linhas = umaLinha(texto, fonte->metricas, largura);
        posto.linhas.reduzido = true;
        posto.topo = linhaBase - fonte->metricas.ascent() / m_pontos;
    }

    // Moves every item down by the growth of the items above it that share some of its width
    // (a line under a column moves with it) and returns how much the band grew.
    static double descer(QList<ItemPosto>& itens) {
        QList<qsizetype> ordem(itens.size());
        for (qsizetype i = 0; i < itens.size(); ++i)
            ordem[i] = i;
        std::stable_sort(ordem.begin(), ordem.end(), [&](qsizetype a, qsizetype b) {
            return itens[a].modelo->item->retangulo.top() < itens[b].modelo->item->retangulo.top();
        });
        constexpr double folga = 0.01;
        double cresceu = 0;
        for (qsizetype i = 0; i < ordem.size(); ++i) {
            ItemPosto& abaixo = itens[ordem[i]];
            const QRectF& seu = abaixo.modelo->item->retangulo;
            double desce = 0;
            for (qsizetype j = 0; j < i; ++j) {
                const ItemPosto& acima = itens[ordem[j]];
                const QRectF& original = acima.modelo->item->retangulo;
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

    void desenharFaixa(const FaixaCompilada& faixa, const PosicaoRelatorio& posicao) {
        if (faixa.presente()) desenhar(dispor(faixa, posicao));
    }

    void desenhar(const FaixaPosta& posta) {
        for (const ItemPosto& item : posta.itens)
            desenharItem(item);
        m_y += posta.altura;
        m_noTopo = false;
    }

    QRectF emPontos(const QRectF& emMm) const {
        return QRectF((emMm.x() + m_modelo.margem) * m_pontos, (emMm.y() + m_y) * m_pontos,
                      emMm.width() * m_pontos, emMm.height() * m_pontos);
    }

    void desenharItem(const ItemPosto& posto) {
        const ItemModelo& item = *posto.modelo->item;
        const QRectF caixaPontos = emPontos(posto.caixa);
        if (item.tipo == TipoItem::Linha) {
            if (m_pintor) m_pintor->drawLine(caixaPontos.topLeft(), caixaPontos.bottomRight());
            return;
        }
        if (item.tipo == TipoItem::Imagem) {
            if (m_pintor) desenharImagem(*posto.modelo, caixaPontos);
            return;
        }
        if (m_pintor && item.moldura) m_pintor->drawRect(caixaPontos);
        if (!posto.fonte) return;
        const QFontMetricsF& metricas = posto.fonte->metricas;
        if (m_pintor && m_fonteAtual != posto.fonte) {
            m_pintor->setFont(posto.fonte->fonte);
            m_fonteAtual = posto.fonte;
        }
        const QRectF interno =
            caixaPontos.adjusted(margemTexto * m_pontos, 0, -margemTexto * m_pontos, 0);
        const double topo = caixaPontos.top() + posto.topo * m_pontos;
        double esquerda = interno.right();
        double direita = interno.left();
        for (qsizetype i = 0; i < posto.linhas.textos.size(); ++i) {
            const double largura = posto.linhas.larguras[i];
            double x = interno.left();
            if (item.alinhamento == AlinhamentoItem::Direita) x = interno.right() - largura;
            if (item.alinhamento == AlinhamentoItem::Centro)
                x = interno.left() + (interno.width() - largura) / 2;
            esquerda = std::min(esquerda, x);
            direita = std::max(direita, x + largura);
            const double linhaBase = topo + metricas.ascent() + double(i) * metricas.lineSpacing();
            if (m_pintor) m_pintor->drawText(QPointF(x, linhaBase), posto.linhas.textos[i]);
        }
        if (m_impressos) {
            const double fundo = topo + metricas.ascent() + metricas.descent() +
                                 double(posto.linhas.textos.size() - 1) * metricas.lineSpacing();
            m_impressos->append(
                {m_pagina, QRectF(caixaPontos.topLeft() / m_pontos, caixaPontos.size() / m_pontos),
                 QRectF(QPointF(esquerda, topo) / m_pontos, QPointF(direita, fundo) / m_pontos),
                 posto.linhas.textos.join(u'\n'), posto.linhas.cortado, posto.linhas.reduzido});
        }
    }

    void desenharImagem(const ItemCompilado& m, const QRectF& caixaPontos) {
        auto guardada = m_imagens.find(&m);
        if (guardada == m_imagens.end()) {
            const QByteArray bytes = m.conjuntoImagem->valor(0, m.campoImagem).toByteArray();
            guardada = m_imagens.insert(&m, QImage::fromData(bytes));
        }
        const QImage& imagem = *guardada;
        if (imagem.isNull()) return;
        QSizeF tamanho = imagem.size().scaled(caixaPontos.size().toSize(), Qt::KeepAspectRatio);
        double x = caixaPontos.left();
        if (m.item->alinhamento == AlinhamentoItem::Direita)
            x = caixaPontos.right() - tamanho.width();
        if (m.item->alinhamento == AlinhamentoItem::Centro)
            x = caixaPontos.left() + (caixaPontos.width() - tamanho.width()) / 2;
        m_pintor->drawImage(QRectF(QPointF(x, caixaPontos.top()), tamanho), imagem);
    }

    double tamanhoDe(const ItemModelo& item) const {
        return item.tamanhoFonte > 0 ? item.tamanhoFonte : m_modelo.tamanhoFonte;
    }

    const Fonte& fonteDe(double tamanho, bool negrito) {
        const auto chave = qMakePair(tamanho, negrito);
        auto achado = m_fontes.find(chave);
        if (achado == m_fontes.end()) {
            QFont fonte(m_modelo.familiaFonte);
            fonte.setPointSizeF(tamanho);
            fonte.setBold(negrito);
            // No ligatures: a reader who copies "fiscal@loja.com.br" out of the PDF gets the
            // letters f and i, not the one character "ﬁ".
            fonte.setStyleStrategy(QFont::PreferNoShaping);
            achado = m_fontes.emplace(
                chave, std::make_shared<Fonte>(Fonte{fonte, QFontMetricsF(fonte, &m_medidor)}));
        }
        return **achado;
    }

    const RelatorioCompilado& m_compilado;
    const ModeloRelatorio& m_modelo;
    QPdfWriter& m_medidor; // measures every text; the painted document when painting
    QPainter* m_pintor;
    QList<TextoImpresso>* m_impressos;
    int m_paginas;
    double m_pontos; // device dots per mm
    double m_alturaPagina = 0;
    double m_topoRodape = 0;
    double m_y = 0; // mm from the page top where the next band goes
    int m_pagina = 0;
    bool m_noTopo = true;
    QHash<QPair<double, bool>, std::shared_ptr<Fonte>> m_fontes;
    const Fonte* m_fonteAtual = nullptr;
    QHash<const ItemCompilado*, QImage> m_imagens;
};

// A writer that only measures: nothing is painted on it, so it writes nothing.
struct Medidor {
    QBuffer destino;
    QPdfWriter escritor{&destino};
    Medidor() { escritor.setResolution(resolucao); }
};

} // namespace

int contarPaginasPdf(const RelatorioCompilado& compilado) {
    Medidor medidor;
    SaidaPdf contador(compilado, medidor.escritor, nullptr, 0);
    compilado.percorrer(contador);
    return contador.concluir();
}

QList<TextoImpresso> textosPdf(const RelatorioCompilado& compilado) {
    const int paginas = contarPaginasPdf(compilado);
    Medidor medidor;
    QList<TextoImpresso> impressos;
    SaidaPdf saida(compilado, medidor.escritor, nullptr, paginas, &impressos);
    compilado.percorrer(saida);
    saida.concluir();
    return impressos;
}

void gravarPdf(const RelatorioCompilado& compilado, const QString& caminho) {
    const int paginas = contarPaginasPdf(compilado);
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly)) {
        throw ErroAplicacao(
            u"Não foi possível gravar o PDF %1: %2"_s.arg(caminho, arquivo.errorString()));
    }
    {
        QPdfWriter escritor(&arquivo);
        escritor.setResolution(resolucao);
        escritor.setTitle(compilado.modelo->titulo);
        escritor.setCreator(u"Quarvel"_s);
        escritor.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4),
                        compilado.modelo->paisagem ? QPageLayout::Landscape : QPageLayout::Portrait,
                        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter pintor;
        if (!pintor.begin(&escritor))
            throw ErroAplicacao(u"Não foi possível gravar o PDF %1."_s.arg(caminho));
        SaidaPdf saida(compilado, escritor, &pintor, paginas);
        compilado.percorrer(saida);
        saida.concluir();
        pintor.end();
    }
    if (!arquivo.commit()) {
        throw ErroAplicacao(
            u"Não foi possível gravar o PDF %1: %2"_s.arg(caminho, arquivo.errorString()));
    }
}
