#pragma once

#include "PacoteTipos.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The package e-mail to the accountant over SMTP with TLS (libcurl): implicit TLS on port 465,
// STARTTLS on any other port (required: without it nothing is sent, so the password never
// travels in clear), TLS 1.2 or newer, the server's certificate always verified.

// One message, ready to send.
struct MensagemEmail {
    QString servidor;
    int porta = 0;
    QString usuario;
    QString senha;
    QString remetente;     // sender address
    QString nomeRemetente; // sender display name
    QStringList destinatarios;
    QString assunto;
    QString corpoHtml;
    QByteArray logo; // inline picture with content id "logoempresa"; empty: none
    QString anexo;   // file attached under its own name; empty: none
    QString caCertificados;
};

// Builds the message from the settings and the run's three texts: the ";" separated
// recipients (trimmed, empty pieces dropped) plus the fixed copy recipient when the CNPJ
// setting as typed is the fixed company number. Raises ErroAplicacao for a port that is no number,
// an invalid address, no recipient at all, or an attachment that does not exist.
MensagemEmail MontarEmail(const DadosEmail& dados, const QString& destinatarios,
                          const QString& assunto, const QString& anexo);

// Connects, logs in and sends; raises ErroAplicacao with a Portuguese message (the password never
// appears in it). A refusal by the server (4xx, 5xx) carries the server's last reply line.
void EnviarSmtp(const MensagemEmail& mensagem);

// The run's e-mail step: nothing when "Enviar no E-mail" is unticked; otherwise a status line,
// the message, then the success box (unless "Fechar ao Finalizar") and status, or the failure
// dialog, status and a 3-second pause. Never raises: a failed e-mail does not fail the run.
void EnviarEmail(const DadosEmail& dados, const QString& destinatarios, const QString& assunto,
                 const QString& anexo, SaidaPacote& saida);

// A header value as RFC 2047 encoded words when it is not plain ASCII; line breaks become
// blanks, so no value can add a header of its own.
QByteArray textoCabecalho(const QString& valor);
