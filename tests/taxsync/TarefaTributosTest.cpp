// What every tax job shares: its worker, its stop request, the queued hand-over of its calls
// to the main thread, what it hands back at its end, its refusal to run without the reseller's
// key.
#include "TarefaTributos.h"

#include "ApoioTributosTeste.h"
#include "BaixarTributos.h"
#include "ErroAplicacao.h"
#include "InserirTributos.h"
#include "Sincronizar.h"
#include "Trabalho.h"

#include <QEventLoop>
#include <QTimer>

using namespace Qt::StringLiterals;
using ApoioTributos::SaidaGravada;

namespace {

class TarefaTributosTest : public ApoioTributos::TributosTest {
protected:
    SaidaGravada m_saida;
};

// Turns the event loop until the job's end handler has run; the end is recorded in `fim`
// after every call the job queued.
ResultadoTarefa
executar(Trabalho& trabalho,
         const std::function<void(Trabalho&, std::function<void(const ResultadoTarefa&)>)>& iniciar,
         SaidaTributos& fim) {
    QEventLoop laco;
    ResultadoTarefa resultado;
    iniciar(trabalho, [&](const ResultadoTarefa& r) {
        resultado = r;
        fim.lbstatus(u"<fim>"_s);
        laco.quit();
    });
    QTimer::singleShot(60000, &laco, &QEventLoop::quit);
    laco.exec();
    return resultado;
}

// Starts `tarefa` as the window does: its calls queued to `saida` on this thread.
ResultadoTarefa executar(const TarefaTributos& tarefa, SaidaGravada& saida) {
    QObject janela;
    auto* trabalho = new Trabalho(&janela);
    return executar(
        *trabalho,
        [&](Trabalho& t, auto aoTerminar) { tarefa.iniciar(t, saida, false, aoTerminar); }, saida);
}

TEST_F(TarefaTributosTest, ChamadasDaTarefaChegamAThreadPrincipalEmOrdemAntesDoFim) {
    acrescentarNuvem(u"7890000000011"_s, u"ARROZ"_s);
    const ResultadoTarefa resultado = executar(TarefaTributos::baixa(dados()), m_saida);

    EXPECT_FALSE(resultado.terminouComErro);
    EXPECT_TRUE(resultado.schemaIBSCBSVerificado) << "what the job learned comes back";
    EXPECT_EQ(m_saida.chamadas(),
              (QStringList{u"baixados: 1"_s, u"mTributos: 1 produto(s) baixado(s) "_s,
                           u"lbstatus: <fim>"_s}));
    for (QThread* thread : m_saida.threads())
        EXPECT_EQ(thread, QThread::currentThread());
    EXPECT_EQ(m_saida.baixados().quantidade(), 1);
}

TEST_F(TarefaTributosTest, ErroDaTarefaFicaParaOTratadorDoFim) {
    DadosTarefa errado = dados();
    errado.nuvem.senha = u"senha errada"_s;
    const ResultadoTarefa resultado = executar(TarefaTributos::sincronizacao(1, errado), m_saida);

    EXPECT_TRUE(resultado.terminouComErro);
    EXPECT_FALSE(resultado.schemaIBSCBSVerificado);
    EXPECT_TRUE(resultado.erro.startsWith(u"Não foi possível conectar ao servidor MySQL"_s))
        << resultado.erro.toStdString();
    EXPECT_EQ(m_saida.chamadas(), QStringList{u"lbstatus: <fim>"_s});
}

// Asks the job to stop when the first product line comes, as "Pausar" does; the line comes on
// the job's own thread, so the stop reaches it before its next product.
class SaidaQuePara : public SaidaGravada {
public:
    Trabalho* m_trabalho = nullptr;

protected:
    void gravar(const QString& chamada) override {
        SaidaGravada::gravar(chamada);
        if (chamada.startsWith(u"mTributos: Localizando"_s)) m_trabalho->pedirParada();
    }
};

TEST_F(TarefaTributosTest, InterrupcaoParaAAplicacaoAntesDoProximoProduto) {
    // Nothing to write, so each product's lines go out as soon as it is done (a written
    // product's wait for its transaction's commit).
    for (int id = 1; id <= 3; ++id) {
        const QString barra = u"789000000000%1"_s.arg(id);
        acrescentarProduto(id, u"P%1"_s.arg(id), barra);
        acrescentarNuvem(barra, u"P"_s);
    }
    SaidaQuePara direta;
    QObject janela;
    auto* trabalho = new Trabalho(&janela);
    direta.m_trabalho = trabalho;
    const TarefaTributos tarefa = TarefaTributos::sincronizacao(0, dados());
    const ResultadoTarefa resultado = executar(
        *trabalho,
        [&](Trabalho& t, auto aoTerminar) {
            t.iniciar(
                [&](const Trabalho::Execucao& execucao) {
                    return tarefa.executar(
                        direta, [&execucao] { return execucao.paradaPedida(); }, false);
                },
                aoTerminar);
        },
        direta);

    EXPECT_FALSE(resultado.terminouComErro);
    EXPECT_EQ(direta.memo(Memo::mTributos).size(), 2); // one product, no summary
    EXPECT_EQ(direta.com(u"lbstatus: "_s), (QStringList{u"Registro: 1 de 3."_s, u"<fim>"_s}));
}

TEST_F(TarefaTributosTest, TodaTarefaSeRecusaARodarSemAChaveDaRevenda) {
    acrescentarProduto(1, u"ARROZ"_s, u"7890000000011"_s);
    acrescentarNuvem(u"7890000000011"_s, u"ARROZ"_s, {{u"cnpjrevenda"_s, u""_s}});
    const std::function<void(const DadosTarefa&)> tarefas[] = {
        [&](const DadosTarefa& d) {
            bool verificado = false;
            Sincronizar(0, d, verificado, m_saida);
        },
        [&](const DadosTarefa& d) {
            bool verificado = false;
            InserirTributos(d, verificado, m_saida);
        },
        [&](const DadosTarefa& d) {
            bool verificado = false;
            BaixarTributos(d, verificado, m_saida);
        }};
    for (const auto& tarefa : tarefas) {
        DadosTarefa semCnpj = dados();
        semCnpj.cnpjRevenda = u"  "_s;
        EXPECT_THROW(tarefa(semCnpj), ErroAplicacao);
        DadosTarefa semRegime = dados();
        semRegime.simples.clear();
        EXPECT_THROW(tarefa(semRegime), ErroAplicacao);
    }
    EXPECT_TRUE(m_saida.chamadas().isEmpty());
    EXPECT_EQ(linha(bancoNuvem(), u"select count(*) n from tributos"_s), u"n=1"_s);
}

TEST_F(TarefaTributosTest, ConferenciaDaConexaoAntesDaAplicacaoManual) {
    EXPECT_TRUE(TestarConexaoNuvem(dados().nuvem));
    ConexaoNuvem errada = dados().nuvem;
    errada.senha = u"senha errada"_s;
    EXPECT_FALSE(TestarConexaoNuvem(errada));
}

} // namespace
