#pragma once

#include "Mensagens.h"

#include <QStringList>

// Keeps every message the window would have shown, as "kind|caption|text".
class MensagensGravadas : public Mensagens {
public:
    void erro(const QString& texto) override { m_lista << QStringLiteral("erro||") + texto; }
    void falha(const QString& titulo, const QString& texto) override {
        m_lista << QStringLiteral("falha|%1|%2").arg(titulo, texto);
    }
    void aviso(const QString& titulo, const QString& texto) override {
        m_lista << QStringLiteral("aviso|%1|%2").arg(titulo, texto);
    }
    void informacao(const QString& titulo, const QString& texto) override {
        m_lista << QStringLiteral("informacao|%1|%2").arg(titulo, texto);
    }

    bool perguntar(const QString& titulo, const QString& texto) override {
        m_lista << QStringLiteral("perguntar|%1|%2").arg(titulo, texto);
        return m_resposta;
    }
    QString pedirTexto(const QString& titulo, const QString& rotulo,
                       const QString& padrao) override {
        m_lista << QStringLiteral("pedirTexto|%1|%2|%3").arg(titulo, rotulo, padrao);
        return m_textoDigitado;
    }
    QString escolherArquivo(const QString& titulo, const QString&, const QString& pasta) override {
        m_lista << QStringLiteral("escolherArquivo|%1").arg(titulo);
        m_pastaEscolha = pasta;
        return m_arquivoEscolhido;
    }

    QStringList m_lista;
    bool m_resposta = true;     // the answer to every question
    QString m_textoDigitado;    // what the user types into an input box
    QString m_arquivoEscolhido; // the file picked in a file dialog
    QString m_pastaEscolha;     // the folder the last file dialog started in
};
