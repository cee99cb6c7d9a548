// The downloaded rows in memory: the barcode index of the apply, the grid's model and its
// search filter.
#include "ErroAplicacao.h"
#include "IndiceCodBarra.h"
#include "ModeloTributos.h"
#include "TabelaTributos.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Qt's model tester, watching every change: a model that breaks a rule of Qt's item models
// aborts the test with the rule it broke.
constexpr auto kModeloQuebradoAborta = QAbstractItemModelTester::FailureReportingMode::Fatal;

// Rows as "select * from tributos" gives them: id, the key, the classic columns and the
// IBS/CBS ones, each row given as (descricao, codbarra); NULL description for a null text.
ConjuntoLinhas tributos(const QList<std::pair<QString, QString>>& produtos) {
    QList<ConjuntoLinhas::Coluna> colunas{{u"id"_s, ConjuntoLinhas::Tipo::Inteiro}};
    for (const auto& campo : TributosNuvem::camposFixos()) {
        if (campo.nome != u"id"_s) colunas.append({campo.nome, ConjuntoLinhas::Tipo::Texto});
    }
    for (const QString& nome : TabelaTributos::Nomes()) {
        colunas.append({nome, nome.startsWith(u"diferimento"_s) ? ConjuntoLinhas::Tipo::Numero
                                                                : ConjuntoLinhas::Tipo::Texto});
    }
    ConjuntoLinhas linhas(colunas, u',');
    int id = 0;
    for (const auto& [descricao, codbarra] : produtos) {
        QStringList textos;
        QList<bool> nulos;
        for (const auto& coluna : colunas) {
            QString t;
            if (coluna.nome == u"id"_s) t = QString::number(++id);
            if (coluna.nome == u"descricao"_s) t = descricao;
            if (coluna.nome == u"codbarra"_s) t = codbarra;
            if (coluna.nome == u"diferimento_cbs_nfe"_s) t = u"7.6"_s;
            textos << t;
            nulos << ((coluna.nome == u"descricao"_s && descricao.isNull()) ||
                      coluna.nome == u"diferimento_cbs_nfce"_s);
        }
        linhas.acrescentarLinha(textos, nulos);
    }
    return linhas;
}

TEST(IndiceCodBarraTest, AchaSoCodigosDeBarrasExatos) {
    const ConjuntoLinhas linhas = tributos({{u"A"_s, u"7891000000002"_s},
                                            {u"B"_s, u"-1"_s},
                                            {u"C"_s, u"abc"_s},
                                            {u"D"_s, u"7891000000001"_s},
                                            {u"E"_s, u"ABC"_s},
                                            {u"F"_s, u"7891000000002"_s}});
    const IndiceCodBarra indice(linhas, linhas.exigirColuna(u"codbarra"_s));
    EXPECT_EQ(indice.localizar(u"7891000000001"_s), 3);
    EXPECT_EQ(indice.localizar(u"-1"_s), 1);
    EXPECT_EQ(indice.localizar(u"abc"_s), 2);
    EXPECT_EQ(indice.localizar(u"ABC"_s), 4);
    EXPECT_EQ(indice.localizar(u"7891000000002"_s), 0); // the first of two
    EXPECT_EQ(indice.localizar(u"7891000000002 "_s), -1);
    EXPECT_EQ(indice.localizar(u"789100000000"_s), -1);
    EXPECT_EQ(indice.localizar(QString()), -1);
}

TEST(IndiceCodBarraTest, LinhasVazias) {
    const ConjuntoLinhas linhas = tributos({});
    EXPECT_EQ(IndiceCodBarra(linhas, linhas.exigirColuna(u"codbarra"_s)).localizar(u"1"_s), -1);
}

TEST(ModeloTributosTest, MostraOsCamposFixosDepoisAsColunasIbsCbs) {
    ModeloTributos modelo;
    const QAbstractItemModelTester vigia(&modelo, kModeloQuebradoAborta);
    EXPECT_EQ(modelo.rowCount(), 0);
    EXPECT_EQ(modelo.columnCount(), 0);
    modelo.definirTributos(TributosNuvem(tributos({{u"ARROZ"_s, u"7891000000001"_s}})));
    ASSERT_EQ(modelo.columnCount(), 19 + 17);
    EXPECT_EQ(modelo.headerData(0, Qt::Horizontal), u"CNPJ Revenda"_s);
    EXPECT_EQ(modelo.headerData(1, Qt::Horizontal), u"Descrição"_s);
    EXPECT_EQ(modelo.headerData(16, Qt::Horizontal), u"Cód. Barra"_s);
    EXPECT_EQ(modelo.headerData(17, Qt::Horizontal), u"id"_s);
    EXPECT_EQ(modelo.headerData(18, Qt::Horizontal), u"Simples Nacional"_s);
    EXPECT_EQ(modelo.headerData(19, Qt::Horizontal), u"ibs_cbs_sincronizado"_s);
    EXPECT_EQ(modelo.coluna(u"DIFERIMENTO_CBS_NFE"_s), 21);
    EXPECT_EQ(modelo.data(modelo.index(0, 1)), u"ARROZ"_s);
    EXPECT_EQ(modelo.data(modelo.index(0, 16)), u"7891000000001"_s);
    EXPECT_EQ(modelo.data(modelo.index(0, 17)), u"1"_s);
    EXPECT_EQ(modelo.data(modelo.index(0, 21)), u"7,6"_s);
    EXPECT_FALSE(modelo.data(modelo.index(0, modelo.coluna(u"diferimento_cbs_nfce"_s))).isValid());
}

TEST(ModeloTributosTest, LinhasSemUmCampoFixoSaoRecusadas) {
    ConjuntoLinhas semSimples(QList<ConjuntoLinhas::Coluna>{{u"id"_s}, {u"codbarra"_s}});
    EXPECT_THROW(TributosNuvem{semSimples}, ErroAplicacao);
}

struct Pesquisa {
    const char* nome;
    QString texto;
    QStringList descricoes; // of the rows shown, in order
};

void PrintTo(const Pesquisa& caso, std::ostream* os) {
    *os << caso.nome;
}

class TributosFiltroTest : public ::testing::TestWithParam<Pesquisa> {};

TEST_P(TributosFiltroTest, MostraAsLinhasQueCasam) {
    ModeloTributos modelo;
    modelo.definirTributos(TributosNuvem(tributos({{u"Açúcar cristal"_s, u"7891000000001"_s},
                                                   {u"ARROZ 789"_s, u"1234567890123"_s},
                                                   {u"LEITE"_s, u"7890000000789"_s},
                                                   {u"D'AGUA"_s, u"5555555555555"_s},
                                                   {QString(), u"9999999999999"_s},
                                                   {u"100% SUCO"_s, u"abc7891"_s}})));
    TributosFiltro filtro;
    filtro.setSourceModel(&modelo);
    const QAbstractItemModelTester vigia(&filtro, kModeloQuebradoAborta);
    filtro.definirPesquisa(GetParam().texto);
    QStringList mostradas;
    for (int r = 0; r < filtro.rowCount(); ++r)
        mostradas << filtro.data(filtro.index(r, 1)).toString();
    EXPECT_EQ(mostradas, GetParam().descricoes);
}

INSTANTIATE_TEST_SUITE_P(
    Pesquisa, TributosFiltroTest,
    ::testing::Values(Pesquisa{"VaziaMostraTodaLinha",
                               u""_s,
                               {u"Açúcar cristal"_s, u"ARROZ 789"_s, u"LEITE"_s, u"D'AGUA"_s, u""_s,
                                u"100% SUCO"_s}},
                      Pesquisa{"DescricaoOuCodigoDeBarras",
                               u"789"_s,
                               {u"Açúcar cristal"_s, u"ARROZ 789"_s, u"LEITE"_s, u"100% SUCO"_s}},
                      Pesquisa{
                          "DescricaoSemDistinguirMaiusculas", u"AÇÚCAR"_s, {u"Açúcar cristal"_s}},
                      Pesquisa{"AspaSimplesCasaConsigo", u"D'A"_s, {u"D'AGUA"_s}},
                      Pesquisa{"CodigoDeBarrasPorSeusCaracteres", u"ABC"_s, {}},
                      Pesquisa{"PercentualEhCuringa", u"A%Z"_s, {u"ARROZ 789"_s}},
                      Pesquisa{"SublinhadoEhUmCaractere", u"L_ITE"_s, {u"LEITE"_s}},
                      Pesquisa{"NadaCasa", u"FEIJÃO"_s, {}}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(TributosFiltroRecargaTest, PesquisaFicaParaABaixaSeguinte) {
    ModeloTributos modelo;
    TributosFiltro filtro;
    filtro.setSourceModel(&modelo);
    const QAbstractItemModelTester vigiaModelo(&modelo, kModeloQuebradoAborta);
    const QAbstractItemModelTester vigiaFiltro(&filtro, kModeloQuebradoAborta);
    filtro.definirPesquisa(u"LEITE"_s);
    modelo.definirTributos(TributosNuvem(tributos({{u"ARROZ"_s, u"1"_s}, {u"LEITE"_s, u"2"_s}})));
    ASSERT_EQ(filtro.rowCount(), 1);
    EXPECT_EQ(filtro.data(filtro.index(0, 1)), u"LEITE"_s);
    modelo.definirTributos(
        TributosNuvem(tributos({{u"LEITE EM PO"_s, u"3"_s}, {u"SAL"_s, u"4"_s}})));
    ASSERT_EQ(filtro.rowCount(), 1);
    EXPECT_EQ(filtro.data(filtro.index(0, 1)), u"LEITE EM PO"_s);
}

TEST(CasaLikeTest, Padroes) {
    EXPECT_TRUE(casaLike(u"", u"%%"));
    EXPECT_TRUE(casaLike(u"abc", u"%%"));
    EXPECT_TRUE(casaLike(u"abc", u"a%c"));
    EXPECT_TRUE(casaLike(u"abcbc", u"%bc"));
    EXPECT_TRUE(casaLike(u"aXbXc", u"a%b%c"));
    EXPECT_TRUE(casaLike(u"abc", u"a_c"));
    EXPECT_FALSE(casaLike(u"ac", u"a_c"));
    EXPECT_FALSE(casaLike(u"abc", u"ab"));
    EXPECT_FALSE(casaLike(u"abc", u"%d%"));
    EXPECT_FALSE(casaLike(u"", u"_"));
}

} // namespace
