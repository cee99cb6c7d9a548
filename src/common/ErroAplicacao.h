#pragma once

#include <QString>
#include <stdexcept>

// The one exception type of the program: its message is already in the words the user reads.
class ErroAplicacao : public std::runtime_error {
public:
    explicit ErroAplicacao(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}

    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};
