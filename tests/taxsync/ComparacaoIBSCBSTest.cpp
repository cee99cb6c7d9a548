// The IBS/CBS comparison of an ERP product row with its cloud row.
#include "ErroAplicacao.h"
#include "RowSet.h"
#include "TabelaTributos.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

bool decimal(const QString& nome) {
    return nome.startsWith(u"diferimento"_s) || nome.startsWith(u"aliq"_s);
}

// One row holding `nomes`, with the values of `valores` (a missing name: its default; the
// text "NULL": SQL NULL). Numbers use the decimal comma, as the jobs read them.
RowSet linha(const QStringList& nomes, const QMap<QString, QString>& valores) {
    QList<RowSet::Column> colunas;
    QStringList textos;
    QList<bool> nulos;
    for (const QString& nome : nomes) {
        const RowSet::Kind tipo = nome == u"ibs_cbs_sincronizado"_s ? RowSet::Kind::Integer
                                  : decimal(nome)                   ? RowSet::Kind::Number
                                                                    : RowSet::Kind::Text;
        colunas.append({nome, tipo});
        const QString padrao = tipo == RowSet::Kind::Text ? u"N"_s : u"0"_s;
        const QString valor = valores.value(nome, padrao);
        nulos << (valor == u"NULL"_s);
        textos << (valor == u"NULL"_s ? QString() : valor);
    }
    RowSet rows(colunas, u',');
    rows.appendRow(textos, nulos);
    return rows;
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

TEST_P(ComparacaoTest, Compares) {
    const Caso& caso = GetParam();
    const RowSet local = linha(TabelaTributos::Campos(), caso.local);
    const RowSet nuvem = linha(TabelaTributos::Nomes(), caso.nuvem);
    EXPECT_EQ(ConfiguracaoIBSCBSDiferente(RowRef(local, 0), RowRef(nuvem, 0)), caso.diferente);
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
        Caso{"UnflaggedCloudRowNeverDiffers", {}, todosDiferentes, false},
        Caso{"FlaggedAndEqual", {}, {{u"ibs_cbs_sincronizado"_s, u"1"_s}}, false},
        Caso{"TrailingBlankOfTheErpDoesNotCount",
             {{u"class_trib_nfe"_s, u"000001 "_s}},
             {{u"ibs_cbs_sincronizado"_s, u"1"_s}, {u"class_trib_nfe"_s, u"000001"_s}},
             false},
        Caso{"ErpNullEqualsEmptyCloudText",
             {{u"cod_cred_presu_cbs_nfe"_s, u"NULL"_s}},
             {{u"ibs_cbs_sincronizado"_s, u"1"_s}, {u"cod_cred_presu_cbs_nfe"_s, u""_s}},
             false},
        Caso{"NumbersEqualByTheirTexts",
             {{u"diferimento_cbs_nfe"_s, u"10,5"_s}},
             {{u"ibs_cbs_sincronizado"_s, u"1"_s}, {u"diferimento_cbs_nfe"_s, u"10,5"_s}},
             false},
        Caso{"NumberDiffers",
             {{u"diferimento_cbs_nfe"_s, u"10,5"_s}},
             {{u"ibs_cbs_sincronizado"_s, u"1"_s}, {u"diferimento_cbs_nfe"_s, u"10"_s}},
             true},
        Caso{"CaseCounts",
             {{u"deduz_cred_presu_ibs_nfe"_s, u"s"_s}},
             {{u"ibs_cbs_sincronizado"_s, u"1"_s}, {u"deduz_cred_presu_ibs_nfe"_s, u"S"_s}},
             true},
        Caso{"LastNfceValueDiffers",
             {},
             {{u"ibs_cbs_sincronizado"_s, u"1"_s}, {u"diferimento_ibs_mun_nfce"_s, u"1"_s}},
             true},
        Caso{"NullAgainstAValueDiffers",
             {{u"class_trib_nfce"_s, u"NULL"_s}},
             {{u"ibs_cbs_sincronizado"_s, u"1"_s}, {u"class_trib_nfce"_s, u"200003"_s}},
             true}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(ComparacaoIBSCBSTest, MissingFieldsRaise) {
    const RowSet completa = linha(TabelaTributos::Nomes(), {{u"ibs_cbs_sincronizado"_s, u"1"_s}});
    const RowSet semFlag = linha(TabelaTributos::Campos(), {});
    const RowSet semNfce =
        linha(TabelaTributos::Campos().mid(0, 12), {{u"ibs_cbs_sincronizado"_s, u"1"_s}});
    EXPECT_THROW(ConfiguracaoIBSCBSDiferente(RowRef(completa, 0), RowRef(semFlag, 0)),
                 ErroAplicacao);
    EXPECT_THROW(ConfiguracaoIBSCBSDiferente(RowRef(semNfce, 0), RowRef(completa, 0)),
                 ErroAplicacao);
}

TEST(ComparacaoIBSCBSTest, ResultColumnsCarryTheIbsCbsColumnsTheyHave) {
    // Firebird names the columns in upper case.
    QStringList maiusculas{u"DESCRICAO"_s};
    for (const QString& c : TabelaTributos::Campos())
        maiusculas << c.toUpper();
    const RowSet erp = linha(maiusculas, {});
    EXPECT_EQ(ConfigurarCamposIBSCBS(erp), TabelaTributos::Campos());
    const RowSet nuvem = linha(TabelaTributos::Nomes(), {});
    EXPECT_EQ(ConfigurarCamposIBSCBS(nuvem), TabelaTributos::Nomes());
}

} // namespace
