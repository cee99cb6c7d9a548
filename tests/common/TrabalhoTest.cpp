// The worker helper: its calls reach the owner's thread in order, queued or waited for, its
// end comes last, it stops on request, it can be waited for, and it lets go of everything
// once its owner is gone.
#include "Trabalho.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <semaphore>

using namespace Qt::StringLiterals;

namespace {

// Turns the owner's event loop until `pronto` holds; the bound only turns a fault into a
// failure instead of a hang.
bool girarAte(const std::function<bool()>& pronto) {
    QEventLoop laco;
    QTimer verificar;
    QObject::connect(&verificar, &QTimer::timeout, &laco, [&] {
        if (pronto()) laco.quit();
    });
    QTimer::singleShot(30000, &laco, &QEventLoop::quit);
    verificar.start(5);
    if (!pronto()) laco.exec();
    return pronto();
}

// Waits on the body's thread until the job is asked to stop.
void esperarParada(const Trabalho::Execucao& execucao) {
    std::mutex trava;
    std::condition_variable_any nunca;
    std::unique_lock bloqueio(trava);
    nunca.wait(bloqueio, execucao.parada(), [] { return false; });
}

TEST(TrabalhoTest, ChamadasChegamEmOrdemNaThreadDoDonoEOFimVemPorUltimo) {
    QObject contexto;
    QStringList registro; // written on this thread only
    bool foraDaThreadDoDono = false;
    int resposta = 0;
    const auto anotar = [&](const QString& texto) {
        registro << texto;
        if (QThread::currentThread() != contexto.thread()) foraDaThreadDoDono = true;
    };

    QPointer<Trabalho> trabalho = new Trabalho(&contexto);
    trabalho->liberarAoTerminar();
    trabalho->iniciar(
        [&](const Trabalho::Execucao& execucao) {
            execucao.enviar([&] { anotar(u"a"_s); });
            // The body goes on only once the call has run: it reads what the call wrote.
            const bool esperou = execucao.enviarEsperando([&] {
                anotar(u"b"_s);
                resposta = 42;
            });
            execucao.enviar([&] { anotar(u"c"_s); });
            return esperou ? resposta : -1;
        },
        [&](int resultado) { anotar(u"fim:%1"_s.arg(resultado)); });

    ASSERT_TRUE(girarAte([&] { return trabalho.isNull(); })) << "freed after its end";
    EXPECT_EQ(registro, (QStringList{u"a"_s, u"b"_s, u"c"_s, u"fim:42"_s}));
    EXPECT_FALSE(foraDaThreadDoDono);
}

TEST(TrabalhoTest, PedidoDeParadaChegaAoCorpoEEsperarAguardaSeuFim) {
    QObject contexto;
    std::optional<bool> resultado;
    auto* trabalho = new Trabalho(&contexto);
    EXPECT_FALSE(trabalho->emExecucao());
    trabalho->iniciar(
        [](const Trabalho::Execucao& execucao) {
            esperarParada(execucao);
            return execucao.paradaPedida();
        },
        [&](bool parou) { resultado = parou; });
    EXPECT_TRUE(trabalho->emExecucao());

    trabalho->pedirParada();
    trabalho->esperar();
    EXPECT_FALSE(trabalho->emExecucao());
    EXPECT_FALSE(resultado.has_value()) << "the end comes through the event loop";
    ASSERT_TRUE(girarAte([&] { return resultado.has_value(); }));
    EXPECT_TRUE(*resultado);
}

// A body waiting for a call on the owner's thread is let go when the owner cannot answer:
// the job is asked to stop, or the owner itself waits for the job. The call then never runs.
TEST(TrabalhoTest, ChamadaEsperadaELiberadaPorParadaOuEspera) {
    for (const bool porEspera : {false, true}) {
        SCOPED_TRACE(porEspera ? "esperar" : "pedirParada");
        QObject contexto;
        std::binary_semaphore chegou(0);
        bool chamadaRodou = false;
        std::optional<bool> respondida;
        auto* trabalho = new Trabalho(&contexto);
        trabalho->iniciar(
            [&](const Trabalho::Execucao& execucao) {
                chegou.release();
                return execucao.enviarEsperando([&] { chamadaRodou = true; });
            },
            [&](bool r) { respondida = r; });
        chegou.acquire();
        if (porEspera)
            trabalho->esperar();
        else
            trabalho->pedirParada();
        ASSERT_TRUE(girarAte([&] { return respondida.has_value(); }));
        EXPECT_FALSE(*respondida);
        QCoreApplication::processEvents();
        EXPECT_FALSE(chamadaRodou);
    }
}

// The owner goes while the body still works (a gateway query whose component is freed): its
// going does not wait for the body, nothing reaches it afterwards, and the body's thread frees
// itself, with what the body holds, once the body has returned.
TEST(TrabalhoTest, DonoDestruidoNaoEsperaOCorpoENadaMaisOAlcanca) {
    auto contexto = std::make_unique<QObject>();
    std::binary_semaphore continuar(0);
    auto retido = std::make_shared<int>(0);
    const std::weak_ptr<int> vigia = retido;
    bool alcancado = false;
    std::optional<bool> paradaVista;

    auto* trabalho = new Trabalho(contexto.get());
    trabalho->iniciar(
        [&, retido](const Trabalho::Execucao& execucao) {
            execucao.enviar([&] { alcancado = true; });
            continuar.acquire();
            paradaVista = execucao.paradaPedida();
            execucao.enviar([&] { alcancado = true; });
            return 0;
        },
        [&](int) { alcancado = true; });
    retido.reset();

    contexto.reset(); // would hang here if it waited for the body
    continuar.release();
    ASSERT_TRUE(girarAte([&] { return vigia.expired(); }));
    EXPECT_FALSE(alcancado);
    EXPECT_EQ(paradaVista, std::optional<bool>(true));
}

} // namespace
