// What every tax job shares: its worker thread, its stop request, the queued hand-over of its
// calls to the main thread, its refusal to run without the reseller's key.
#include "TarefaTributos.h"

#include "AppError.h"
#include "BaixarTributos.h"
#include "InserirTributos.h"
#include "Sincronizar.h"
#include "TaxsyncTestSupport.h"

#include <QEventLoop>
#include <QTimer>

using namespace Qt::StringLiterals;
using TaxsyncTest::SaidaGravada;

namespace {

class TarefaTributosTest : public TaxsyncTest::TributosTest {
protected:
    SaidaGravada saida;
};

// Runs the thread until its end notification reaches the main thread; the end is recorded
// in `saida` after every call the job queued.
void executar(TarefaTributos& tarefa, SaidaGravada& saida) {
    QEventLoop loop;
    QObject::connect(&tarefa, &QThread::finished, &loop, [&] {
        saida.lbstatus(u"<fim>"_s);
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    tarefa.start();
    loop.exec();
    tarefa.wait();
}

TEST_F(TarefaTributosTest, JobCallsReachTheMainThreadInOrderBeforeTheEnd) {
    addNuvem(u"7890000000011"_s, u"ARROZ"_s);
    QObject janela;
    SaidaEnfileirada enfileirada(&janela, saida);
    bool verificado = false;
    std::unique_ptr<TarefaTributos> tarefa(
        TarefaTributos::download(dados(), verificado, enfileirada));
    executar(*tarefa, saida);

    EXPECT_FALSE(tarefa->terminouComErro());
    EXPECT_EQ(saida.chamadas(),
              (QStringList{u"baixados: 1"_s, u"mTributos: 1 produto(s) baixado(s) "_s,
                           u"lbstatus: <fim>"_s}));
    for (QThread* thread : saida.threads())
        EXPECT_EQ(thread, QThread::currentThread());
    EXPECT_EQ(saida.baixados().quantidade(), 1);
}

TEST_F(TarefaTributosTest, JobErrorIsKeptForTheEndHandler) {
    DadosTarefa errado = dados();
    errado.nuvem.senha = u"senha errada"_s;
    QObject janela;
    SaidaEnfileirada enfileirada(&janela, saida);
    bool verificado = false;
    std::unique_ptr<TarefaTributos> tarefa(
        TarefaTributos::sincronizacao(1, errado, verificado, enfileirada));
    executar(*tarefa, saida);

    EXPECT_TRUE(tarefa->terminouComErro());
    EXPECT_TRUE(tarefa->erro().startsWith(u"Não foi possível conectar ao servidor MySQL"_s))
        << tarefa->erro().toStdString();
    EXPECT_EQ(saida.chamadas(), QStringList{u"lbstatus: <fim>"_s});
}

// Asks its thread to stop when the first product line arrives, as "Pausar" does.
class SaidaQuePara : public SaidaGravada {
public:
    TarefaTributos* tarefa = nullptr;

protected:
    void gravar(const QString& chamada) override {
        SaidaGravada::gravar(chamada);
        if (chamada.startsWith(u"mTributos: Localizando"_s)) tarefa->requestInterruption();
    }
};

TEST_F(TarefaTributosTest, InterruptionStopsTheApplyBeforeItsNextProduct) {
    for (int id = 1; id <= 3; ++id) {
        const QString barra = u"789000000000%1"_s.arg(id);
        addProduto(id, u"P%1"_s.arg(id), barra);
        addNuvem(barra, u"P"_s, {{u"cstnfe"_s, u"060"_s}});
    }
    SaidaQuePara direta;
    bool verificado = false;
    std::unique_ptr<TarefaTributos> tarefa(
        TarefaTributos::sincronizacao(0, dados(), verificado, direta));
    direta.tarefa = tarefa.get();
    executar(*tarefa, direta);

    EXPECT_FALSE(tarefa->terminouComErro());
    EXPECT_EQ(direta.memo(Memo::mTributos).size(), 2); // one product, no summary
    EXPECT_EQ(direta.com(u"lbstatus: "_s), (QStringList{u"Registro: 1 de 3."_s, u"<fim>"_s}));
}

TEST_F(TarefaTributosTest, EveryJobRefusesToRunWithoutTheResellerKey) {
    addProduto(1, u"ARROZ"_s, u"7890000000011"_s);
    addNuvem(u"7890000000011"_s, u"ARROZ"_s, {{u"cnpjrevenda"_s, u""_s}});
    const std::function<void(const DadosTarefa&)> tarefas[] = {
        [&](const DadosTarefa& d) {
            bool verificado = false;
            Sincronizar(0, d, verificado, saida);
        },
        [&](const DadosTarefa& d) {
            bool verificado = false;
            InserirTributos(d, verificado, saida);
        },
        [&](const DadosTarefa& d) {
            bool verificado = false;
            BaixarTributos(d, verificado, saida);
        }};
    for (const auto& tarefa : tarefas) {
        DadosTarefa semCnpj = dados();
        semCnpj.cnpjRevenda = u"  "_s;
        EXPECT_THROW(tarefa(semCnpj), AppError);
        DadosTarefa semRegime = dados();
        semRegime.simples.clear();
        EXPECT_THROW(tarefa(semRegime), AppError);
    }
    EXPECT_TRUE(saida.chamadas().isEmpty());
    EXPECT_EQ(linha(cloudDb(), u"select count(*) n from tributos"_s), u"n=1"_s);
}

TEST_F(TarefaTributosTest, ConnectionCheckBeforeTheManualApply) {
    EXPECT_TRUE(TestarConexaoNuvem(dados().nuvem));
    ConexaoNuvem errada = dados().nuvem;
    errada.senha = u"senha errada"_s;
    EXPECT_FALSE(TestarConexaoNuvem(errada));
}

} // namespace
