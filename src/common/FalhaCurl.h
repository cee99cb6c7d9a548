#pragma once

#include <QString>

// Where a failed libcurl transfer was going, as its message names it.
struct DestinoCurl {
    QString nome;           // how the messages call the server: "servidor", "servidor SMTP"
    QString host;           // named when the server cannot be found
    QString servidor;       // host and port, named by the other messages
    QString caCertificados; // the extra CA file of the configuration, named when unreadable
};

// libcurl's own words for a failure: `textoErro`, the transfer's error buffer, else the text of
// `codigo` (a CURLcode).
QString DetalheFalhaCurl(int codigo, const char* textoErro);

// The message of the failures every transfer of the program shares (server not found or not
// reachable, time-out, untrusted certificate, failed TLS, unreadable CA file), with `detalhe`
// in parentheses; the empty text for any other code, which the caller words itself.
QString MensagemFalhaCurl(int codigo, const QString& detalhe, const DestinoCurl& destino);
