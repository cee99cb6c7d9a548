#include "SaidaPacote.h"

#include "Mensagens.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

SaidaPacote::SaidaPacote(QPlainTextEdit* Memo1, QLabel* lbtempo, QWidget* paginas,
                         Mensagens& mensagens, std::function<void()> encerrar)
    : m_memo(Memo1), m_tempo(lbtempo), m_paginas(paginas), m_mensagens(mensagens),
      m_encerrar(std::move(encerrar)) {}

void SaidaPacote::status(const QString& linha) {
    m_memo->setPlainText(linha);
    QTextBlockFormat centro;
    centro.setAlignment(Qt::AlignCenter);
    QTextCursor cursor(m_memo->document());
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(centro);
    m_memo->repaint();
}

void SaidaPacote::corStatus(bool vermelho) {
    QPalette cores = m_memo->palette();
    cores.setColor(QPalette::Text, vermelho ? Qt::red : Qt::black);
    m_memo->setPalette(cores);
}

void SaidaPacote::mensagemErro(const QString& titulo, const QString& texto) {
    m_mensagens.falha(titulo, texto);
}

void SaidaPacote::mensagemInformacao(const QString& texto) {
    m_mensagens.informacao({}, texto);
}

void SaidaPacote::dialogo(const QString& texto) {
    m_mensagens.erro(texto);
}

void SaidaPacote::tempo(const QString& texto) {
    m_tempo->setText(texto);
}

void SaidaPacote::emExecucao(bool executando) {
    m_paginas->setEnabled(!executando);
}

void SaidaPacote::encerrarPrograma() {
    m_encerrar();
}
