#pragma once

#include "PacoteTipos.h"

#include <functional>

class Mensagens;
class QLabel;
class QPlainTextEdit;
class QWidget;

// The package run's output on the tab "Envio": the one-line status memo, its colour, the
// elapsed time, the boxes, and the window locked while the run goes on.
class SaidaPacoteJanela : public SaidaPacote {
public:
    SaidaPacoteJanela(QPlainTextEdit* Memo1, QLabel* lbtempo, QWidget* paginas,
                      Mensagens& mensagens, std::function<void()> encerrar);

    void status(const QString& linha) override;
    void corStatus(bool vermelho) override;
    void mensagemErro(const QString& titulo, const QString& texto) override;
    void mensagemInformacao(const QString& texto) override;
    void dialogo(const QString& texto) override;
    void tempo(const QString& texto) override;
    void emExecucao(bool executando) override;
    void encerrarPrograma() override;

private:
    QPlainTextEdit* m_memo;
    QLabel* m_tempo;
    QWidget* m_paginas;
    Mensagens& m_mensagens;
    std::function<void()> m_encerrar;
};
