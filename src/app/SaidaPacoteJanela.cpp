#include "SaidaPacoteJanela.h"

#include "Mensagens.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

SaidaPacoteJanela::SaidaPacoteJanela(QPlainTextEdit* Memo1, QLabel* lbtempo, QWidget* paginas,
                                     Mensagens& mensagens, std::function<void()> encerrar)
    : m_memo(Memo1), m_tempo(lbtempo), m_paginas(paginas), m_mensagens(mensagens),
      m_encerrar(std::move(encerrar)) {}

void SaidaPacoteJanela::status(const QString& linha) {
    m_memo->setPlainText(linha);
    QTextBlockFormat centro;
    centro.setAlignment(Qt::AlignCenter);
    QTextCursor cursor(m_memo->document());
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(centro);
    m_memo->repaint();
}

void SaidaPacoteJanela::corStatus(bool vermelho) {
    QPalette cores = m_memo->palette();
    cores.setColor(QPalette::Text, vermelho ? Qt::red : Qt::black);
    m_memo->setPalette(cores);
}

void SaidaPacoteJanela::mensagemErro(const QString& titulo, const QString& texto) {
    m_mensagens.falha(titulo, texto);
}

void SaidaPacoteJanela::mensagemInformacao(const QString& texto) {
    m_mensagens.informacao({}, texto);
}

void SaidaPacoteJanela::dialogo(const QString& texto) {
    m_mensagens.erro(texto);
}

void SaidaPacoteJanela::tempo(const QString& texto) {
    m_tempo->setText(texto);
}

void SaidaPacoteJanela::emExecucao(bool executando) {
    m_paginas->setEnabled(!executando);
}

void SaidaPacoteJanela::encerrarPrograma() {
    m_encerrar();
}
