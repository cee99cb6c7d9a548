// The download of the reseller's cloud rows, and the worker thread that runs the jobs.
#include "BaixarTributos.h"

#include "AppError.h"
#include "Sincronizar.h"
#include "TarefaTributos.h"
#include "TaxsyncTestSupport.h"
#include "TributosModel.h"

#include <QEventLoop>
#include <QTimer>

using namespace Qt::StringLiterals;
using TaxsyncTest::SaidaGravada;

namespace {

class BaixarTributosTest : public TaxsyncTest::TributosTest {
protected:
    SaidaGravada saida;
};

TEST_F(BaixarTributosTest, RowsOfThisResellerAndRegimeInBarcodeOrderWithTheIbsCbsColumns) {
    addNuvem(u"7890000000022"_s, u"FEIJAO"_s,
             {{u"ibs_cbs_sincronizado"_s, 1}, {u"diferimento_cbs_nfe"_s, 7.6}});
    addNuvem(u"7890000000011"_s, u"ARROZ"_s);
    addNuvem(u"7890000000033"_s, u"OUTRA REVENDA"_s, {{u"cnpjrevenda"_s, u"99999999000199"_s}});
    addNuvem(u"7890000000044"_s, u"OUTRO REGIME"_s, {{u"simples"_s, u"N"_s}});
    bool verificado = true;
    BaixarTributos(dados(), verificado, saida);

    EXPECT_EQ(saida.chamadas(),
              (QStringList{u"baixados: 2"_s, u"mTributos: 2 produto(s) baixado(s) "_s}));
    TributosModel model;
    model.setTributos(saida.baixados());
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 19 + 17);
    EXPECT_EQ(saida.baixados().campos().mid(19), TabelaTributos::Nomes());
    const auto valor = [&](int linha, const QString& campo) {
        return model.data(model.index(linha, model.coluna(campo)));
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

TEST_F(BaixarTributosTest, NoRows) {
    bool verificado = false;
    BaixarTributos(dados(), verificado, saida);
    EXPECT_TRUE(verificado);
    EXPECT_EQ(saida.chamadas(),
              (QStringList{u"baixados: 0"_s, u"mTributos: 0 produto(s) baixado(s) "_s}));
}

TEST_F(BaixarTributosTest, FailureShowsNothing) {
    DadosTarefa errado = dados();
    errado.nuvem.senha = u"senha errada"_s;
    bool verificado = false;
    EXPECT_THROW(BaixarTributos(errado, verificado, saida), AppError);
    EXPECT_TRUE(saida.chamadas().isEmpty());
    EXPECT_FALSE(verificado);
}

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

TEST_F(BaixarTributosTest, JobCallsReachTheMainThreadInOrderBeforeTheEnd) {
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

TEST_F(BaixarTributosTest, JobErrorIsKeptForTheEndHandler) {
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

TEST_F(BaixarTributosTest, InterruptionStopsTheApplyBeforeItsNextProduct) {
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

} // namespace
