#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <utility>

// One request as the loopback server received it.
struct PedidoGravado {
    QString metodo;
    QString caminho;
    QList<std::pair<QString, QString>> cabecalhos; // in the order they came
    QByteArray corpo;

    // The value of the first header of that name (any letter case); empty when there is none.
    QString cabecalho(const QString& nome) const;
    bool temCabecalho(const QString& nome) const;
    nlohmann::ordered_json corpoJson() const;
};

// The Python stand-in for the gateway (HTTPS with a certificate made for the run) or for the
// direct server (plain HTTP), on 127.0.0.1 at a free port, for the life of the object.
class ServidorTeste {
public:
    enum class Modo { Https, Http };
    explicit ServidorTeste(Modo modo = Modo::Https, const QStringList& opcoes = {});
    ~ServidorTeste();
    ServidorTeste(const ServidorTeste&) = delete;
    ServidorTeste& operator=(const ServidorTeste&) = delete;

    int porta() const { return m_porta; }
    QString endereco() const; // "https://127.0.0.1:port" (no trailing slash)
    QString hostPorta() const { return QStringLiteral("127.0.0.1:%1").arg(m_porta); }
    QString certificado() const; // PEM file to trust

    // The answer for a path (with its query) from now on, given after `atrasoSegundos`.
    void responder(const QString& caminho, int status, const QByteArray& corpo,
                   double atrasoSegundos = 0);
    // A binary answer of the given content type.
    void responderBinario(const QString& caminho, int status, const QByteArray& corpo,
                          const QByteArray& tipo);
    QList<PedidoGravado> pedidos() const;

private:
    void gravarRespostas();

    QTemporaryDir m_pasta;
    QProcess m_processo;
    Modo m_modo;
    int m_porta = 0;
    nlohmann::json m_respostas = nlohmann::json::object();
};

// A loopback port on which nothing listens.
int portaLivreSemServidor();
