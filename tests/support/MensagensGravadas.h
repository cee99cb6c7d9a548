#pragma once

#include "Mensagens.h"

#include <QStringList>

// Keeps every message the window would have shown, as "kind|caption|text".
class MensagensGravadas : public Mensagens {
public:
    void erro(const QString& texto) override { lista << QStringLiteral("erro||") + texto; }
    void falha(const QString& titulo, const QString& texto) override {
        lista << QStringLiteral("falha|%1|%2").arg(titulo, texto);
    }
    void aviso(const QString& titulo, const QString& texto) override {
        lista << QStringLiteral("aviso|%1|%2").arg(titulo, texto);
    }
    void informacao(const QString& titulo, const QString& texto) override {
        lista << QStringLiteral("informacao|%1|%2").arg(titulo, texto);
    }

    bool perguntar(const QString& titulo, const QString& texto) override {
        lista << QStringLiteral("perguntar|%1|%2").arg(titulo, texto);
        return resposta;
    }
    QString pedirTexto(const QString& titulo, const QString& rotulo,
                       const QString& padrao) override {
        lista << QStringLiteral("pedirTexto|%1|%2|%3").arg(titulo, rotulo, padrao);
        return textoDigitado;
    }
    QString escolherArquivo(const QString& titulo, const QString&, const QString& pasta) override {
        lista << QStringLiteral("escolherArquivo|%1").arg(titulo);
        pastaEscolha = pasta;
        return arquivoEscolhido;
    }

    QStringList lista;
    bool resposta = true;     // the answer to every question
    QString textoDigitado;    // what the user types into an input box
    QString arquivoEscolhido; // the file picked in a file dialog
    QString pastaEscolha;     // the folder the last file dialog started in
};
