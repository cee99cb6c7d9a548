#pragma once

#include "Mensagens.h"

class QWidget;

// Message boxes over a parent window (or none).
class MensagensJanela : public Mensagens {
public:
    explicit MensagensJanela(QWidget* dono = nullptr) : m_dono(dono) {}

    void erro(const QString& texto) override;
    void falha(const QString& titulo, const QString& texto) override;
    void aviso(const QString& titulo, const QString& texto) override;
    void informacao(const QString& titulo, const QString& texto) override;
    bool perguntar(const QString& titulo, const QString& texto) override;
    QString pedirTexto(const QString& titulo, const QString& rotulo,
                       const QString& padrao) override;
    QString escolherArquivo(const QString& titulo, const QString& filtro,
                            const QString& pasta) override;

private:
    QWidget* m_dono;
};
