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

TEST(EnvioWhatsapp, OArquivoVaiComOTextoComoMensagemELegenda) {
    QStringList argumentos;
    const EnviarDocumento enviar = [&](const QString& instancia, const QString& url,
                                       const QString& chave, const QString& phone,
                                       const QString& msg, const QString& descricao,
                                       const QString& caminho) {
        argumentos = {instancia, url, chave, phone, msg, descricao, caminho};
        return u"Mensagem Enviada"_s;
    };
    SaidaPacoteGravada saida;
    enviarWpp(dados(), u"/pacotes/Março2026_LOJA.zip"_s, saida, enviar);
    EXPECT_EQ(argumentos,
              (QStringList{u"loja1"_s, u"https://gateway.test"_s, u"chave-api"_s,
                           u"55(11) 98765-4321"_s, u"Segue o pacote do mês."_s,
                           u"Segue o pacote do mês."_s, u"/pacotes/Março2026_LOJA.zip"_s}));
    EXPECT_EQ(saida.eventos(), (QStringList{u"status:Enviando whatsapp, aguarde..."_s,
                                            u"status:Whatsapp Enviado."_s}));
}

TEST(EnvioWhatsapp, QualquerOutraRespostaELinhaDeFalhaEPausa) {
    for (const QString& resposta : {u"mensagem enviada"_s, u"Mensagem não Enviada: 401"_s}) {
        SaidaPacoteGravada saida;
        enviarWpp(dados(), u"/p.zip"_s, saida, [&](auto&&...) { return resposta; });
        EXPECT_EQ(saida.eventos(),
                  (QStringList{u"status:Enviando whatsapp, aguarde..."_s,
                               u"status:Erro.: Whatsapp Não Enviado."_s, u"pausa:3000"_s}));
    }
}

TEST(EnvioWhatsapp, DesmarcadoNaoChamaNada) {
    DadosWhatsapp d = dados();
    d.enviar = false;
    bool chamado = false;
    SaidaPacoteGravada saida;
    enviarWpp(d, u"/p.zip"_s, saida, [&](auto&&...) {
        chamado = true;
        return QString();
    });
    EXPECT_FALSE(chamado);
    EXPECT_TRUE(saida.eventos().isEmpty());
}

// The real wrapper: a gateway that cannot be reached is a failure answer, not an error.
TEST(EnvioWhatsapp, GatewayInalcancavelPeloEnvoltorioELinhaDeFalha) {
    DadosWhatsapp d = dados();
    d.url = u"https://127.0.0.1:%1"_s.arg(portaSemServidor());
    SaidaPacoteGravada saida;
    enviarWpp(d, u"/nao/existe.zip"_s, saida, EnvioPeloGateway(u"/tmp"_s, Configuracao()));
    EXPECT_EQ(saida.linhas().last(), u"Erro.: Whatsapp Não Enviado."_s);
}

} // namespace
