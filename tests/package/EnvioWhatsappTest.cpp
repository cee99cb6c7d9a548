#include "EnvioWhatsapp.h"

#include "SaidaPacoteGravada.h"
#include "ServidorSmtp.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

DadosWhatsapp dados() {
    DadosWhatsapp d;
    d.enviar = true;
    d.instancia = u"loja1"_s;
    d.url = u"https://gateway.test"_s;
    d.chave = u"chave-api"_s;
    d.contato = u"(11) 98765-4321"_s;
    d.corpo = u"Segue o pacote do mês."_s;
    return d;
}

TEST(EnvioWhatsapp, TheArchiveGoesWithTheTextAsMessageAndCaption) {
    QStringList argumentos;
    const EnviarDocumento enviar = [&](const QString& instancia, const QString& url,
                                       const QString& chave, const QString& phone,
                                       const QString& msg, const QString& descricao,
                                       const QString& caminho) {
        argumentos = {instancia, url, chave, phone, msg, descricao, caminho};
        return u"Mensagem Enviada"_s;
    };
    SaidaPacoteGravada sink;
    enviarWpp(dados(), u"/pacotes/Março2026_LOJA.zip"_s, sink, enviar);
    EXPECT_EQ(argumentos,
              (QStringList{u"loja1"_s, u"https://gateway.test"_s, u"chave-api"_s,
                           u"55(11) 98765-4321"_s, u"Segue o pacote do mês."_s,
                           u"Segue o pacote do mês."_s, u"/pacotes/Março2026_LOJA.zip"_s}));
    EXPECT_EQ(sink.eventos(), (QStringList{u"status:Enviando whatsapp, aguarde..."_s,
                                           u"status:Whatsapp Enviado."_s}));
}

TEST(EnvioWhatsapp, AnyOtherAnswerIsAFailureLineAndAPause) {
    for (const QString& resposta : {u"mensagem enviada"_s, u"Mensagem não Enviada: 401"_s}) {
        SaidaPacoteGravada sink;
        enviarWpp(dados(), u"/p.zip"_s, sink, [&](auto&&...) { return resposta; });
        EXPECT_EQ(sink.eventos(),
                  (QStringList{u"status:Enviando whatsapp, aguarde..."_s,
                               u"status:Erro.: Whatsapp Não Enviado."_s, u"pausa:3000"_s}));
    }
}

TEST(EnvioWhatsapp, UntickedCallsNothing) {
    DadosWhatsapp d = dados();
    d.enviar = false;
    bool chamado = false;
    SaidaPacoteGravada sink;
    enviarWpp(d, u"/p.zip"_s, sink, [&](auto&&...) {
        chamado = true;
        return QString();
    });
    EXPECT_FALSE(chamado);
    EXPECT_TRUE(sink.eventos().isEmpty());
}

// The real wrapper: a gateway that cannot be reached is a failure answer, not an error.
TEST(EnvioWhatsapp, UnreachableGatewayThroughTheWrapperIsAFailureLine) {
    DadosWhatsapp d = dados();
    d.url = u"https://127.0.0.1:%1"_s.arg(portaSemServidor());
    SaidaPacoteGravada sink;
    enviarWpp(d, u"/nao/existe.zip"_s, sink, EnvioPeloGateway(u"/tmp"_s, Configuracao()));
    EXPECT_EQ(sink.linhas().last(), u"Erro.: Whatsapp Não Enviado."_s);
}

} // namespace
