#pragma once

#include "ConexoesTarefa.h"
#include "SaidaTributos.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <functional>

// The worker thread of one tax job. Its body runs the job with the thread's interruption
// request as the stop request (requestInterruption() asks the job to stop at its next check
// point). The thread is not deleted when its body returns; its finished() signal, delivered
// queued on the main thread after every call the job queued before, is the end notification.
// An error that escapes the body ends the job and is kept for the end handler.
class TarefaTributos : public QThread {
    Q_OBJECT
public:
    using Corpo = std::function<void(const PedidoParada& parar)>;

    explicit TarefaTributos(Corpo corpo, QObject* parent = nullptr);

    // The three jobs. `FSchemaIBSCBSVerificado` and `saida` belong to the window and must
    // outlive the thread; `saida` is called on the worker thread (see SaidaEnfileirada).
    static TarefaTributos* envio(const DadosTarefa& dados, bool& FSchemaIBSCBSVerificado,
                                 SaidaTributos& saida, QObject* parent = nullptr);
    static TarefaTributos* download(const DadosTarefa& dados, bool& FSchemaIBSCBSVerificado,
                                    SaidaTributos& saida, QObject* parent = nullptr);
    // `tp` 1: a robot run; 0: the manual apply.
    static TarefaTributos* sincronizacao(int tp, const DadosTarefa& dados,
                                         bool& FSchemaIBSCBSVerificado, SaidaTributos& saida,
                                         QObject* parent = nullptr);

    // After the end: whether an error escaped the body, and its message.
    bool terminouComErro() const { return m_terminouComErro; }
    const QString& erro() const { return m_erro; }

protected:
    void run() override;

private:
    Corpo m_corpo;
    bool m_terminouComErro = false;
    QString m_erro;
};

// A sink that hands every call over to `destino` on the thread of `contexto` (the main thread)
// as a queued call carrying the values of the moment; the caller never waits. `contexto` and
// `destino` must outlive the job; calls still queued when `contexto` goes are dropped.
class SaidaEnfileirada : public SaidaTributos {
public:
    SaidaEnfileirada(QObject* contexto, SaidaTributos& destino);

    void limparMemo(Memo memo) override;
    void linhaMemo(Memo memo, const QString& linha) override;
    void lbqt(const QString& texto) override;
    void lbstatus(const QString& texto) override;
    void tributosBaixados(const TributosNuvem& tributos) override;

private:
    void enfileirar(std::function<void(SaidaTributos&)> chamada);

    QObject* m_contexto;
    SaidaTributos& m_destino;
};
