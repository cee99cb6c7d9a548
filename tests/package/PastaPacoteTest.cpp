#include "PastaPacote.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(PastaPacote, NomeDaPastaEMesAnoENomeDaLoja) {
    struct Caso {
        QDate data;
        QString nome;
        QString esperado;
    };
    const Caso casos[] = {
        {QDate(2026, 3, 31), u"LOJA EXEMPLO"_s, u"Março2026_LOJA EXEMPLO"_s},
        {QDate(2025, 12, 1), u"LOJA  "_s, u"Dezembro2025_LOJA  "_s}, // blanks kept
        {QDate(2026, 1, 15), {}, u"Janeiro2026_"_s},
        // Characters no file name can hold cannot move the folder out of arquivosContab.
        {QDate(2026, 2, 1), u"../A/B: C*D?\"E\"<F>|G\\H"_s,
         u"Fevereiro2026_.._A_B_ C_D__E__F__G_H"_s},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado.toStdString());
        EXPECT_EQ(CaminhoPasta(u"/opt/quarvel"_s, c.data, c.nome),
                  u"/opt/quarvel/arquivosContab/"_s + c.esperado);
    }
    EXPECT_EQ(CaminhoArquivoPacote(u"/opt/quarvel/arquivosContab/Março2026_LOJA"_s),
              u"/opt/quarvel/arquivosContab/Março2026_LOJA.zip"_s);
}

TEST(PastaPacote, PeriodoPadraoEOMesAnterior) {
    struct Caso {
        QDate hoje, inicio, fim;
    };
    const Caso casos[] = {
        {QDate(2026, 3, 15), QDate(2026, 2, 1), QDate(2026, 2, 28)},
        {QDate(2024, 3, 31), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {QDate(2026, 1, 10), QDate(2025, 12, 1), QDate(2025, 12, 31)},
    };
    for (const Caso& c : casos) {
        const auto [inicio, fim] = PeriodoPadrao(c.hoje);
        EXPECT_EQ(inicio, c.inicio);
        EXPECT_EQ(fim, c.fim);
    }
}

TEST(PastaPacote, TempoDecorridoELegendaDoBotao) {
    EXPECT_EQ(TextoTempo(0), u"Tempo: 00:00:00"_s);
    EXPECT_EQ(TextoTempo((3 * 60 + 27) * 1000 + 999), u"Tempo: 00:03:27"_s);
    EXPECT_EQ(TextoTempo(qint64(25) * 3600 * 1000), u"Tempo: 01:00:00"_s);
    EXPECT_EQ(LegendaBotaoGerar(true), u"Gerar -> Enviar        "_s);
    EXPECT_EQ(LegendaBotaoGerar(false), u"Gerar"_s);
}

class VerificarEntradaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        m_entrada.edtCnpj = u"11.222.333/0001-81"_s;
        QDir(pasta.path()).mkdir(u"xml"_s);
        QFile f(pasta.filePath(u"sintegra.txt"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QTemporaryDir pasta;
    PacoteEntrada m_entrada;
};

TEST_F(VerificarEntradaTest, CaminhosVaziosOuExistentesPassam) {
    EXPECT_FALSE(VerificarEntrada(m_entrada));
    m_entrada.xml.xmlnfce = u"  "_s + pasta.filePath(u"xml"_s) + u" "_s;
    m_entrada.xml.xmlnfe = pasta.filePath(u"xml"_s);
    m_entrada.arquivos.arqsintegra = pasta.filePath(u"sintegra.txt"_s);
    m_entrada.arquivos.edtsped = u"   "_s;
    EXPECT_FALSE(VerificarEntrada(m_entrada));
}

TEST_F(VerificarEntradaTest, CnpjSemDigitosNemLetrasPara) {
    m_entrada.edtCnpj = u" ./-R$ "_s;
    const auto aviso = VerificarEntrada(m_entrada);
    ASSERT_TRUE(aviso);
    EXPECT_EQ(aviso->titulo, QString());
    EXPECT_EQ(aviso->texto, u"Informe o CNPJ do Remetente."_s);
    EXPECT_TRUE(aviso->status.isEmpty());
}

// A start after the end stops before anything is made; one single day is a period.
TEST_F(VerificarEntradaTest, InicioDepoisDoFimPara) {
    m_entrada.datain = QDate(2026, 12, 1);
    m_entrada.datafin = QDate(2026, 11, 1);
    m_entrada.xml.xmlnfe = pasta.filePath(u"naoha"_s); // the period is told first
    const auto aviso = VerificarEntrada(m_entrada);
    ASSERT_TRUE(aviso);
    EXPECT_EQ(aviso->titulo, u"Período inválido"_s);
    EXPECT_EQ(aviso->texto, u"A data inicial (01/12/2026) é posterior à data final (01/11/2026)."
                            u"\r\n\r\nCorrija o período antes de gerar."_s);
    EXPECT_EQ(aviso->status, u"Processo interrompido: a data inicial é posterior à data final."_s);

    m_entrada.xml.xmlnfe.clear();
    m_entrada.datafin = m_entrada.datain;
    EXPECT_FALSE(VerificarEntrada(m_entrada));
}

TEST_F(VerificarEntradaTest, CaminhosAusentesListadosEmOrdemSemEspacos) {
    const QString faltaPasta = pasta.filePath(u"naoha"_s);
    const QString faltaSped = pasta.filePath(u"sped.txt"_s);
    m_entrada.xml.xmlnfe = u" "_s + faltaPasta + u"  "_s;
    m_entrada.arquivos.edtsped = faltaSped;
    m_entrada.arquivos.edtefd = pasta.filePath(u"xml"_s); // a folder is no file
    const auto aviso = VerificarEntrada(m_entrada);
    ASSERT_TRUE(aviso);
    EXPECT_EQ(aviso->titulo, u"Caminhos inválidos"_s);
    EXPECT_EQ(aviso->status, u"Processo interrompido: caminho(s) inválido(s) na aba Arquivos."_s);
    EXPECT_EQ(aviso->texto,
              u"Os caminhos abaixo estão preenchidos, mas não foram encontrados:\r\n\r\n"_s
              u"- Pasta dos arquivos XML NF-e: "_s +
                  faltaPasta + u"\r\n- Arquivo Sped: "_s + faltaSped +
                  u"\r\n- Arquivo EFD PIS/COFINS: "_s + pasta.filePath(u"xml"_s) +
                  u"\r\n\r\nCorrija na aba Arquivos antes de gerar."_s);
}

} // namespace
