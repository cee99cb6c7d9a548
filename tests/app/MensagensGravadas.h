#pragma once

#include "Mensagens.h"

#include <QStringList>

// Keeps every message the window would have shown, as "kind|caption|text".
class MensagensGravadas : public Mensagens {
public:
    void erro(const QString& texto) override { lista << QStringLiteral("erro||") + texto; }
    void aviso(const QString& titulo, const QString& texto) override {
        lista << QStringLiteral("aviso|%1|%2").arg(titulo, texto);
    }
    void informacao(const QString& titulo, const QString& texto) override {
        lista << QStringLiteral("informacao|%1|%2").arg(titulo, texto);
    }

    QStringList lista;
};
