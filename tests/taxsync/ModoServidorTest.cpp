// The upload and the editor's write-back on a cloud table in the engines and under the SQL
// modes a reseller's server may have, on real MariaDB: a value the cloud would cut fails its own
// product, or the editor's "Salvar", and nothing is stored cut. Each case sets the test
// server's global SQL mode for the sessions it opens, so the cases take turns (RESOURCE_LOCK).
#include "EdicaoTributosTeste.h"
#include "ErroAplicacao.h"
#include "InserirTributos.h"

#include <optional>

using namespace Qt::StringLiterals;
using ApoioTributos::SaidaGravada;

namespace {

struct Cenario {
    const char* nome;
    QString motor;
    std::optional<QString> modoServidor; // none: the server's default (STRICT_TRANS_TABLES ...)
};

void PrintTo(const Cenario& cenario, std::ostream* os) {
    *os << cenario.nome;
}

class ModoServidorTest : public ApoioTributos::EdicaoTributosTest,
                         public ::testing::WithParamInterface<Cenario> {
protected:
    void SetUp() override {
        EdicaoTributosTest::SetUp();
        if (IsSkipped()) return;
        if (!ApoioTeste::ModoSqlServidor::configurado())
            GTEST_SKIP() << "Sem o socket do servidor MariaDB de teste.";
        executarNuvem(u"alter table tributos modify descricao varchar(10), engine = "_s +
                      GetParam().motor);
        if (GetParam().modoServidor) m_modo.emplace(*GetParam().modoServidor);
    }
    void TearDown() override {
        m_modo.reset();
        EdicaoTributosTest::TearDown();
    }

    QString nuvem(const QString& codbarra, const QString& colunas) const {
        return linha(bancoNuvem(),
                     u"select %1 from tributos where codbarra = '%2'"_s.arg(colunas, codbarra));
    }

    std::optional<ApoioTeste::ModoSqlServidor> m_modo;
};

// The bad value comes in the second row of the statement: on MyISAM under the server's default
// mode, or on any engine under an empty one, the server would only warn and store it cut. A
// text longer than its column by trailing blanks alone loses them and goes.
TEST_P(ModoServidorTest, EnvioRecusaOValorLongoDemaisSoParaSeuProduto) {
    acrescentarNuvem(u"7890000000022"_s, u"ANTIGA"_s);
    acrescentarProduto(1, u"CURTA"_s, u"7890000000011"_s);
    acrescentarProduto(2, u"DESCRICAO LONGA DEMAIS"_s, u"7890000000022"_s);
    acrescentarProduto(3, u"0123456789   "_s, u"7890000000033"_s);
    acrescentarProduto(4, u"OUTRA"_s, u"7890000000044"_s);
    SaidaGravada saida;
    bool verificado = true;

    InserirTributos(dados(), verificado, saida);

    EXPECT_EQ(nuvem(u"7890000000011"_s, u"descricao, cest, ibs_cbs_sincronizado"_s),
              u"descricao=CURTA|cest=|ibs_cbs_sincronizado=1"_s);
    EXPECT_EQ(nuvem(u"7890000000022"_s, u"descricao, ibs_cbs_sincronizado"_s),
              u"descricao=ANTIGA|ibs_cbs_sincronizado=0"_s);
    EXPECT_EQ(nuvem(u"7890000000033"_s, u"descricao"_s), u"descricao=0123456789"_s);
    EXPECT_EQ(nuvem(u"7890000000044"_s, u"descricao, cest"_s), u"descricao=OUTRA|cest="_s);
    const QStringList memo = saida.memo(Memo::mTributos);
    const QStringList erros = memo.filter(u"Erro no produto "_s);
    ASSERT_EQ(erros.size(), 1) << memo.join(u'\n');
    EXPECT_TRUE(erros[0].startsWith(u"Erro no produto DESCRICAO LONGA DEMAIS: "_s)) << erros[0];
    EXPECT_TRUE(erros[0].contains(u"Data too long for column 'descricao' at row 1"_s)) << erros[0];
    EXPECT_EQ(memo.mid(memo.size() - 2), (QStringList{u"3 produto(s) enviado(s)/atualizado(s)"_s,
                                                      u"1 produto(s) com erro, não enviado(s)"_s}));
}

// The editor's session lives long; when the server ends it (an idle limit), the client opens a
// new one at the next statement, under the server's mode: "Salvar" still refuses the value.
TEST_P(ModoServidorTest, SalvarRecusaOValorLongoDemaisTambemDepoisDeReconectar) {
    acrescentarNuvem(u"7890000000011"_s, u"ARROZ"_s, {{u"cest"_s, u"1234567"_s}});
    baixar();
    const int arroz = linhaDe(u"7890000000011"_s);
    const QString id = linhaModelo(arroz).texto(u"id"_s);
    const QString antes = linhaNuvem(id);
    struct Fechamento {
        ~Fechamento() { BancoDados::fechar(u"editor"_s); }
    } fechamento;
    const QSqlDatabase editor = m_nuvem->abrir(u"editor"_s);
    const auto gravar = [&](const QMap<QString, QString>& mudancas) {
        gravarLinha(editor, arroz, mudancas);
    };

    for (const bool reconectada : {false, true}) {
        SCOPED_TRACE(reconectada ? "sessão nova" : "sessão da abertura");
        if (reconectada) m_nuvem->derrubarSessao(ApoioTeste::BancoNuvem::sessao(editor));
        try {
            gravar({{u"descricao"_s, u"DESCRICAO LONGA DEMAIS"_s}});
            ADD_FAILURE() << "gravou o valor longo demais";
        } catch (const ErroAplicacao& e) {
            EXPECT_TRUE(e.mensagem().startsWith(u"Não foi possível gravar o produto na nuvem: "_s))
                << e.mensagem();
            EXPECT_TRUE(e.mensagem().contains(u"Data too long for column 'descricao'"_s))
                << e.mensagem();
        }
        EXPECT_EQ(linhaNuvem(id), antes);
    }
    // What fits is written; a cleared text stays an empty text.
    gravar({{u"descricao"_s, u"ARROZ 5KG"_s}, {u"cest"_s, u""_s}});
    EXPECT_EQ(valorNuvem(id, u"descricao"_s), u"ARROZ 5KG"_s);
    EXPECT_EQ(valorNuvem(id, u"cest"_s), u""_s);
}

INSTANTIATE_TEST_SUITE_P(
    Cenarios, ModoServidorTest,
    ::testing::Values(Cenario{"InnoDBModoPadrao", u"InnoDB"_s, std::nullopt},
                      Cenario{"MyISAMModoPadrao", u"MyISAM"_s, std::nullopt},
                      Cenario{"InnoDBModoVazio", u"InnoDB"_s, u""_s},
                      Cenario{"MyISAMModoVazio", u"MyISAM"_s, u""_s},
                      Cenario{"MyISAMTextoVazioNulo", u"MyISAM"_s, u"EMPTY_STRING_IS_NULL"_s}),
    [](const ::testing::TestParamInfo<Cenario>& caso) { return std::string(caso.param.nome); });

} // namespace
