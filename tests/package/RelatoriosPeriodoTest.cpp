// The reports step of the package run on a real embedded ERP database with the project's own
// templates (rels/): which files it writes for the ticked reports and their format pairs, its
// status lines, and how it stops.
#include "RelatoriosPeriodo.h"

#include "ArquivosRelatorio.h"
#include "ErroAplicacao.h"
#include "LojaRelatorios.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

EstadoFormatoRel formato(bool pdf, bool xls) {
    return {true, pdf, true, xls};
}

class RelatoriosPeriodoTest : public LojaRelatoriosTest {
protected:
    void SetUp() override {
        montarLoja();
        m_entrada = entradaMarco(m_pasta.path());
    }

    void marcar(Relatorio r, EstadoFormatoRel f = formato(true, false)) {
        m_entrada[r].marcado = true;
        m_entrada[r].formato = f;
    }

    void gerar() {
        gerarPdf(banco(), m_entrada, [this](const QString& linha) { m_status.append(linha); });
    }

    QStringList arquivos() const { return QDir(m_pasta.path()).entryList(QDir::Files, QDir::Name); }
    QString caminho(const QString& nome) const { return m_pasta.path() + u'/' + nome; }

    QTemporaryDir m_pasta;
    EntradaRelatorios m_entrada;
    QStringList m_status;
};

TEST_F(RelatoriosPeriodoTest, ParDeFormatoEscolheOsArquivos) {
    struct Caso {
        EstadoFormatoRel formato;
        QStringList arquivos;
        QStringList status;
    };
    const QString base = u"%1/Vendas por NFC-e (Chave)"_s;
    const Caso casos[] = {
        {formato(true, false),
         {u"Vendas por NFC-e (Chave).pdf"_s},
         {u"Gerando PDF: %1.pdf. Aguarde..."_s}},
        {formato(false, true),
         {u"Vendas por NFC-e (Chave).xlsx"_s},
         {u"Gerando Excel: %1.xlsx. Aguarde..."_s}},
        {formato(true, true),
         {u"Vendas por NFC-e (Chave).pdf"_s, u"Vendas por NFC-e (Chave).xlsx"_s},
         {u"Gerando PDF: %1.pdf. Aguarde..."_s, u"Gerando Excel: %1.xlsx. Aguarde..."_s}},
        // Neither box ticked: PDF.
        {formato(false, false),
         {u"Vendas por NFC-e (Chave).pdf"_s},
         {u"Gerando PDF: %1.pdf. Aguarde..."_s}},
    };
    for (const Caso& c : casos) {
        QTemporaryDir pasta;
        m_entrada.pasta = pasta.path();
        m_status.clear();
        marcar(Relatorio::NfceChave, c.formato);
        gerar();
        EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files, QDir::Name), c.arquivos);
        QStringList esperado{u"Filtrando Vendas por NFC-e (Chave), aguarde..."_s,
                             u"Gerando arquivo: %1.pdf. Aguarde..."_s.arg(base.arg(pasta.path()))};
        for (const QString& linha : c.status)
            esperado.append(linha.arg(base.arg(pasta.path())));
        EXPECT_EQ(m_status, esperado);
    }
}

TEST_F(RelatoriosPeriodoTest, TodoRelatorioComDadosEhGravadoDeSeuModelo) {
    for (int r = 0; r < quantidadeRelatorios; ++r)
        marcar(Relatorio(r), formato(true, true));
    gerar();
    // Report 4 reuses report 3's result; 8 and 9 share one filter line.
    EXPECT_EQ(m_status.count(u"Filtrando Vendas por Tributação, aguarde..."_s), 2);
    EXPECT_EQ(m_status.count(u"Filtrando Vendas por NCM, aguarde..."_s), 1);
    EXPECT_EQ(m_status.count(u"Filtrando Resumo das Vendas, aguarde..."_s), 1);
    for (int r = 0; r < quantidadeRelatorios; ++r) {
        QString nome = QString::fromUtf16(definicao(Relatorio(r)).saida);
        nome.chop(4);
        const QByteArray pdf = ArquivosRelatorio::bytesArquivo(caminho(nome + u".pdf"_s));
        EXPECT_TRUE(ArquivosRelatorio::pareceUmPdf(pdf)) << nome;
        EXPECT_GE(ArquivosRelatorio::paginasPdf(pdf), 1) << nome;
        EXPECT_FALSE(ArquivosRelatorio::celulasPlanilha(caminho(nome + u".xlsx"_s)).isEmpty())
            << nome;
    }
    EXPECT_EQ(arquivos().size(), 2 * quantidadeRelatorios);
}

TEST_F(RelatoriosPeriodoTest, PlanilhaDaListaDeNfceTemOsDocumentos) {
    marcar(Relatorio::NfceChave, formato(false, true));
    gerar();
    const auto celulas =
        ArquivosRelatorio::celulasPlanilha(caminho(u"Vendas por NFC-e (Chave).xlsx"_s));
    EXPECT_EQ(celulas.value(u"A1"_s).valor, u"LOJA EXEMPLO"_s);
    EXPECT_EQ(celulas.value(u"A3"_s).valor, u"Período analisado, de 01/03/2026 até 31/03/2026"_s);
    EXPECT_EQ(celulas.value(u"A5"_s).valor, u"Data"_s);
    EXPECT_EQ(celulas.value(u"G5"_s).valor, u"Valor"_s);
    EXPECT_TRUE(celulas.value(u"A6"_s).numero); // 05/03/2026 as a date
    EXPECT_EQ(celulas.value(u"A6"_s).valor, u"46086"_s);
    EXPECT_EQ(celulas.value(u"B6"_s).valor, u"101"_s);
    EXPECT_EQ(celulas.value(u"G6"_s).valor, u"25"_s);
    EXPECT_EQ(celulas.value(u"A7"_s).valor, u"Total do dia 05/03/2026: 1 documento(s)"_s);
    EXPECT_EQ(celulas.value(u"A10"_s).valor, u"Total do período: 2 documento(s)"_s);
    EXPECT_EQ(celulas.value(u"G10"_s).valor, u"35"_s);
}

TEST_F(RelatoriosPeriodoTest, RelatoriosSemDadosNaoGravamNadaSalvoVendasPorTributacao) {
    m_entrada.datain = QDate(2025, 1, 1);
    m_entrada.datafin = QDate(2025, 1, 31);
    for (int r = 0; r < quantidadeRelatorios; ++r)
        marcar(Relatorio(r));
    gerar();
    EXPECT_EQ(arquivos(), QStringList{u"Vendas por Tributação.pdf"_s});
    EXPECT_TRUE(ArquivosRelatorio::pareceUmPdf(
        ArquivosRelatorio::bytesArquivo(caminho(u"Vendas por Tributação.pdf"_s))));
}

TEST_F(RelatoriosPeriodoTest, NadaMarcadoNaoGravaNada) {
    gerar();
    EXPECT_TRUE(m_status.isEmpty());
    EXPECT_TRUE(arquivos().isEmpty());
}

TEST_F(RelatoriosPeriodoTest, ResumoLeAConsultaDeNcmSozinhoQuandoNcmNaoEstaMarcado) {
    marcar(Relatorio::ResumoVenda, formato(false, true));
    gerar();
    EXPECT_EQ(arquivos(), QStringList{u"Resumo das Vendas.xlsx"_s});
    EXPECT_EQ(m_status.first(), u"Filtrando Resumo das Vendas, aguarde..."_s);
    EXPECT_EQ(m_status.last(),
              u"Gerando Excel: %1/Resumo das Vendas.xlsx. Aguarde..."_s.arg(m_pasta.path()));
}

TEST_F(RelatoriosPeriodoTest, RelatoriosPisCofinsDividemUmaLinhaDeFiltroECarregamSeuModeloAntes) {
    marcar(Relatorio::PisCofins);
    marcar(Relatorio::TribMono);
    m_entrada.cbcstpis = u"04,06"_s;
    gerar();
    const QString p = m_pasta.path();
    EXPECT_EQ(m_status,
              (QStringList{
                  u"Filtrando Vendas por Tributação, aguarde..."_s,
                  u"Gerando arquivo: %1/Resumo das Vendas por PIS Cofins.pdf. Aguarde..."_s.arg(p),
                  u"Gerando PDF: %1/Resumo das Vendas por PIS Cofins.pdf. Aguarde..."_s.arg(p),
                  u"Gerando arquivo: %1/Tributação Monofásica.pdf. Aguarde..."_s.arg(p),
                  u"Gerando PDF: %1/Tributação Monofásica.pdf. Aguarde..."_s.arg(p)}));
    // Only CST 07 items left: the monophasic report has no rows and is not written.
    m_status.clear();
    QTemporaryDir outra;
    m_entrada.pasta = outra.path();
    m_entrada[Relatorio::PisCofins].marcado = false;
    m_entrada.cbcstpis = u"07"_s;
    gerar();
    EXPECT_TRUE(QDir(outra.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(RelatoriosPeriodoTest, ListaDeCstInvalidaParaAntesDeQualquerRelatorio) {
    marcar(Relatorio::NfceChave);
    marcar(Relatorio::TribMono);
    m_entrada.cbcstpisignorar = u"49) or (1=1"_s;
    EXPECT_THROW(gerar(), ErroAplicacao);
    EXPECT_TRUE(arquivos().isEmpty());
    ASSERT_EQ(m_status.size(), 1);
    EXPECT_TRUE(m_status.last().startsWith(u"CST Pis/Cofins inválido"_s)) << m_status.last();
}

TEST_F(RelatoriosPeriodoTest, ModeloAusenteParaAExecucaoEDizQual) {
    QTemporaryDir rels;
    QFile::copy(m_entrada.pastaRels + u"/relNfceChave.fr3"_s, rels.filePath(u"relNfceChave.fr3"_s));
    m_entrada.pastaRels = rels.path();
    marcar(Relatorio::NfceChave);
    marcar(Relatorio::NfceCancInut);
    marcar(Relatorio::VendasNfe);
    try {
        gerar();
        FAIL() << "no error";
    } catch (const ErroAplicacao& e) {
        const QString mensagem =
            u"Modelo de relatório não encontrado: %1/relNfceCanceladas.fr3"_s.arg(rels.path());
        EXPECT_EQ(e.mensagem(), mensagem);
        EXPECT_EQ(m_status.last(), mensagem);
    }
    // The report before it stays written; nothing after it runs.
    EXPECT_EQ(arquivos(), QStringList{u"Vendas por NFC-e (Chave).pdf"_s});
    EXPECT_FALSE(m_status.contains(u"Filtrando Vendas por NF-e, aguarde..."_s));
}

TEST_F(RelatoriosPeriodoTest, PastaDoPacoteAusenteEhErroDeExportacao) {
    m_entrada.pasta = m_pasta.filePath(u"nao-criada"_s);
    marcar(Relatorio::NfceChave);
    EXPECT_THROW(gerar(), ErroAplicacao);
    EXPECT_EQ(m_status.last(),
              u"Gerando PDF: %1/Vendas por NFC-e (Chave).pdf. Aguarde..."_s.arg(m_entrada.pasta));
}

TEST_F(RelatoriosPeriodoTest, TextoDoPeriodo) {
    EXPECT_EQ(textoPeriodo(QDate(2026, 3, 1), QDate(2026, 3, 31)),
              u"Período analisado, de 01/03/2026 até 31/03/2026"_s);
}

} // namespace
