// The IBS/CBS comparison of an ERP product row with its cloud row.
#include "ConjuntoLinhas.h"
#include "ErroAplicacao.h"
#include "TabelaTributos.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

bool decimal(const QString& nome) {
    return nome.startsWith(u"diferimento"_s) || nome.startsWith(u"aliq"_s);
}

// One row holding `nomes`, with the values of `valores` (a missing name: its default; the
// text "NULL": SQL NULL). Numbers use the decimal comma, as the jobs read them.
ConjuntoLinhas linha(const QStringList& nomes, const QMap<QString, QString>& valores) {
    QList<ConjuntoLinhas::Coluna> colunas;
    QStringList textos;
    QList<bool> nulos;
    for (const QString& nome : nomes) {
        const ConjuntoLinhas::Tipo tipo = nome == u"ibs_cbs_sincronizado"_s
                                              ? ConjuntoLinhas::Tipo::Inteiro
                                          : decimal(nome) ? ConjuntoLinhas::Tipo::Numero
                                                          : ConjuntoLinhas::Tipo::Texto;
        colunas.append({nome, tipo});
        const QString padrao = tipo == ConjuntoLinhas::Tipo::Texto ? u"N"_s : u"0"_s;
        const QString valor = valores.value(nome, padrao);
        nulos << (valor == u"NULL"_s);
        textos << (valor == u"NULL"_s ? QString() : valor);
    }
    ConjuntoLinhas linhas(colunas, u',');
    linhas.acrescentarLinha(textos, nulos);
    return linhas;
}

struct Caso {
    const char* nome;
    QMap<QString, QString> local;
    QMap<QString, QString> nuvem;
    bool diferente;
};

void PrintTo(const Caso& caso, std::ostream* os) {
    *os << caso.nome;
}

class ComparacaoTest : public ::testing::TestWithParam<Caso> {};

TEST_P(ComparacaoTest, Compara) {
    const Caso& caso = GetParam();
    const ConjuntoLinhas local = linha(TabelaTributos::Campos(), caso.local);
    const ConjuntoLinhas nuvem = linha(TabelaTributos::Nomes(), caso.nuvem);
    EXPECT_EQ(ConfiguracaoIBSCBSDiferente(RefLinha(local, 0), RefLinha(nuvem, 0)), caso.diferente);
}

const QMap<QString, QString> todosDiferentes = [] {
    QMap<QString, QString> m{{u"ibs_cbs_sincronizado"_s, u"0"_s}};
    for (const QString& c : TabelaTributos::Campos())
        m.insert(c, decimal(c) ? u"9,9"_s : u"X"_s);
    return m;
}();

INSTANTIATE_TEST_SUITE_P(
    IBSCBS, ComparacaoTest,
    ::testing::Values(
        Caso{"LinhaDaNuvemSemMarcaNuncaDifere", {}, todosDiferentes, false},
        Caso{"MarcadaEIgual", {}, {{u"ibs_cbs_sincronizado"_s, u"1"_s}}, false},
        Caso{"BrancoFinalDoErpNaoConta",
             {{u"class_trib_nfe"_s, u"000001 "_s}},
             {{u"ibs_cbs_sincronizado"_s, u"1"_s}, {u"class_trib_nfe"_s, u"000001"_s}},
             false},
        Caso{"NuloDoErpIgualaTextoVazioDaNuvem",
             {{u"cod_cred_presu_cbs_nfe"_s, u"NULL"_s}},
             {{u"ibs_cbs_sincronizado"_s, u"1"_s}, {u"cod_cred_presu_cbs_nfe"_s, u""_s}},
             false},
        Caso{"NumerosIguaisPorSeusTextos",
             {{u"diferimento_cbs_nfe"_s, u"10,5"_s}},
             {{u"ibs_cbs_sincronizado"_s, u"1"_s}, {u"diferimento_cbs_nfe"_s, u"10,5"_s}},
             false},
        Caso{"NumeroDifere",
             {{u"diferimento_cbs_nfe"_s, u"10,5"_s}},
             {{u"ibs_cbs_sincronizado"_s, u"1"_s}, {u"diferimento_cbs_nfe"_s, u"10"_s}},
             true},
        Caso{"MaiusculasContam",
             {{u"deduz_cred_presu_ibs_nfe"_s, u"s"_s}},
             {{u"ibs_cbs_sincronizado"_s, u"1"_s}, {u"deduz_cred_presu_ibs_nfe"_s, u"S"_s}},
             true},
        Caso{"UltimoValorNfceDifere",
             {},
             {{u"ibs_cbs_sincronizado"_s, u"1"_s}, {u"diferimento_ibs_mun_nfce"_s, u"1"_s}},
             true},
        Caso{"NuloContraUmValorDifere",
             {{u"class_trib_nfce"_s, u"NULL"_s}},
             {{u"ibs_cbs_sincronizado"_s, u"1"_s}, {u"class_trib_nfce"_s, u"200003"_s}},
             true}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(ComparacaoIBSCBSTest, CamposAusentesLevantamErro) {
    const ConjuntoLinhas completa =
        linha(TabelaTributos::Nomes(), {{u"ibs_cbs_sincronizado"_s, u"1"_s}});
    const ConjuntoLinhas semMarca = linha(TabelaTributos::Campos(), {});
    const ConjuntoLinhas semNfce =
        linha(TabelaTributos::Campos().mid(0, 12), {{u"ibs_cbs_sincronizado"_s, u"1"_s}});
    EXPECT_THROW(ConfiguracaoIBSCBSDiferente(RefLinha(completa, 0), RefLinha(semMarca, 0)),
                 ErroAplicacao);
    EXPECT_THROW(ConfiguracaoIBSCBSDiferente(RefLinha(semNfce, 0), RefLinha(completa, 0)),
                 ErroAplicacao);
}

TEST(ComparacaoIBSCBSTest, ColunasDoResultadoTrazemAsColunasIbsCbsQueExistem) {
    // Firebird names the columns in upper case.
    QStringList maiusculas{u"DESCRICAO"_s};
    for (const QString& c : TabelaTributos::Campos())
        maiusculas << c.toUpper();
    const ConjuntoLinhas erp = linha(maiusculas, {});
    EXPECT_EQ(ConfigurarCamposIBSCBS(erp), TabelaTributos::Campos());
    const ConjuntoLinhas nuvem = linha(TabelaTributos::Nomes(), {});
    EXPECT_EQ(ConfigurarCamposIBSCBS(nuvem), TabelaTributos::Nomes());
}

} // namespace
