// The report queries on a real embedded ERP database holding the small shop of
// LojaRelatorios.h: which documents and items each one takes for March 2026, and its sums.
#include "ConsultasRelatorios.h"

#include "ErroAplicacao.h"
#include "LojaRelatorios.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace Q = ConsultasRelatorios;

namespace {

const QDate marco1(2026, 3, 1);
const QDate marco31(2026, 3, 31);

class ConsultasRelatoriosTest : public LojaRelatoriosTest {
protected:
    void SetUp() override { montarLoja(); }

    ConjuntoDados abrir(const Q::Consulta& consulta, const QDate& de = marco1,
                        const QDate& ate = marco31) {
        return Q::abrir(banco(), consulta, de, ate, consulta.nome);
    }
};

TEST_F(ConsultasRelatoriosTest, ListasDeDocumentosAoConsumidor) {
    struct Caso {
        Q::Consulta consulta;
        QDate de, ate;
        QStringList campos;
        QStringList esperado;
    };
    const QStringList evento{u"DATA"_s, u"DOCUMENTO"_s, u"MOD"_s, u"VALOR"_s, u"STATUS_DES"_s};
    const Caso casos[] = {
        // Authorised only, by emission date and number; the pending one (no status) is out.
        {Q::NFCeChave(),
         marco1,
         marco31,
         {u"DT_EMISSAO"_s, u"DATA"_s, u"DOCUMENTO"_s, u"MOD"_s, u"SERIE"_s, u"VALOR"_s},
         {u"2026-03-05|2026-03-05|101|65|1|25.00"_s, u"2026-03-31|2026-03-31|102|65|1|10.00"_s}},
        // Cancelled (101 and 135) by the day of the cancellation event: 104 was emitted on
        // 31 March and cancelled on 2 April.
        {Q::NFCeCanceladas(),
         marco1,
         marco31,
         evento,
         {u"2026-03-10|105|65|8.00|Evento registrado e vinculado a NF-e"_s}},
        {Q::NFCeCanceladas(),
         QDate(2026, 4, 1),
         QDate(2026, 4, 30),
         evento,
         {u"2026-04-02|104|65|6.00|Cancelamento de NF-e homologado"_s}},
        {Q::NFCeInutiilzada(),
         marco1,
         marco31,
         evento,
         {u"2026-03-11|106|65|0.00|Inutilização de número homologado"_s}},
        // NF-e cancelled and voided, with the customer and the item totals.
        {Q::NfeCanceladas(),
         marco1,
         marco31,
         {u"DT_EMISSAO"_s, u"NF_NUMERO"_s, u"NOME"_s, u"NF_MODELO"_s, u"TOTAL"_s, u"STATUS_DES"_s},
         {u"2026-03-21|202|CLIENTE UM|55|40.00|Cancelamento de NF-e homologado"_s}},
        {Q::NfeInutilizadas(),
         marco1,
         marco31,
         {u"NF_NUMERO"_s, u"DT_EMISSAO"_s, u"NOME"_s, u"TOTAL"_s},
         {u"203|2026-03-22||0.00"_s}},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(linhas(abrir(c.consulta, c.de, c.ate), c.campos), c.esperado)
            << c.consulta.nome.toStdString() << " " << c.de.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(ConsultasRelatoriosTest, NfeCanceladaDaAChaveDeSeuXml) {
    const ConjuntoDados conjunto = abrir(Q::NfeCanceladas());
    ASSERT_EQ(conjunto.quantidadeLinhas(), 1);
    EXPECT_TRUE(conjunto.valor(0, conjunto.indiceCampo(u"CHAVE"_s)).toString().endsWith(u"202"_s));
}

TEST_F(ConsultasRelatoriosTest, DataDeEventoForaDaFormaDiaMesAnoFalhaAConsulta) {
    executarSql(u"update tb_nfvenda set dh_evento = '2026-03-10 12:00' where id_nfvenda = 5"_s);
    EXPECT_THROW(abrir(Q::NFCeCanceladas()), ErroAplicacao);
}

TEST_F(ConsultasRelatoriosTest, VendasPorProdutoEPorNcm) {
    // Authorised NFC-e and NF-e of March; CFOP 5929 (item 8 of the NF-e), cancelled, pending,
    // April and model 59 sales left out. Cost is unit cost times quantity.
    const QStringList campos{u"ID_IDENTIFICADOR"_s, u"PROD_SERV"_s, u"QTD_ITEM"_s,
                             u"VLR_CUSTO"_s,        u"SUBTRACT"_s,  u"SUBTRACT_1"_s,
                             u"COD_NCM"_s,          u"DESCONTO"_s,  u"ACRESCIMO"_s};
    QStringList porProduto = linhas(abrir(Q::VendasNcm()), campos);
    std::sort(porProduto.begin(), porProduto.end());
    EXPECT_EQ(porProduto, (QStringList{u"1|ARROZ|3.00|18.00|29.00|11.00|10063021|1.00|0.00"_s,
                                       u"2|FEIJAO|1.00|3.00|6.00|3.00|07133319|0.00|0.00"_s,
                                       u"3|OLEO|10.00|50.00|85.00|35.00|15079011|3.00|2.00"_s}));

    EXPECT_EQ(linhas(abrir(Q::vendasNCMGrupo()),
                     {u"COD_NCM"_s, u"QTD_ITEM"_s, u"VLR_CUSTO"_s, u"SUBTRACT"_s, u"SUBTRACT_1"_s}),
              (QStringList{u"07133319|1.00|3.00|6.00|3.00"_s, u"10063021|3.00|18.00|29.00|11.00"_s,
                           u"15079011|10.00|50.00|85.00|35.00"_s}));
}

TEST_F(ConsultasRelatoriosTest, VendasPorDocumentoCsosnECfopMantemCfop5929) {
    QStringList obtidas =
        linhas(abrir(Q::vendasTributacao()),
               {u"NF_NUMERO"_s, u"NF_MODELO"_s, u"DT_EMISSAO"_s, u"CSOSN"_s, u"CFOP"_s,
                u"VLR_ICMS"_s, u"VLR_ST"_s, u"VLR_IPI"_s, u"VLR_FRETE"_s, u"VLR_SEGURO"_s,
                u"VLR_DESPESA"_s, u"VLR_FCP"_s, u"VLR_DESC"_s, u"SUBTRACT"_s});
    std::sort(obtidas.begin(), obtidas.end());
    EXPECT_EQ(obtidas,
              (QStringList{
                  u"101|65|2026-03-05|102|5102|0.00|0.00|0.00|0.00|0.00|0.00|0.00|1.00|19.00"_s,
                  u"101|65|2026-03-05|500|5405|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|6.00"_s,
                  u"102|65|2026-03-31|102|5102|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|10.00"_s,
                  u"201|55|2026-03-15|102|5102|9.60|2.00|4.00|5.00|1.00|2.00|1.00|3.00|85.00"_s,
                  u"201|55|2026-03-15|102|5929|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|30.00"_s}));
}

TEST_F(ConsultasRelatoriosTest, VendasNfePorDocumento) {
    // Only the authorised NF-e; its CFOP 5929 item stays out of the sums; the total adds
    // IPI and ST to the items' value.
    EXPECT_EQ(
        linhas(abrir(Q::vendasNfe()),
               {u"NF_NUMERO"_s, u"NF_MODELO"_s, u"DT_EMISSAO"_s, u"NOME"_s, u"VLRMEDIO"_s,
                u"TOTAL"_s, u"DESCRICAO"_s, u"ICMS"_s, u"CFOP"_s, u"DESCRICAO_1"_s}),
        (QStringList{u"201|55|2026-03-15|CLIENTE UM|85.00|91.00|VENDA DE MERCADORIA|9.60|5102|"
                     u"VENDA DE MERCADORIA"_s}));
}

TEST_F(ConsultasRelatoriosTest, VendasPorProdutoDocumentoECfop) {
    // Ordered by document number; the order of products within one document is open.
    QStringList obtidas =
        linhas(abrir(Q::VendasCFOP()),
               {u"NF_NUMERO"_s, u"NF_MODELO"_s, u"ID_IDENTIFICADOR"_s, u"CFOP"_s, u"QTD_ITEM"_s,
                u"VLR_CUSTO"_s, u"SUBTRACT"_s, u"SUBTRACT_1"_s, u"ID_NATOPE"_s, u"DESCRICAO"_s});
    EXPECT_TRUE(
        std::is_sorted(obtidas.begin(), obtidas.end(), [](const QString& a, const QString& b) {
            return a.section(u'|', 0, 0).toInt() < b.section(u'|', 0, 0).toInt();
        }));
    std::sort(obtidas.begin(), obtidas.end());
    EXPECT_EQ(obtidas,
              (QStringList{u"101|65|1|5102|2.00|12.00|19.00|7.00||"_s,
                           u"101|65|2|5405|1.00|3.00|6.00|3.00||"_s,
                           u"102|65|1|5102|1.00|6.00|10.00|4.00||"_s,
                           u"201|55|1|5929|3.00|18.00|30.00|12.00|1|VENDA DE MERCADORIA"_s,
                           u"201|55|3|5102|10.00|50.00|85.00|35.00|1|VENDA DE MERCADORIA"_s}));
}

TEST_F(ConsultasRelatoriosTest, ResumoPisCofinsEListasMonofasicas) {
    const QStringList campos{u"ID_IDENTIFICADOR"_s, u"CST_PIS"_s, u"QTD_ITEM"_s,
                             u"VLRVENDA"_s,         u"VLRPIS"_s,  u"VLRCOFINS"_s,
                             u"DT_EMISSAO"_s,       u"PIS"_s,     u"COFINS"_s};
    // One row per product, CST, rates and CFOP; items without both rows, CFOP 5929 and the
    // model 59 sale left out.
    EXPECT_EQ(linhas(abrir(Q::VendasMono(false, u"1=1"_s, u"1=1"_s)), campos),
              (QStringList{u"1|01|3.00|29.00|0.48|2.20|2026-03-05|1.65|7.60"_s,
                           u"3|06|10.00|85.00|0.00|0.00|2026-03-15|0.00|0.00"_s}));
    // One row more per emission day, ordered by day.
    EXPECT_EQ(linhas(abrir(Q::VendasMono(true, u"1=1"_s, u"1=1"_s)), campos),
              (QStringList{u"1|01|2.00|19.00|0.31|1.44|2026-03-05|1.65|7.60"_s,
                           u"3|06|10.00|85.00|0.00|0.00|2026-03-15|0.00|0.00"_s,
                           u"1|01|1.00|10.00|0.17|0.76|2026-03-31|1.65|7.60"_s}));

    struct Filtro {
        const char* manter;
        const char* ignorar;
        QStringList produtos;
    };
    const Filtro filtros[] = {
        {"04,06", "", {u"3"_s}},
        {"01", "", {u"1"_s, u"1"_s}},
        {"", "49,99", {u"1"_s, u"3"_s, u"1"_s}},
        {"", "06", {u"1"_s, u"1"_s}},
    };
    for (const Filtro& f : filtros) {
        const auto consulta =
            Q::VendasMono(true, Q::filtroCstPis(QString::fromLatin1(f.manter), false),
                          Q::filtroCstPis(QString::fromLatin1(f.ignorar), true));
        EXPECT_EQ(linhas(abrir(consulta), {u"ID_IDENTIFICADOR"_s}), f.produtos)
            << f.manter << " / " << f.ignorar;
    }
}

TEST_F(ConsultasRelatoriosTest, TextosDoFiltroDeCst) {
    struct Caso {
        const char* texto;
        bool ignorar;
        const char* filtro;
    };
    const Caso casos[] = {
        {"", false, "1=1"},
        {"  ", true, "1=1"},
        {"04", false, "pis.cst_pis in (04)"},
        {" 04 ", true, "pis.cst_pis not in (04)"},
        {"04,06", false, "pis.cst_pis IN ('04','06')"},
        {"49,99", true, "pis.cst_pis not IN ('49','99')"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(Q::filtroCstPis(QString::fromLatin1(c.texto), c.ignorar),
                  QString::fromLatin1(c.filtro));
    }
    // Anything but CST codes never reaches the SQL.
    for (const char* ruim : {"04) or (1=1", "04;", "4a", "04,", "'04'", "1234"}) {
        EXPECT_THROW(Q::filtroCstPis(QString::fromLatin1(ruim), false), ErroAplicacao) << ruim;
    }
    // The placeholders: the first filter replaces FILTRO_CSTPIS only, not the start of
    // FILTRO_CSTPISIG.
    const QString sql = Q::VendasMono(true, u"A=A"_s, u"B=B"_s).sql;
    EXPECT_TRUE(sql.contains(u"and A=A and B=B and"_s));
    EXPECT_FALSE(sql.contains(u"FILTRO_"_s));
}

TEST_F(ConsultasRelatoriosTest, ComprasLancadasNoPeriodo) {
    // Entered on the last day: listed, per item CFOP; cancelled and April ones: not.
    EXPECT_EQ(linhas(abrir(Q::NfCompras()),
                     {u"NF_NUMERO"_s, u"DT_ENTRADA"_s, u"CFOP"_s, u"NOME"_s, u"TOTALPROD"_s,
                      u"TOTALNF"_s, u"ICMS"_s, u"DESCRICAO"_s, u"CFOP_1"_s}),
              (QStringList{u"5001|2026-03-31|1102|FORNECEDOR A|100.00|117.00|12.00|COMPRA PARA "
                           u"COMERCIALIZAÇÃO|5102"_s,
                           u"5001|2026-03-31|1102|FORNECEDOR A|50.00|50.00|0.00|COMPRA PARA "
                           u"COMERCIALIZAÇÃO|5405"_s}));
}

TEST_F(ConsultasRelatoriosTest, PeriodoVazioNaoDaLinhas) {
    for (const auto& consulta :
         {Q::NFCeChave(), Q::VendasNcm(), Q::vendasTributacao(), Q::vendasNfe(), Q::VendasCFOP(),
          Q::NfeCanceladas(), Q::NfCompras()}) {
        EXPECT_EQ(abrir(consulta, QDate(2025, 1, 1), QDate(2025, 1, 31)).quantidadeLinhas(), 0)
            << consulta.nome.toStdString();
    }
}

} // namespace
