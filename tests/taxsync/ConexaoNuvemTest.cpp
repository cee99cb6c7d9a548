// The tax jobs on a cloud server that stops answering or goes away: the running job ends at the
// first statement that meets it, be it while preparing or running it, with a message that says
// so, instead of waiting for ever or failing every product one by one. Real MariaDB, reached
// through a proxy that stalls or drops the link, or kept busy by a table lock; the connection's
// wait limit is a few seconds (long enough for a busy test server's ordinary answers).
#include "ApoioTributosTeste.h"
#include "BaixarTributos.h"
#include "ErroConexao.h"
#include "GravarTributo.h"
#include "InserirTributos.h"
#include "ProdutosErp.h"
#include "ProxyTcp.h"
#include "Sincronizar.h"
#include "SqlTributos.h"

#include <functional>

using namespace Qt::StringLiterals;
using ApoioTributos::SaidaGravada;

namespace {

constexpr int kLimiteEspera = 3;

class ConexaoNuvemTest : public ApoioTributos::TributosTest {
protected:
    DadosTarefa dadosCurtos(int porta) const {
        DadosTarefa d = dados();
        d.nuvem.porta = porta;
        d.nuvem.limiteEspera = kLimiteEspera;
        return d;
    }
    // A connection named `nome` to the test's cloud database through `proxy`.
    QSqlDatabase abrirPor(const ApoioTeste::ProxyTcp& proxy, const QString& nome) const {
        return BancoDados::abrirMySql(nome, ApoioTeste::BancoNuvem::servidor(), proxy.porta(),
                                      m_nuvem->nome(), ApoioTeste::BancoNuvem::usuario(),
                                      ApoioTeste::BancoNuvem::senha(), kLimiteEspera);
    }
    // The cloud rows as the download gives them to the editor.
    ConjuntoLinhas baixadas() const {
        return ConjuntoLinhas::consultar(bancoNuvem(), u"select * from tributos"_s, {},
                                         TabelaTributos::separadorDecimal);
    }
    int linhasNuvem() {
        return linha(bancoNuvem(), u"select count(*) n from tributos"_s).section(u'=', 1).toInt();
    }

    SaidaGravada m_saida;
};

// A message that tells of the link, not of the statement.
const QString kMensagemConexao =
    u"A conexão com o servidor MySQL caiu ou ele deixou de responder (erro "_s;

// The message of the ErroConexao that `tarefa` throws; any other end fails the test.
QString erroConexao(const std::function<void()>& tarefa) {
    try {
        tarefa();
    } catch (const ErroConexao& e) {
        return e.mensagem();
    } catch (const ErroAplicacao& e) {
        ADD_FAILURE() << "erro que não é de conexão: " << e.mensagem();
        return {};
    }
    ADD_FAILURE() << "terminou sem erro";
    return {};
}

struct Falha {
    const char* nome;
    std::function<void(ApoioTeste::ProxyTcp&)> provocar;
};

void PrintTo(const Falha& falha, std::ostream* os) {
    *os << falha.nome;
}

const Falha kTravado{"Travado", [](ApoioTeste::ProxyTcp& p) { p.travar(); }};
const Falha kDerrubado{"Derrubado", [](ApoioTeste::ProxyTcp& p) { p.derrubar(); }};

// An upload of 1,200 products goes in statements of 500, 500 and 200 products; the link fails
// just before statement `lote`. The first and the last one need a statement of a new size
// prepared on the server, the second runs the first one's again.
struct FalhaNoEnvio {
    Falha falha;
    int lote;
    const char* quando;
};

void PrintTo(const FalhaNoEnvio& caso, std::ostream* os) {
    *os << caso.falha.nome << caso.quando;
}

class EnvioSemServidorTest : public ConexaoNuvemTest,
                             public ::testing::WithParamInterface<FalhaNoEnvio> {};

// The run ends at the statement that meets the fault, whether it fails to be prepared or to
// run, keeping the statements that landed before it.
TEST_P(EnvioSemServidorTest, EncerraOEnvioGuardandoOQueChegou) {
    const FalhaNoEnvio& caso = GetParam();
    ApoioTeste::inserirProdutos(bancoErp(), 1, 1200, [](int n) { return u"P%1"_s.arg(n); });
    ApoioTeste::ProxyTcp proxy(ApoioTeste::BancoNuvem::porta());
    int perguntas = 0;
    // Asked before each statement. One more question means the run went on past the fault (each
    // product alone, each waiting for the link in turn): that one stops it.
    const PedidoParada antesDeCadaLote = [&] {
        if (++perguntas == caso.lote) caso.falha.provocar(proxy);
        return perguntas > caso.lote;
    };
    const int gravados = (caso.lote - 1) * 500;
    bool verificado = true;
    const QString mensagem = erroConexao(
        [&] { InserirTributos(dadosCurtos(proxy.porta()), verificado, m_saida, antesDeCadaLote); });
    EXPECT_TRUE(mensagem.startsWith(u"Envio interrompido: "_s + kMensagemConexao + u"20"_s))
        << mensagem;
    EXPECT_TRUE(mensagem.endsWith(
        u"Os %1 produto(s) gravado(s) antes da falha continuam na nuvem."_s.arg(gravados)))
        << mensagem;
    EXPECT_EQ(perguntas, caso.lote);
    EXPECT_EQ(linhasNuvem(), gravados);
    const QStringList memo = m_saida.memo(Memo::mTributos);
    EXPECT_EQ(memo.size(), 2 * gravados);
    EXPECT_TRUE(memo.filter(u"Erro no produto"_s).isEmpty());
    EXPECT_TRUE(memo.filter(u"Processo finalizado"_s).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Falhas, EnvioSemServidorTest,
                         ::testing::Values(FalhaNoEnvio{kTravado, 1, "AntesDoPrimeiroLote"},
                                           FalhaNoEnvio{kDerrubado, 1, "AntesDoPrimeiroLote"},
                                           FalhaNoEnvio{kTravado, 2, "AntesDoSegundoLote"},
                                           FalhaNoEnvio{kDerrubado, 2, "AntesDoSegundoLote"},
                                           FalhaNoEnvio{kTravado, 3, "AntesDoUltimoLoteMenor"},
                                           FalhaNoEnvio{kDerrubado, 3, "AntesDoUltimoLoteMenor"}),
                         [](const ::testing::TestParamInfo<FalhaNoEnvio>& caso) {
                             return std::string(caso.param.falha.nome) + caso.param.quando;
                         });

class QuedaTest : public ConexaoNuvemTest, public ::testing::WithParamInterface<Falha> {};

// A statement that cannot even be prepared because the link failed is the link's error, as at
// its execution: for the first statement of every job (the IBS/CBS columns' check), the
// reads of the download and the apply, and the editor's write. The connection is closed.
TEST_P(QuedaTest, InstrucaoQueNaoChegaASerPreparadaEhErroDeConexao) {
    acrescentarNuvem(u"7890000000011"_s, u"ARROZ"_s);
    const ConjuntoLinhas linhas = baixadas();
    const struct {
        const char* nome;
        std::function<void(const QSqlDatabase&)> usar;
    } usos[] = {
        {"colunas IBS/CBS",
         [](const QSqlDatabase& banco) {
             bool verificado = false;
             GarantirSchemaIBSCBSNuvem(banco, verificado);
         }},
        {"leitura",
         [](const QSqlDatabase& banco) {
             ConjuntoLinhas::consultar(banco, SqlTributos::tributosDaRevenda(),
                                       {{u"cnpj"_s, ApoioTributos::kCnpj}, {u"tipo"_s, u"S"_s}},
                                       TabelaTributos::separadorDecimal);
         }},
        {"editor",
         [&](const QSqlDatabase& banco) {
             GravarTributo(banco, RefLinha(linhas, 0), {{u"descricao"_s, u"ARROZ TIPO 1"_s}});
         }},
    };
    for (const auto& uso : usos) {
        SCOPED_TRACE(uso.nome);
        ApoioTeste::ProxyTcp proxy(ApoioTeste::BancoNuvem::porta());
        {
            const QSqlDatabase banco = abrirPor(proxy, u"queda"_s);
            GetParam().provocar(proxy);
            const QString mensagem = erroConexao([&] { uso.usar(banco); });
            EXPECT_TRUE(mensagem.startsWith(kMensagemConexao)) << mensagem;
            EXPECT_FALSE(banco.isOpen());
        }
        BancoDados::fechar(u"queda"_s);
    }
    EXPECT_EQ(linha(bancoNuvem(), u"select descricao from tributos"_s), u"descricao=ARROZ"_s);
}

// The editor's dialog stays open after a failed "Salvar": once the link is back, the next one
// writes the row, on the connection that the failure closed.
TEST_P(QuedaTest, EditorGravaOutraVezQuandoOServidorVolta) {
    acrescentarNuvem(u"7890000000011"_s, u"ARROZ"_s);
    const ConjuntoLinhas linhas = baixadas();
    const QMap<QString, QString> valores{{u"descricao"_s, u"ARROZ TIPO 1"_s}};
    ApoioTeste::ProxyTcp proxy(ApoioTeste::BancoNuvem::porta());
    {
        QSqlDatabase banco = abrirPor(proxy, u"editor"_s);
        GetParam().provocar(proxy);
        const QString mensagem =
            erroConexao([&] { GravarTributo(banco, RefLinha(linhas, 0), valores); });
        EXPECT_TRUE(mensagem.startsWith(kMensagemConexao)) << mensagem;
        // The link is back: the server answers at its own port.
        banco.setPort(ApoioTeste::BancoNuvem::porta());
        const ConjuntoLinhas gravada = GravarTributo(banco, RefLinha(linhas, 0), valores);
        EXPECT_EQ(gravada.texto(0, gravada.exigirColuna(u"descricao"_s)), u"ARROZ TIPO 1"_s);
        // Opened again with the session's set-up: strict, so nothing is ever stored cut.
        EXPECT_TRUE(
            linha(banco, u"select @@session.sql_mode m"_s).contains(u"STRICT_ALL_TABLES"_s));
    }
    BancoDados::fechar(u"editor"_s);
    EXPECT_EQ(linha(bancoNuvem(), u"select descricao from tributos"_s),
              u"descricao=ARROZ TIPO 1"_s);
}

// The robot counts the reseller's rows and reads its ERP products, then reads the cloud rows of
// their barcodes in a statement of its own: a link lost before that one ends the run with the
// link's error, nothing applied.
TEST_P(QuedaTest, RoboTerminaSemAplicarQuandoOServidorCaiAntesDeLerAsLinhasDosSeusProdutos) {
    acrescentarProduto(1, u"ARROZ"_s, u"7890000000011"_s);
    acrescentarNuvem(u"7890000000011"_s, u"ARROZ"_s, {{u"cstnfe"_s, u"060"_s}});
    acrescentarCompra(1, 2, u"S"_s);
    ApoioTeste::ProxyTcp proxy(ApoioTeste::BancoNuvem::porta());
    int perguntas = 0;
    // Asked after the count and after the ERP statement.
    const PedidoParada parar = [&] {
        if (++perguntas == 2) GetParam().provocar(proxy);
        return false;
    };
    bool verificado = true;
    const QString mensagem = erroConexao(
        [&] { Sincronizar(1, dadosCurtos(proxy.porta()), verificado, m_saida, parar); });
    EXPECT_TRUE(mensagem.startsWith(kMensagemConexao)) << mensagem;
    EXPECT_EQ(perguntas, 2);
    EXPECT_EQ(m_saida.chamadas(), QStringList{u"limpar Memo2"_s});
    EXPECT_EQ(linha(bancoErp(), u"select cst from tb_est_produto"_s), u"cst=000"_s);
}

INSTANTIATE_TEST_SUITE_P(Falhas, QuedaTest, ::testing::Values(kTravado, kDerrubado),
                         [](const ::testing::TestParamInfo<Falha>& caso) {
                             return std::string(caso.param.nome);
                         });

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
