// The download of the reseller's cloud rows.
#include "BaixarTributos.h"

#include "ApoioTributosTeste.h"
#include "ErroAplicacao.h"
#include "ModeloTributos.h"

using namespace Qt::StringLiterals;
using ApoioTributos::SaidaGravada;

namespace {

class BaixarTributosTest : public ApoioTributos::TributosTest {
protected:
    SaidaGravada m_saida;
};

TEST_F(BaixarTributosTest, LinhasDestaRevendaERegimeEmOrdemDeCodigoDeBarrasComAsColunasIbsCbs) {
    acrescentarNuvem(u"7890000000022"_s, u"FEIJAO"_s,
                     {{u"ibs_cbs_sincronizado"_s, 1}, {u"diferimento_cbs_nfe"_s, 7.6}});
    acrescentarNuvem(u"7890000000011"_s, u"ARROZ"_s);
    acrescentarNuvem(u"7890000000033"_s, u"OUTRA REVENDA"_s,
                     {{u"cnpjrevenda"_s, u"99999999000199"_s}});
    acrescentarNuvem(u"7890000000044"_s, u"OUTRO REGIME"_s, {{u"simples"_s, u"N"_s}});
    bool verificado = true;
    BaixarTributos(dados(), verificado, m_saida);

    EXPECT_EQ(m_saida.chamadas(),
              (QStringList{u"baixados: 2"_s, u"mTributos: 2 produto(s) baixado(s) "_s}));
    ModeloTributos modelo;
    modelo.definirTributos(m_saida.baixados());
    ASSERT_EQ(modelo.rowCount(), 2);
    ASSERT_EQ(modelo.columnCount(), 19 + 17);
    EXPECT_EQ(m_saida.baixados().campos().mid(19), TabelaTributos::Nomes());
    const auto valor = [&](int linha, const QString& campo) {
        return modelo.data(modelo.index(linha, modelo.coluna(campo)));
    };
    EXPECT_EQ(valor(0, u"descricao"_s), u"ARROZ"_s);
    EXPECT_EQ(valor(1, u"descricao"_s), u"FEIJAO"_s);
    EXPECT_EQ(valor(1, u"perccofins"_s), u"7,6"_s);
    EXPECT_EQ(valor(1, u"simples"_s), u"S"_s);
    EXPECT_EQ(valor(1, u"ibs_cbs_sincronizado"_s), u"1"_s);
    EXPECT_EQ(valor(0, u"ibs_cbs_sincronizado"_s), u"0"_s);
    EXPECT_EQ(valor(1, u"diferimento_cbs_nfe"_s), u"7,6"_s);
    EXPECT_FALSE(valor(0, u"diferimento_cbs_nfe"_s).isValid()); // NULL
    EXPECT_TRUE(valor(0, u"id"_s).toInt() > 0);
}

TEST_F(BaixarTributosTest, NenhumaLinha) {
    bool verificado = false;
    BaixarTributos(dados(), verificado, m_saida);
    EXPECT_TRUE(verificado);
    EXPECT_EQ(m_saida.chamadas(),
              (QStringList{u"baixados: 0"_s, u"mTributos: 0 produto(s) baixado(s) "_s}));
}

TEST_F(BaixarTributosTest, FalhaNaoMostraNada) {
    DadosTarefa errado = dados();
    errado.nuvem.senha = u"senha errada"_s;
    bool verificado = false;
    EXPECT_THROW(BaixarTributos(errado, verificado, m_saida), ErroAplicacao);
    EXPECT_TRUE(m_saida.chamadas().isEmpty());
    EXPECT_FALSE(verificado);
}

} // namespace
