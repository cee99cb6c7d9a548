#include "EnvioWhatsapp.h"

#include "WppEvolution.h"

using namespace Qt::StringLiterals;

EnviarDocumento EnvioPeloGateway(const QString& pastaPrograma, const Configuracao& configuracao) {
    return [pastaPrograma, configuracao](const QString& instancia, const QString& url,
                                         const QString& chaveApi, const QString& phone,
                                         const QString& msg, const QString& descricao,
                                         const QString& caminho) {
        const TWppEvolution wpp(pastaPrograma, configuracao);
        return wpp.EnviarDocumentVaVodove(instancia, url, chaveApi, phone, msg, descricao, caminho);
    };
}

void enviarWpp(const DadosWhatsapp& dados, const QString& arquivo, SaidaPacote& saida,
               const EnviarDocumento& enviar) {
    if (!dados.enviar) return;
    const QString texto = dados.corpo;
    saida.status(u"Enviando whatsapp, aguarde..."_s);
    QString resposta;
    try {
        resposta = enviar(dados.instancia, dados.url, dados.chave, u"55"_s + dados.contato, texto,
                          texto, arquivo);
    } catch (const std::exception&) {
        // The wrapper answers failures by its text; anything else counts as one too.
    }
    if (resposta == QString::fromUtf16(TWppEvolution::MensagemEnviada)) {
        saida.status(u"Whatsapp Enviado."_s);
        return;
    }
    saida.status(u"Erro.: Whatsapp Não Enviado."_s);
    saida.pausa(3000);
}
