// The parameter setters, where a blank value always becomes SQL NULL, and the shop's number
// and moment texts.
#include "ParametrosTributos.h"

#include "ErroAplicacao.h"
#include "FormatosLoja.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct CasoParametro {
    const char* nome;
    std::function<void(QVariantMap&)> definir;
    QVariant esperado; // QVariant(): SQL NULL
};

void PrintTo(const CasoParametro& caso, std::ostream* os) {
    *os << caso.nome;
}

class DefinicaoParametroTest : public ::testing::TestWithParam<CasoParametro> {};

TEST_P(DefinicaoParametroTest, DefineOValorOuNulo) {
    const CasoParametro& caso = GetParam();
    // A value left from an earlier product must never survive a blank input.
    QVariantMap q{{u"p"_s, u"anterior"_s}};
    caso.definir(q);
    ASSERT_TRUE(q.contains(u"p"_s));
    const QVariant valor = q.value(u"p"_s);
    if (!caso.esperado.isValid()) {
        EXPECT_FALSE(valor.isValid()) << valor.toString().toStdString();
        return;
    }
    EXPECT_EQ(valor.metaType(), caso.esperado.metaType());
    EXPECT_EQ(valor, caso.esperado);
}

const QString p = u"p"_s;

INSTANTIATE_TEST_SUITE_P(
    Definicoes, DefinicaoParametroTest,
    ::testing::Values(
        CasoParametro{"StrTiraBrancos", [](QVariantMap& q) { ParamStrOuNull(q, p, u" 0102 "_s); },
                      u"0102"_s},
        CasoParametro{
            "StrSoBrancosEhNulo", [](QVariantMap& q) { ParamStrOuNull(q, p, u"   "_s); }, {}},
        CasoParametro{"StrVazioEhNulo", [](QVariantMap& q) { ParamStrOuNull(q, p, {}); }, {}},
        CasoParametro{"FloatVirgulaDecimal",
                      [](QVariantMap& q) { ParamFloatOuNull(q, p, u"7,6"_s); }, 7.6},
        CasoParametro{"FloatAparado", [](QVariantMap& q) { ParamFloatOuNull(q, p, u" 1,65 "_s); },
                      1.65},
        CasoParametro{"FloatInteiro", [](QVariantMap& q) { ParamFloatOuNull(q, p, u"0"_s); }, 0.0},
        CasoParametro{"FloatNegativo", [](QVariantMap& q) { ParamFloatOuNull(q, p, u"-0,5"_s); },
                      -0.5},
        CasoParametro{"FloatExpoente", [](QVariantMap& q) { ParamFloatOuNull(q, p, u"1,5E2"_s); },
                      150.0},
        CasoParametro{"FloatVazioEhNulo", [](QVariantMap& q) { ParamFloatOuNull(q, p, {}); }, {}},
        CasoParametro{
            "FloatBrancosEhNulo", [](QVariantMap& q) { ParamFloatOuNull(q, p, u"  "_s); }, {}},
        CasoParametro{"CampoNumeroZeroContinuaNumero",
                      [](QVariantMap& q) { ParamCampoOuNull(q, p, 0.0); }, 0.0},
        CasoParametro{"CampoInteiroContinuaInteiro",
                      [](QVariantMap& q) { ParamCampoOuNull(q, p, qlonglong(1)); }, qlonglong(1)},
        CasoParametro{"CampoTextoMantemSeusBrancos",
                      [](QVariantMap& q) { ParamCampoOuNull(q, p, u" A "_s); }, u" A "_s},
        CasoParametro{"CampoTextoEmBrancoEhNulo",
                      [](QVariantMap& q) { ParamCampoOuNull(q, p, u"   "_s); },
                      {}},
        CasoParametro{
            "CampoNuloEhNulo", [](QVariantMap& q) { ParamCampoOuNull(q, p, QVariant()); }, {}}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(ParamFloatOuNullTest, TextosQueNaoSaoNumeroComVirgulaDecimalLevantamErroEmPortugues) {
    for (const QString& texto :
         {u"7.6"_s, u"abc"_s, u"1.234,5"_s, u","_s, u"7,6%"_s, u"inf"_s, u"nan"_s, u"1,5E999"_s}) {
        QVariantMap q;
        try {
            ParamFloatOuNull(q, u"pis"_s, texto);
            ADD_FAILURE() << "aceitou " << texto.toStdString();
        } catch (const ErroAplicacao& e) {
            EXPECT_TRUE(e.mensagem().contains(u"\"%1\" de pis"_s.arg(texto))) << e.what();
            EXPECT_TRUE(e.mensagem().contains(u"vírgula"_s)) << e.what();
        }
        EXPECT_FALSE(q.contains(u"pis"_s));
    }
}

TEST(FormatosLojaTest, PercentualTemNoMaximoDuasCasasESemZeroAEsquerda) {
    const struct {
        double valor;
        const char* texto;
    } casos[] = {{100.0 * 1 / 3, "33,33%"},
                 {100.0 * 2 / 3, "66,67%"},
                 {100.0, "100%"},
                 {100.0 / 400, ",25%"},
                 {50.0, "50%"},
                 {12.5, "12,5%"},
                 {100.0 / 100000, "%"}};
    for (const auto& caso : casos)
        EXPECT_EQ(FormatosLoja::percentual(caso.valor), QString::fromUtf8(caso.texto))
            << caso.valor;
}

TEST(FormatosLojaTest, MomentoEhEscritoAModaBrasileira) {
    EXPECT_EQ(FormatosLoja::dataHora(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 4))),
              u"07/03/2025 - 09:05:04"_s);
}

} // namespace
