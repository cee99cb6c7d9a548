#include "Trabalho.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>

// What the body's thread and the owner's thread share for one job.
struct EstadoTrabalho {
    std::stop_source parada;
    std::atomic<bool> corpoTerminou{false};

    // The calls the body waits for, and the owner waiting for the body.
    std::mutex trava;
    std::condition_variable_any mudou;
    bool donoEsperando = false;

    // Receives every call of the body on the owner's thread. It belongs to the body: its last
    // call (the end) deletes it, so it outlives every call posted to it, whatever happens to
    // the Trabalho meanwhile.
    QObject* receptor = nullptr;
    // Read and written on the owner's thread only.
    QPointer<Trabalho> trabalho;
    bool solto = false; // the Trabalho went while the body ran: its thread frees itself
};

namespace {

// One call the body waits for; its fields are guarded by EstadoTrabalho::trava.
struct ChamadaEsperada {
    bool abandonada = false;
    bool feita = false;
};

void postar(const std::shared_ptr<EstadoTrabalho>& estado, std::function<void()> chamada) {
    QMetaObject::invokeMethod(
        estado->receptor,
        [estado, chamada = std::move(chamada)] {
            if (estado->trabalho) chamada();
        },
        Qt::QueuedConnection);
}

} // namespace

Trabalho::Execucao::Execucao(std::shared_ptr<EstadoTrabalho> estado)
    : m_estado(std::move(estado)) {}

std::stop_token Trabalho::Execucao::parada() const {
    return m_estado->parada.get_token();
}

void Trabalho::Execucao::enviar(std::function<void()> chamada) const {
    postar(m_estado, std::move(chamada));
}

bool Trabalho::Execucao::enviarEsperando(std::function<void()> chamada) const {
    auto pedido = std::make_shared<ChamadaEsperada>();
    postar(m_estado, [estado = m_estado, pedido, chamada = std::move(chamada)] {
        {
            std::lock_guard trava(estado->trava);
            if (pedido->abandonada || estado->parada.stop_requested()) return;
        }
        chamada();
        {
            std::lock_guard trava(estado->trava);
            pedido->feita = true;
        }
        estado->mudou.notify_all();
    });
    std::unique_lock trava(m_estado->trava);
    m_estado->mudou.wait(trava, m_estado->parada.get_token(),
                         [&] { return pedido->feita || m_estado->donoEsperando; });
    if (!pedido->feita) pedido->abandonada = true;
    return pedido->feita;
}

Trabalho::Trabalho(QObject* contexto)
    : QObject(contexto), m_estado(std::make_shared<EstadoTrabalho>()) {
    m_estado->trabalho = this;
}

Trabalho::~Trabalho() {
    if (!m_thread) return;
    m_estado->parada.request_stop();
    if (m_estado->corpoTerminou) {
        m_thread->wait(); // the thread is only winding down
        delete m_thread;
    } else {
        m_estado->solto = true;
    }
}

void Trabalho::comecar(std::function<void(const Execucao&)> corpo, std::function<void()> terminar) {
    Q_ASSERT(!m_thread);
    m_terminar = std::move(terminar);
    m_estado->receptor = new QObject;
    m_estado->receptor->moveToThread(thread());

    m_thread = QThread::create([estado = m_estado, corpo = std::move(corpo)] {
        corpo(Execucao(estado));
        estado->corpoTerminou = true;
        // Queued after every call of the body: the end comes last.
        QMetaObject::invokeMethod(
            estado->receptor,
            [estado] {
                if (estado->trabalho) estado->trabalho->terminar();
                estado->receptor->deleteLater();
            },
            Qt::QueuedConnection);
    });
    connect(m_thread, &QThread::finished, m_thread, [thread = m_thread, estado = m_estado] {
        if (estado->solto) thread->deleteLater();
    });
    m_thread->start();
}

void Trabalho::terminar() {
    // The callback may delete this object: nothing of it is touched afterwards but through
    // the guard.
    QPointer<Trabalho> vivo(this);
    const bool liberar = m_liberarAoTerminar;
    const std::function<void()> fim = std::move(m_terminar);
    if (fim) fim();
    if (liberar && vivo) vivo->deleteLater();
}

void Trabalho::pedirParada() {
    m_estado->parada.request_stop();
}

void Trabalho::esperar() {
    if (!m_thread) return;
    {
        std::lock_guard trava(m_estado->trava);
        m_estado->donoEsperando = true;
    }
    m_estado->mudou.notify_all();
    m_thread->wait();
    std::lock_guard trava(m_estado->trava);
    m_estado->donoEsperando = false;
}

bool Trabalho::emExecucao() const {
    return m_thread && !m_estado->corpoTerminou;
}
