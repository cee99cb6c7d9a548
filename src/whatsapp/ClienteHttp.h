#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// One HTTP exchange over libcurl: a fresh easy handle per request, no connection reuse, TLS 1.0
// and newer allowed, certificates and host names always verified.
using CabecalhoHttp = std::pair<QByteArray, QByteArray>;

struct PedidoHttp {
    QByteArray metodo = "GET"; // GET, POST, PUT or DELETE
    QString url;
    // Sent in this order. A content type goes here too; without one no Content-Type is sent.
    QList<CabecalhoHttp> cabecalhos;
    QByteArray corpo;       // sent by POST and PUT, also when empty
    QString caCertificados; // PEM file trusted besides the system's certificates; may be empty
    long segundosParaConectar = 30;
    // A transfer that moves no byte for this long is given up; a large upload may take as long
    // as it needs while it keeps moving.
    long segundosSemProgresso = 120;
};

struct RespostaHttp {
    int status = 0;
    QByteArray corpo;
};

// Sends the request and returns the server's status and body, whatever the status. Raises
// ErroAplicacao (Portuguese message with curl's detail) when no answer arrives: name resolution,
// connection, TLS handshake or certificate, time-out. Header values must not contain line
// breaks (raises ErroAplicacao).
RespostaHttp enviarPedidoHttp(const PedidoHttp& pedido);
