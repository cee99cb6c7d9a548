// The tax jobs on a cloud server that stops answering or goes away: the running job ends at the
// first statement that meets it, with a message that says so, instead of waiting for ever or
// failing every product one by one. Real MariaDB, reached through a proxy that stalls or
// drops the link, or kept busy by a table lock; the connection's wait limit is a few seconds
// (long enough for a busy test server's ordinary answers).
#include "ApoioTributosTeste.h"
#include "BaixarTributos.h"
#include "ErroConexao.h"
#include "InserirTributos.h"
#include "ProdutosErp.h"
#include "ProxyTcp.h"
#include "Sincronizar.h"

#include <functional>

using namespace Qt::StringLiterals;
using ApoioTributos::SaidaGravada;

namespace {

class ConexaoNuvemTest : public ApoioTributos::TributosTest {
protected:
    DadosTarefa dadosCurtos(int porta) const {
        DadosTarefa d = dados();
        d.nuvem.porta = porta;
        d.nuvem.limiteEspera = 3;
        return d;
    }
    int linhasNuvem() {
        return linha(bancoNuvem(), u"select count(*) n from tributos"_s).section(u'=', 1).toInt();
    }

    SaidaGravada m_saida;
};

struct Falha {
    const char* nome;
    std::function<void(ApoioTeste::ProxyTcp&)> provocar;
};

void PrintTo(const Falha& falha, std::ostream* os) {
    *os << falha.nome;
}

class EnvioSemServidorTest : public ConexaoNuvemTest,
                             public ::testing::WithParamInterface<Falha> {};

// The server stalls, or goes away, once the first statement of 500 products has landed.
TEST_P(EnvioSemServidorTest, EncerraOEnvioGuardandoOQueChegou) {
    ApoioTeste::inserirProdutos(bancoErp(), 1, 1200, [](int n) { return u"P%1"_s.arg(n); });
    ApoioTeste::ProxyTcp proxy(ApoioTeste::BancoNuvem::porta());
    int perguntas = 0;
    const PedidoParada antesDeCadaLote = [&] {
        if (++perguntas == 2) GetParam().provocar(proxy);
        return false;
    };
    bool verificado = true;
    try {
        InserirTributos(dadosCurtos(proxy.porta()), verificado, m_saida, antesDeCadaLote);
        FAIL() << "o envio terminou sem erro";
    } catch (const ErroConexao& e) {
        EXPECT_TRUE(e.mensagem().startsWith(u"Envio interrompido: A conexão com o servidor MySQL "
                                            u"caiu ou ele deixou de responder (erro 20"_s))
            << e.mensagem();
        EXPECT_TRUE(e.mensagem().endsWith(u"Os 500 produto(s) gravado(s) antes da falha "
                                          u"continuam na nuvem."_s))
            << e.mensagem();
    }
    EXPECT_EQ(perguntas, 2);
    EXPECT_EQ(linhasNuvem(), 500);
    const QStringList memo = m_saida.memo(Memo::mTributos);
    EXPECT_EQ(memo.size(), 1000);
    EXPECT_TRUE(memo.filter(u"Erro no produto"_s).isEmpty());
    EXPECT_TRUE(memo.filter(u"Processo finalizado"_s).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Falhas, EnvioSemServidorTest,
    ::testing::Values(Falha{"ServidorTravado", [](ApoioTeste::ProxyTcp& p) { p.travar(); }},
                      Falha{"ServidorDerrubado", [](ApoioTeste::ProxyTcp& p) { p.derrubar(); }}),
    [](const ::testing::TestParamInfo<Falha>& caso) { return std::string(caso.param.nome); });

// While another session holds the table locked the server gives the job's read no answer:
// the download and the apply's read of the cloud rows end with the link's error.
TEST_F(ConexaoNuvemTest, BaixaEAplicacaoTerminamQuandoOServidorNaoResponde) {
    acrescentarNuvem(u"7890000000011"_s, u"ARROZ"_s);
    acrescentarProduto(1, u"ARROZ"_s, u"7890000000011"_s);
    const DadosTarefa d = dadosCurtos(ApoioTeste::BancoNuvem::porta());
    const std::function<void()> tarefas[] = {
        [&] {
            bool verificado = true;
            BaixarTributos(d, verificado, m_saida);
        },
        [&] {
            bool verificado = true;
            Sincronizar(0, d, verificado, m_saida);
        },
    };
    executarNuvem(u"lock tables tributos write"_s);
    for (const auto& tarefa : tarefas) {
        try {
            tarefa();
            ADD_FAILURE() << "a tarefa terminou sem erro";
        } catch (const ErroConexao& e) {
            EXPECT_TRUE(e.mensagem().startsWith(u"A conexão com o servidor MySQL caiu ou ele "
                                                u"deixou de responder (erro 2013: "_s))
                << e.mensagem();
        }
    }
    executarNuvem(u"unlock tables"_s);
    // Nothing downloaded, nothing applied.
    EXPECT_EQ(m_saida.chamadas(), QStringList{u"limpar mTributos"_s});
}

} // namespace
