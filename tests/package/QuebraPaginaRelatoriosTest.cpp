// Page breaks of the period's reports on their own templates, read back from the PDF with
// pdftotext and from the layout the report layer computes: a lower table's title and captions
// never end a page without its first row, and a total never opens a page without the last row
// it adds up.
#include "GeradorRelatorio.h"
#include "LojaRelatorios.h"
#include "RelatoriosPeriodo.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The lines of a report's pages as a reader sees them.
using Paginas = QList<QStringList>;

// What a line of "Vendas por CFOP" is.
enum class TipoLinha { Titulo, Cabecalho, Linha, Total, Outra };

TipoLinha tipoLinha(const QString& linha) {
    const QString t = linha.trimmed();
    if (t.startsWith(u"Totais por "_s)) return TipoLinha::Titulo;
    if (t.contains(u"Quantidade"_s) && t.contains(u"Lucro"_s)) return TipoLinha::Cabecalho;
    if (t.startsWith(u"Total"_s)) return TipoLinha::Total;
    if (!t.isEmpty() && t[0].isDigit()) return TipoLinha::Linha;
    return TipoLinha::Outra;
}

// The pages of a PDF as pdftotext -layout reads them.
Paginas paginasPdf(const QString& caminho) {
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    QProcess leitor;
    leitor.start(pdftotext, {u"-layout"_s, caminho, u"-"_s});
    if (!leitor.waitForFinished(30000)) return {};
    Paginas paginas;
    for (const QString& pagina : QString::fromUtf8(leitor.readAllStandardOutput()).split(u'\f')) {
        if (!pagina.trimmed().isEmpty()) paginas.append(pagina.split(u'\n'));
    }
    return paginas;
}

// The pages as the layer lays them out: the texts of one height, left to right, make a line.
Paginas paginasLayout(const QList<TextoImpresso>& textos) {
    std::map<std::pair<int, long>, std::map<double, QString>> linhas;
    for (const TextoImpresso& t : textos)
        linhas[{t.pagina, std::lround(t.tinta.top() * 10)}][t.tinta.left()] = t.texto;
    Paginas paginas;
    for (const auto& [onde, textosLinha] : linhas) {
        while (paginas.size() < onde.first)
            paginas.append(QStringList());
        QStringList linha;
        for (const auto& [x, texto] : textosLinha)
            linha.append(texto);
        paginas[onde.first - 1].append(linha.join(u"   "_s));
    }
    return paginas;
}

// Checks every page's body, from its first title or column captions to the page number: a
// title is followed by its captions, and captions by a row, on the same page. Counts the pages
// that open with a title, and those whose first row is followed at once by a total.
struct Leitura {
    QStringList falhas;
    int tituloNoTopo = 0;
    int totalLogoAposAPrimeiraLinha = 0;
};

Leitura lerPaginas(const Paginas& paginas) {
    Leitura leitura;
    for (qsizetype p = 0; p < paginas.size(); ++p) {
        QStringList corpo;
        for (const QString& linha : paginas[p]) {
            if (linha.contains(u"Página "_s)) break;
            const TipoLinha tipo = tipoLinha(linha);
            if (corpo.isEmpty() && tipo != TipoLinha::Titulo && tipo != TipoLinha::Cabecalho)
                continue;
            if (!linha.trimmed().isEmpty()) corpo.append(linha.trimmed());
        }
        if (corpo.isEmpty()) {
            leitura.falhas.append(u"página %1 sem corpo"_s.arg(p + 1));
            continue;
        }
        if (tipoLinha(corpo[0]) == TipoLinha::Titulo) ++leitura.tituloNoTopo;
        for (qsizetype i = 0; i < corpo.size(); ++i) {
            const TipoLinha tipo = tipoLinha(corpo[i]);
            const TipoLinha seguinte =
                i + 1 < corpo.size() ? tipoLinha(corpo[i + 1]) : TipoLinha::Outra;
            if (tipo == TipoLinha::Titulo && seguinte != TipoLinha::Cabecalho)
                leitura.falhas.append(
                    u"página %1: título sem cabeçalho: %2"_s.arg(p + 1).arg(corpo[i]));
            if (tipo == TipoLinha::Cabecalho && seguinte != TipoLinha::Linha)
                leitura.falhas.append(u"página %1: cabeçalho sem linha: %2 / %3"_s.arg(p + 1).arg(
                    corpo[i], i + 1 < corpo.size() ? corpo[i + 1] : u"(fim da página)"_s));
        }
        const auto cabecalho = std::find_if(corpo.cbegin(), corpo.cend(), [](const QString& l) {
            return tipoLinha(l) == TipoLinha::Cabecalho;
        });
        if (cabecalho != corpo.cend() && corpo.cend() - cabecalho > 2 &&
            tipoLinha(*(cabecalho + 2)) == TipoLinha::Total)
            ++leitura.totalLogoAposAPrimeiraLinha;
    }
    return leitura;
}

class QuebraPaginaRelatoriosTest : public LojaRelatoriosTest {
protected:
    void SetUp() override { montarLoja(); }

    QTemporaryDir m_pasta;
};

// One more sale at a time moves the lower tables of "Vendas por CFOP" down by one row, over a
// whole page: on the way their titles meet the page's foot and their totals its top.
TEST_F(QuebraPaginaRelatoriosTest, TabelasDeBaixoFicamComSuasLinhasETotaisComAUltima) {
    ASSERT_FALSE(QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        << "pdftotext (poppler-utils) is needed";
    EntradaRelatorios entrada = entradaMarco(m_pasta.path());
    entrada[Relatorio::VendasCfop] = {true, {true, true, true, false}};
    int tituloNoTopo = 0;
    int totalComSuaLinha = 0;
    for (int extra = 1; extra <= 45; ++extra) {
        const int id = 1000 + extra;
        venda(id, "65", id, QDate(2026, 3, 20), 100, 10);
        item({id, id, 1 + extra % 3, 1, 10, 6, "5102"});
        QList<TextoImpresso> textos;
        prepararRelatorios(banco(), entrada, {},
                           [&](Relatorio, const GeradorRelatorio& preparado, const QString& alvo) {
                               textos = preparado.textosImpressos();
                               preparado.exportarPdf(alvo);
                           });
        const Leitura pdf = lerPaginas(paginasPdf(m_pasta.filePath(u"Vendas por CFOP.pdf"_s)));
        const Leitura layout = lerPaginas(paginasLayout(textos));
        for (const auto& [fonte, leitura] :
             {std::pair{"PDF", &pdf}, std::pair{"layout", &layout}}) {
            EXPECT_TRUE(leitura->falhas.isEmpty())
                << fonte << ", " << extra << " venda(s) a mais:\n"
                << leitura->falhas.join(u'\n').toStdString();
        }
        tituloNoTopo += pdf.tituloNoTopo;
        totalComSuaLinha += pdf.totalLogoAposAPrimeiraLinha;
    }
    // The sweep met both cases.
    EXPECT_GT(tituloNoTopo, 0);
    EXPECT_GT(totalComSuaLinha, 0);
}

} // namespace
