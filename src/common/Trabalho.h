#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

class QThread;
struct EstadoTrabalho;

// The one way work leaves the owner's thread (the window's, as a rule).
//
// A Trabalho runs one body on a thread of its own. It is a child of the object that starts it
// (its context) and lives on that object's thread. The body gets an Execucao: the stop request
// and the road back to the owner's thread, on which it hands over what it shows as queued calls
// carrying the values of the moment (or, for a message box the body must wait for, as a call it
// waits for). When the body returns, its result goes to the end callback on the owner's thread,
// after every call the body sent. Once the Trabalho is gone (its context destroyed, or it was
// deleted), nothing the body sends reaches anyone, and the end callback is dropped.
//
//     auto* trabalho = new Trabalho(this);
//     trabalho->iniciar(
//         [dados](const Trabalho::Execucao& execucao) { return Apurar(dados, execucao); },
//         [this, trabalho](const Resultado& resultado) { ...; trabalho->deleteLater(); });
//
// Data flows one way: the body takes copies of what it needs when it starts, and owns the
// copies it hands back; it never reads or writes the owner's fields.
class Trabalho : public QObject {
    Q_OBJECT

public:
    // The body's side of one job. Safe to use from the body's thread only.
    class Execucao {
    public:
        // The stop request: set by pedirParada() or when the Trabalho goes away. The body polls
        // it at its check points; it is never forced to stop.
        std::stop_token parada() const;
        bool paradaPedida() const { return parada().stop_requested(); }

        // Runs `chamada` on the owner's thread, after every call sent before it; returns at
        // once. `chamada` must own what it uses (capture by value): it runs after the body has
        // moved on, and not at all once the Trabalho is gone.
        void enviar(std::function<void()> chamada) const;

        // Runs `chamada` on the owner's thread and waits until it has run (a message box the
        // user must close). Returns false, without waiting any longer, when the job is asked to
        // stop, when the owner waits for the job (esperar()), or when the Trabalho is gone; a
        // call that has not begun by then never runs. Capture by value, as for enviar().
        bool enviarEsperando(std::function<void()> chamada) const;

    private:
        friend class Trabalho;
        explicit Execucao(std::shared_ptr<EstadoTrabalho> estado);
        std::shared_ptr<EstadoTrabalho> m_estado;
    };

    explicit Trabalho(QObject* contexto);
    // Never blocks: a body still running is asked to stop and left to end on its own thread,
    // which then frees itself; nothing it sends afterwards is delivered.
    ~Trabalho() override;

    // Starts `corpo(const Execucao&)` on a new thread; call once, on the owner's thread. What it
    // returns goes to `aoTerminar(resultado)` on the owner's thread (for a body returning void,
    // `aoTerminar()`). The body must catch its own errors and report them in its result: an
    // exception that escapes it ends the program, as on any thread. The end callback may delete
    // the Trabalho.
    template <class Corpo, class AoTerminar> void iniciar(Corpo corpo, AoTerminar aoTerminar);

    // Asks the body to stop (its stop token). From any thread; the body decides when.
    void pedirParada();
    // Blocks until the body has returned. Meanwhile the owner's thread cannot run the body's
    // calls: a body waiting in enviarEsperando() is let go. The end callback still comes
    // through the owner's event loop afterwards.
    void esperar();
    // Started, and its body has not returned yet. The end callback may still be waiting in
    // the owner's event queue when this turns false.
    bool emExecucao() const;
    // The Trabalho deletes itself once its end callback has run.
    void liberarAoTerminar() { m_liberarAoTerminar = true; }

private:
    void comecar(std::function<void(const Execucao&)> corpo, std::function<void()> terminar);
    void terminar();

    std::shared_ptr<EstadoTrabalho> m_estado;
    QThread* m_thread = nullptr;
    std::function<void()> m_terminar;
    bool m_liberarAoTerminar = false;
};

template <class Corpo, class AoTerminar>
void Trabalho::iniciar(Corpo corpo, AoTerminar aoTerminar) {
    using Resultado = std::invoke_result_t<Corpo&, const Execucao&>;
    if constexpr (std::is_void_v<Resultado>) {
        comecar(std::move(corpo), std::move(aoTerminar));
    } else {
        // Written by the body's thread before its end is posted, read on the owner's after.
        auto resultado = std::make_shared<std::optional<Resultado>>();
        comecar([corpo = std::move(corpo), resultado](
                    const Execucao& execucao) mutable { resultado->emplace(corpo(execucao)); },
                [aoTerminar = std::move(aoTerminar), resultado]() mutable {
                    aoTerminar(std::move(**resultado));
                });
    }
}
