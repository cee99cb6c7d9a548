#pragma once

#include "PacoteTipos.h"

#include <QStringList>
#include <mutex>

// An output that writes down what the window would have shown, one line per call:
// "status:<line>", "cor:vermelho|preto", "erro:<caption>|<text>", "info:<text>",
// "dialogo:<text>", "execucao:1|0", "encerrar", "concluido:1|0", "pausa:<ms>".
// The elapsed-time label is kept apart (it depends on the clock).
class SaidaPacoteGravada : public SaidaPacote {
public:
    void status(const QString& linha) override { gravar(QStringLiteral("status:") + linha); }
    void corStatus(bool vermelho) override {
        gravar(vermelho ? QStringLiteral("cor:vermelho") : QStringLiteral("cor:preto"));
    }
    void mensagemErro(const QString& titulo, const QString& texto) override {
        gravar(QStringLiteral("erro:") + titulo + u'|' + texto);
    }
    void mensagemInformacao(const QString& texto) override {
        gravar(QStringLiteral("info:") + texto);
    }
    void dialogo(const QString& texto) override { gravar(QStringLiteral("dialogo:") + texto); }
    void tempo(const QString& texto) override {
        std::lock_guard trava(m_trava);
        m_ultimoTempo = texto;
    }
    void emExecucao(bool executando) override {
        gravar(executando ? QStringLiteral("execucao:1") : QStringLiteral("execucao:0"));
    }
    void encerrarPrograma() override { gravar(QStringLiteral("encerrar")); }
    void concluido(bool sucesso) override {
        gravar(sucesso ? QStringLiteral("concluido:1") : QStringLiteral("concluido:0"));
        m_terminou = true;
    }
    void pausa(int milissegundos) override {
        gravar(QStringLiteral("pausa:") + QString::number(milissegundos));
    }

    QStringList eventos() const {
        std::lock_guard trava(m_trava);
        return m_eventos;
    }
    // Only the status lines, in order.
    QStringList linhas() const {
        QStringList resultado;
        for (const QString& e : eventos())
            if (e.startsWith(QStringLiteral("status:"))) resultado << e.mid(7);
        return resultado;
    }

    void limpar() {
        std::lock_guard trava(m_trava);
        m_eventos.clear();
        m_terminou = false;
    }

    // Whether the run has ended (concluido came).
    bool terminou() const { return m_terminou; }
    QString ultimoTempo() const {
        std::lock_guard trava(m_trava);
        return m_ultimoTempo;
    }

private:
    void gravar(const QString& evento) {
        std::lock_guard trava(m_trava);
        m_eventos << evento;
    }
    mutable std::mutex m_trava;
    QStringList m_eventos;
    bool m_terminou = false;
    QString m_ultimoTempo;
};
