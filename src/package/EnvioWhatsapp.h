#pragma once

#include "PacoteTipos.h"

#include <QString>
#include <functional>

// The package archive handed to the accountant as a WhatsApp document.

// The send: instance, gateway URL, API key, phone, message, caption, file path; answers
// "Mensagem Enviada" or a failure text.
using EnviarDocumento = std::function<QString(
    const QString& instancia, const QString& url, const QString& chaveApi, const QString& phone,
    const QString& msg, const QString& descricao, const QString& caminho)>;

// The send through TWppEvolution::EnviarDocumentVaVodove, one wrapper per call.
EnviarDocumento EnvioPeloGateway(const QString& pastaPrograma, const Configuracao& configuracao);

// Nothing when "Enviar via Whatsapp" is unticked. Otherwise status "Enviando whatsapp,
// aguarde...", the send of `arquivo` to "55" + the contact with the WhatsApp text as message
// and caption, then "Whatsapp Enviado." for the exact answer "Mensagem Enviada", else
// "Erro.: Whatsapp Não Enviado." and a 3-second pause. Never stops the run.
void enviarWpp(const DadosWhatsapp& dados, const QString& arquivo, SaidaPacote& saida,
               const EnviarDocumento& enviar);
