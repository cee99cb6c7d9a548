// The gateway client against a real HTTPS server on loopback: request pattern, bodies, replies,
// errors and TLS trust.
#include "ApiVaVodove.h"

#include "Configuracao.h"
#include "ErroAplicacao.h"
#include "GatewayTeste.h"
#include "ImpressaoQt.h"
#include "ServidorTeste.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

class ApiVaVodoveTest : public GatewayTeste {
protected:
    QString criarArquivo(const QString& nome, const QByteArray& conteudo) {
        const QString caminho = pasta.filePath(nome);
        QFile arquivo(caminho);
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(conteudo);
        return caminho;
    }

    // One reply after the other for `caminho`; `chamada` must answer `esperado`, or raise
    // ErroAplicacao where `falha` is set.
    struct CasoResposta {
        QByteArray resposta;
        QString esperado;
        bool falha;
    };
    void conferirRespostas(const QString& caminho, int status,
                           std::initializer_list<CasoResposta> casos,
                           const std::function<QString()>& chamada) {
        for (const CasoResposta& c : casos) {
            SCOPED_TRACE(c.resposta.toStdString());
            m_servidor.responder(caminho, status, c.resposta);
            if (c.falha) {
                EXPECT_THROW(chamada(), ErroAplicacao);
            } else {
                EXPECT_EQ(chamada(), c.esperado);
            }
        }
    }

    QTemporaryDir pasta;
};

TEST(ApiVaVodoveNovo, ValoresIniciais) {
    TApiVaVodove cliente;
    EXPECT_EQ(cliente.CodigoPais, u"55"_s);
    EXPECT_EQ(cliente.DDDPadrao, u"99"_s);
    EXPECT_EQ(cliente.VersionAPI, TVersionOption::V1);
    EXPECT_EQ(TApiVaVodove::VersaoComponente(), u"2.0.1"_s);
    EXPECT_TRUE(cliente.ChaveApi.isEmpty() && cliente.GlobalAPI.isEmpty() &&
                cliente.EvolutionApiURL.isEmpty() && cliente.NomeInstancia.isEmpty());
    EXPECT_FALSE(cliente.OnObterQrCode || cliente.OnStatusInstancia || cliente.OnObterInstancias);
}

// The package delivery's request: URL, method, headers and the flat body in its order, with
// the number as given, the accented file name as UTF-8 and the whole file as one-line Base64.
TEST_F(ApiVaVodoveTest, MidiaV2PadraoDaRequisicao) {
    const QByteArray conteudo = "PK\x03\x04 conteúdo do pacote";
    const QString caminho = criarArquivo(u"Março2024_Padaria Ação.zip"_s, conteudo);
    m_cliente.VersionAPI = TVersionOption::V2;

    EXPECT_EQ(m_cliente.EnviarMensagemDeMidia(u"55(11) 98765-4321"_s, u"não usado"_s,
                                              u"Segue o pacote \"março\""_s, caminho),
              u"3EB0TESTE"_s);

    const PedidoGravado p = unicoPedido();
    EXPECT_EQ(p.metodo, u"POST"_s);
    EXPECT_EQ(p.caminho, u"/message/sendMedia/loja1"_s);
    EXPECT_EQ(p.cabecalho(u"apikey"_s), u"CHAVE-123"_s);
    EXPECT_EQ(p.cabecalho(u"Content-Type"_s), u"application/json"_s);
    EXPECT_FALSE(p.temCabecalho(u"Expect"_s));
    EXPECT_EQ(p.corpo, QByteArray(R"({"number":"55(11) 98765-4321","mediatype":"document",)"
                                  R"("mimetype":"application/zip",)"
                                  R"("caption":"Segue o pacote \"março\"",)"
                                  R"("fileName":"Março2024_Padaria Ação.zip","media":")") +
                           conteudo.toBase64() + "\"}");
}

TEST_F(ApiVaVodoveTest, MidiaV1CorpoAninhado) {
    const QString caminho = criarArquivo(u"foto.PNG"_s, "abc");
    EXPECT_EQ(m_cliente.EnviarMensagemDeMidia(u"5511987654321"_s, {}, u"legenda"_s, caminho),
              u"3EB0TESTE"_s);
    EXPECT_EQ(unicoPedido().corpo,
              QByteArray(R"({"number":"5511987654321","options":{"delay":1200,)"
                         R"("presence":"composing"},"mediaMessage":{"mediatype":"image",)"
                         R"("fileName":"foto.PNG","caption":"legenda","media":"YWJj"}})"));
}

// A large archive reaches the server whole.
TEST_F(ApiVaVodoveTest, MidiaGrandeChegaInteira) {
    QByteArray conteudo(3 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < conteudo.size(); ++i)
        conteudo[i] = static_cast<char>((i * 7919) % 251);
    const QString caminho = criarArquivo(u"pacote.zip"_s, conteudo);
    m_cliente.VersionAPI = TVersionOption::V2;
    m_cliente.EnviarMensagemDeMidia(u"5511987654321"_s, {}, {}, caminho);
    const Json corpo = unicoPedido().corpoJson();
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(corpo["media"])), conteudo);
}

// A missing file is refused before any request: sending an empty document would be taken for
// a delivery.
TEST_F(ApiVaVodoveTest, MidiaArquivoAusenteNaoEnvia) {
    m_cliente.VersionAPI = TVersionOption::V2;
    const QString caminho = pasta.filePath(u"sumiu.zip"_s);
    try {
        m_cliente.EnviarMensagemDeMidia(u"5511987654321"_s, {}, {}, caminho);
        FAIL() << "no error";
    } catch (const ErroAplicacao& e) {
        EXPECT_EQ(e.mensagem(), u"O arquivo \"%1\" não foi encontrado."_s.arg(caminho));
    }
    EXPECT_THROW(m_cliente.EnviarAudioGravado(u"5511987654321"_s, caminho, 0), ErroAplicacao);
    EXPECT_TRUE(m_servidor.pedidos().isEmpty());
}

TEST_F(ApiVaVodoveTest, Base64FormataNumeroELimpaConteudo) {
    m_cliente.VersionAPI = TVersionOption::V2;
    m_cliente.EnviarMensagemDeBase64(u"(11) 98765-4321"_s, u"nota"_s, u"QUJD\r\nREVG"_s,
                                     u"document"_s, u"nota.pdf"_s);
    m_cliente.VersionAPI = TVersionOption::V1;
    m_cliente.EnviarMensagemDeBase64(u"11987654321"_s, u"nota"_s, u"QUJD"_s, u"image"_s,
                                     u"a.png"_s);
    const auto pedidos = m_servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].corpo, QByteArray(R"({"number":"5511987654321","mediatype":"document",)"
                                           R"("fileName":"nota.pdf","caption":"nota",)"
                                           R"("media":"QUJDREVG"})"));
    EXPECT_EQ(pedidos[1].corpo,
              QByteArray(R"({"number":"5511987654321","options":{"delay":1200,)"
                         R"("presence":"composing"},"mediaMessage":{"mediatype":"image",)"
                         R"("fileName":"a.png","caption":"nota","media":"QUJD"}})"));
}

TEST_F(ApiVaVodoveTest, AudioGravadoSoV2EAtrasoSoPositivo) {
    const QString caminho = criarArquivo(u"voz.ogg"_s, "ogg");
    EXPECT_EQ(m_cliente.EnviarAudioGravado(u"11987654321"_s, caminho, 5), QString()); // V1
    EXPECT_TRUE(m_servidor.pedidos().isEmpty());

    m_cliente.VersionAPI = TVersionOption::V2;
    m_cliente.EnviarAudioGravado(u"11987654321"_s, caminho, 0);
    m_cliente.EnviarAudioGravado(u"11987654321"_s, caminho, 5);
    const auto pedidos = m_servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].caminho, u"/message/sendWhatsAppAudio/loja1"_s);
    EXPECT_EQ(pedidos[0].corpo, QByteArray(R"({"number":"5511987654321","audio":"b2dn"})"));
    EXPECT_EQ(pedidos[1].corpo,
              QByteArray(R"({"number":"5511987654321","audio":"b2dn","delay":5})"));
}

TEST_F(ApiVaVodoveTest, SemVersaoNaoHaRequisicao) {
    m_cliente.VersionAPI = TVersionOption::Unknown;
    const QString caminho = criarArquivo(u"a.zip"_s, "x");
    EXPECT_EQ(m_cliente.EnviarMensagemDeTexto(u"11987654321"_s, u"oi"_s), QString());
    EXPECT_EQ(m_cliente.EnviarLocalizacao(u"11987654321"_s, u"a"_s, u"b"_s, 1, 2), QString());
    EXPECT_EQ(m_cliente.EnviarMensagemDeMidia(u"11987654321"_s, {}, {}, caminho), QString());
    EXPECT_EQ(m_cliente.EnviarMensagemDeBase64(u"11987654321"_s, {}, u"QQ=="_s, u"image"_s, {}),
              QString());
    EXPECT_EQ(m_cliente.EnviarContato(u"11987654321"_s, Json::array()), QString());
    EXPECT_EQ(m_cliente.FazerLigacao(u"11987654321"_s, 10), QString());
    EXPECT_TRUE(m_servidor.pedidos().isEmpty());
}

// How a send reads the message identifier from the reply.
TEST_F(ApiVaVodoveTest, IdentificadorDaResposta) {
    m_cliente.VersionAPI = TVersionOption::V2;
    conferirRespostas(
        u"/message/sendText/loja1"_s, 201,
        {
            {R"({"key":{"remoteJid":"x","id":"ABC123"},"status":"PENDING"})", u"ABC123"_s, false},
            {"mensagem recebida", QString(), false},
            {"", QString(), false},
            {"{}", QString(), false},
            {R"({"key":"ABC"})", QString(), false},
            {R"({"key":{"id":42}})", u"42"_s, false},
            {R"({"key":{}})", QString(), true},
            {R"([{"key":{"id":"A"}}])", QString(), true},
            {"\"texto\"", QString(), true},
        },
        [&] { return m_cliente.EnviarMensagemDeTexto(u"11987654321"_s, u"oi"_s); });
}

TEST_F(ApiVaVodoveTest, ErroHttpLevaStatusETextoDaResposta) {
    for (const int status : {400, 401, 404, 500}) {
        SCOPED_TRACE(status);
        const QByteArray resposta = R"({"status":)" + QByteArray::number(status) +
                                    R"(,"error":"Unauthorized","response":{"message":"%1"}})";
        m_servidor.responder(u"/message/sendText/loja1"_s, status, resposta);
        try {
            m_cliente.EnviarMensagemDeTexto(u"11987654321"_s, u"oi"_s);
            FAIL() << "no error";
        } catch (const ErroAplicacao& e) {
            EXPECT_EQ(e.mensagem(),
                      u"O servidor do WhatsApp respondeu com o erro HTTP %1: %2"_s.arg(
                          QString::number(status), QString::fromUtf8(resposta)));
        }
    }
}

// An error reply of megabytes with an instance key in it: the message quotes a short excerpt
// without the key.
TEST_F(ApiVaVodoveTest, ErroHttpCitaTrechoCurtoSemChave) {
    m_servidor.responder(u"/message/sendText/loja1"_s, 500,
                         R"({"instance":{"apikey":"SEGREDO-DA-LOJA"},"log":")" +
                             QByteArray(3'000'000, 'x') + "\"}");
    try {
        m_cliente.EnviarMensagemDeTexto(u"11987654321"_s, u"oi"_s);
        FAIL() << "no error";
    } catch (const ErroAplicacao& e) {
        EXPECT_TRUE(e.mensagem().startsWith(
            uR"(O servidor do WhatsApp respondeu com o erro HTTP 500: {"instance":{"apikey":"***"},)"_s))
            << e.mensagem();
        EXPECT_FALSE(e.mensagem().contains(u"SEGREDO"_s));
        EXPECT_LT(e.mensagem().size(), 300);
    }
}

// A reply nested 100,000 deep (200 KB) is a failure of each operation, reported its own way,
// and never brings the program down.
TEST_F(ApiVaVodoveTest, RespostaAninhadaDemaisEFalhaDaOperacao) {
    const QByteArray fundo = QByteArray(100'000, '[') + QByteArray(100'000, ']');
    const QString motivo = u"Resposta inesperada do servidor do WhatsApp: JSON aninhado em mais "
                           u"de 100 níveis."_s;
    m_cliente.VersionAPI = TVersionOption::V2;
    auto erroDe = [](const std::function<void()>& chamada) {
        try {
            chamada();
        } catch (const ErroAplicacao& e) {
            return e.mensagem();
        }
        return u"sem erro"_s;
    };
    QString erro;
    struct Caso {
        const char* nome;
        QString caminho;
        QByteArray resposta;
        std::function<QString()> falha;
        QString esperado;
    };
    const Caso casos[] = {
        {"text send", u"/message/sendText/loja1"_s, R"({"key":{"id":)" + fundo + "}}",
         [&] {
             return erroDe([&] { m_cliente.EnviarMensagemDeTexto(u"11987654321"_s, u"oi"_s); });
         },
         motivo},
        {"message status", u"/chat/findStatusMessage/loja1"_s, R"([{"status":)" + fundo + "}]",
         [&] { return erroDe([&] { m_cliente.StatusDaMensagem(u"ABC"_s, u"11987654321"_s); }); },
         motivo},
        {"call offer", u"/call/offer/loja1"_s, R"({"id":)" + fundo + "}",
         [&] { return erroDe([&] { m_cliente.FazerLigacao(u"11987654321"_s, 10); }); }, motivo},
        {"instance list", u"/instance/fetchInstances"_s, "[" + fundo + "]",
         [&] { return erroDe([&] { m_cliente.obterInstancias(); }); }, motivo},
        {"connection state", u"/instance/connectionState/loja1"_s, fundo,
         [&] { return m_cliente.StatusInstancia().State; }, u"Erro: "_s + motivo},
        // Each element is copied into the result: the copy would recurse down the nesting.
        {"numbers with WhatsApp", u"/chat/whatsappNumbers/loja1"_s,
         R"([{"exists":true,"jid":)" + fundo + "}]",
         [&] {
             m_cliente.ExistWhats(u"11987654321"_s, erro);
             return erro;
         },
         u"Erro ao verificar número: "_s + motivo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        m_servidor.responder(c.caminho, 200, c.resposta);
        EXPECT_EQ(c.falha(), c.esperado);
    }
}

TEST_F(ApiVaVodoveTest, TextoCorposV1EV2) {
    m_cliente.EnviarMensagemDeTexto(u"(11) 98765-4321"_s, u"Olá, \"contador\" \\ até já\n"_s);
    m_cliente.VersionAPI = TVersionOption::V2;
    m_cliente.EnviarMensagemDeTexto(u"11987654321"_s, u"oi"_s);
    const auto pedidos = m_servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].caminho, u"/message/sendText/loja1"_s);
    EXPECT_EQ(pedidos[0].corpo,
              QByteArray(R"({"number":"5511987654321","textMessage":)"
                         R"({"text":"Olá, \"contador\" \\ até já\n"},"options":{"delay":1200}})"));
    EXPECT_EQ(pedidos[1].corpo,
              QByteArray(R"({"number":"5511987654321","text":"oi","delay":1200})"));
}

TEST_F(ApiVaVodoveTest, LocalizacaoEContato) {
    const Json contatos = Json::parse(R"([{"fullName":"Ana","phoneNumber":"5511987654321"}])");
    m_cliente.EnviarLocalizacao(u"11987654321"_s, u"Loja"_s, u"Rua A, 1"_s, -23.5, -46.25);
    m_cliente.EnviarContato(u"11987654321"_s, contatos);
    m_cliente.VersionAPI = TVersionOption::V2;
    m_cliente.EnviarLocalizacao(u"11987654321"_s, u"Loja"_s, u"Rua A, 1"_s, -23.5, 10);
    m_cliente.EnviarContato(u"11987654321"_s, contatos);
    const auto pedidos = m_servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 4);
    EXPECT_EQ(pedidos[0].caminho, u"/message/sendLocation/loja1"_s);
    EXPECT_EQ(pedidos[0].corpo,
              QByteArray(R"({"number":"5511987654321","options":{"delay":1200,)"
                         R"("presence":"composing"},"locationMessage":{"name":"Loja",)"
                         R"("address":"Rua A, 1","latitude":-23.5,"longitude":-46.25}})"));
    EXPECT_EQ(pedidos[1].caminho, u"/message/sendContact/loja1"_s);
    EXPECT_EQ(pedidos[1].corpo,
              QByteArray(R"({"number":"5511987654321","options":{"delay":1200,)"
                         R"("presence":"composing"},"contactMessage":)"
                         R"([{"fullName":"Ana","phoneNumber":"5511987654321"}]})"));
    EXPECT_EQ(pedidos[2].corpo, QByteArray(R"({"number":"5511987654321","name":"Loja",)"
                                           R"("address":"Rua A, 1","latitude":-23.5,)"
                                           R"("longitude":10.0})"));
    EXPECT_EQ(pedidos[3].corpo,
              QByteArray(R"({"number":"5511987654321","contact":)"
                         R"([{"fullName":"Ana","phoneNumber":"5511987654321"}]})"));
}

TEST_F(ApiVaVodoveTest, BotoesPorTipo) {
    const QList<TButtonTipo> botoes = {
        {u"REPLY"_s, u"Sim"_s, u"r1"_s, u"c"_s, u"u"_s, u"p"_s},
        {u"copy"_s, u"Copiar"_s, u"i"_s, u"PIX123"_s, u"u"_s, u"p"_s},
        {u"Url"_s, u"Site"_s, u"i"_s, u"c"_s, u"https://exemplo.com.br"_s, u"p"_s},
        {u"call"_s, u"Ligar"_s, u"i"_s, u"c"_s, u"u"_s, u"5511987654321"_s},
        {u"outro"_s, u"Nada"_s, u"i"_s, u"c"_s, u"u"_s, u"p"_s},
    };
    m_cliente.EnviarBotao(u"11987654321"_s, u"Título"_s, u"Descrição"_s, u"https://t/x.png"_s,
                          u"rodapé"_s, botoes);
    const PedidoGravado p = unicoPedido();
    EXPECT_EQ(p.caminho, u"/message/sendButtons/loja1"_s);
    EXPECT_EQ(p.corpo,
              QByteArray(R"({"number":"5511987654321","title":"Título","description":"Descrição",)"
                         R"("thumbnailUrl":"https://t/x.png","footer":"rodapé","buttons":[)"
                         R"({"type":"REPLY","displayText":"Sim","id":"r1"},)"
                         R"({"type":"copy","displayText":"Copiar","copyCode":"PIX123"},)"
                         R"({"type":"Url","displayText":"Site","url":"https://exemplo.com.br"},)"
                         R"({"type":"call","displayText":"Ligar","phoneNumber":"5511987654321"},)"
                         R"({"type":"outro","displayText":"Nada"}],"options":{"delay":1200}})"));
}

TEST_F(ApiVaVodoveTest, ListaVerdadeiraSoCom201) {
    const Json secoes = Json::parse(R"([{"title":"S","rows":[{"title":"a","rowId":"1"}]}])");
    m_servidor.responder(u"/message/sendList/loja1"_s, 200, "{}");
    EXPECT_FALSE(m_cliente.EnviarLista(u"11987654321"_s, u"T"_s, u"D"_s, u"B"_s, u"R"_s, secoes));
    m_servidor.responder(u"/message/sendList/loja1"_s, 201, "{}");
    m_cliente.VersionAPI = TVersionOption::Unknown; // sends the flat body
    EXPECT_TRUE(m_cliente.EnviarLista(u"11987654321"_s, u"T"_s, u"D"_s, u"B"_s, u"R"_s, secoes));
    m_servidor.responder(u"/message/sendList/loja1"_s, 400, "{}");
    EXPECT_THROW(m_cliente.EnviarLista(u"11987654321"_s, u"T"_s, u"D"_s, u"B"_s, u"R"_s, secoes),
                 ErroAplicacao);

    const auto pedidos = m_servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 3);
    EXPECT_EQ(pedidos[0].corpo,
              QByteArray(R"({"number":"5511987654321","options":{"delay":1200,)"
                         R"("presence":"composing"},"listMessage":{"title":"T","description":"D",)"
                         R"("buttonText":"B","footerText":"R","sections":)"
                         R"([{"title":"S","rows":[{"title":"a","rowId":"1"}]}]}})"));
    EXPECT_EQ(pedidos[1].corpo,
              QByteArray(R"({"number":"5511987654321","title":"T","description":"D",)"
                         R"("buttonText":"B","footerText":"R","sections":)"
                         R"([{"title":"S","rows":[{"title":"a","rowId":"1"}]}]})"));
}

TEST_F(ApiVaVodoveTest, MencaoAoGrupoLevaOEnderecoComoDado) {
    QString erro = u"antigo"_s;
    EXPECT_TRUE(m_cliente.SendMessageGhostMentionToGroup(u"120363@g.us"_s, u"Atenção"_s, erro));
    EXPECT_TRUE(erro.isEmpty());
    EXPECT_EQ(unicoPedido().corpo,
              QByteArray(R"({"number":"120363@g.us","options":{"delay":1200,)"
                         R"("presence":"composing","mentions":{"everyOne":true}},)"
                         R"("textMessage":{"text":"Atenção"}})"));
}

TEST_F(ApiVaVodoveTest, FluxoTypebot) {
    m_cliente.UrlVisualizadorTypebot = u"https://typebot.exemplo"_s;
    m_cliente.UrlTypeBot = u"nao-e-este"_s;
    m_servidor.responder(u"/typebot/start/loja1"_s, 200, R"({"typebot":{"enabled":true}})");
    EXPECT_EQ(m_cliente.ChamarFluxoTypebot(u"11987654321"_s, u"fluxo"_s,
                                           {{u"nome"_s, u"Ana"_s}, {u"loja"_s, u"Centro"_s}}, true),
              uR"({"typebot":{"enabled":true}})"_s);
    m_cliente.ChamarFluxoTypebot(u"120363@g.us"_s, u"fluxo"_s, {}, false);
    const auto pedidos = m_servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].corpo,
              QByteArray(R"({"url":"https://typebot.exemplo","typebot":"fluxo",)"
                         R"("remoteJid":"5511987654321@s.whatsapp.net","startSession":true,)"
                         R"("variables":[{"name":"nome","value":"Ana"},)"
                         R"({"name":"loja","value":"Centro"}]})"));
    EXPECT_EQ(pedidos[1].corpoJson()["remoteJid"], "120363@g.us@s.whatsapp.net");
    EXPECT_EQ(pedidos[1].corpoJson()["variables"], Json::array());
}

// The program's configuration file reaches the client: its CA file makes the stand-in trusted
// and its Typebot viewer URL goes out with the Typebot start.
TEST(ApiVaVodoveConfiguracao, ArquivoDeConfiguracaoChegaAoCliente) {
    ServidorTeste servidor;
    QTemporaryDir programa;
    QFile arquivo(programa.filePath(Configuracao::nomeArquivo()));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("[quarvel]\ntypebot_url=https://typebot.loja.test/visualizar\nca_certificados=" +
                  servidor.certificado().toUtf8() + '\n');
    arquivo.close();

    TApiVaVodove cliente;
    cliente.EvolutionApiURL = servidor.endereco();
    cliente.NomeInstancia = u"loja1"_s;
    cliente.AplicarConfiguracao(Configuracao::carregar(programa.path()));
    servidor.responder(u"/typebot/start/loja1"_s, 200, "{}");
    cliente.ChamarFluxoTypebot(u"11987654321"_s, u"fluxo"_s, {}, true);
    const auto pedidos = servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].corpoJson()["url"], "https://typebot.loja.test/visualizar");
}

TEST_F(ApiVaVodoveTest, LigacaoSoV2) {
    EXPECT_EQ(m_cliente.FazerLigacao(u"11987654321"_s, 30), QString());
    EXPECT_TRUE(m_servidor.pedidos().isEmpty());

    m_cliente.VersionAPI = TVersionOption::V2;
    m_servidor.responder(u"/call/offer/loja1"_s, 201, R"({"id":"CALL1"})");
    EXPECT_EQ(m_cliente.FazerLigacao(u"11987654321"_s, 30), u"CALL1"_s);
    EXPECT_EQ(m_servidor.pedidos().last().corpo,
              QByteArray(R"({"number":"5511987654321","callDuration":30})"));
    m_servidor.responder(u"/call/offer/loja1"_s, 201, R"({"outro":1})");
    EXPECT_EQ(m_cliente.FazerLigacao(u"11987654321"_s, 30), QString());
    m_servidor.responder(u"/call/offer/loja1"_s, 201, "ok");
    EXPECT_EQ(m_cliente.FazerLigacao(u"11987654321"_s, 30), QString());
    m_servidor.responder(u"/call/offer/loja1"_s, 201, "[]");
    EXPECT_THROW(m_cliente.FazerLigacao(u"11987654321"_s, 30), ErroAplicacao);
}

TEST_F(ApiVaVodoveTest, StatusDaMensagemDoUltimoElemento) {
    conferirRespostas(u"/chat/findStatusMessage/loja1"_s, 200,
                      {
                          {R"([{"status":"SERVER_ACK"},{"status":"READ"}])", u"READ"_s, false},
                          {"[]", QString(), false},
                          {R"([{"status":"READ"},7])", QString(), false},
                          {R"([{"id":"x"}])", QString(), true},
                          {R"({"status":"READ"})", QString(), true},
                          {"nada", QString(), true},
                      },
                      [&] { return m_cliente.StatusDaMensagem(u"MSG1"_s, u"11987654321"_s); });
    EXPECT_EQ(m_servidor.pedidos().first().corpo,
              QByteArray(R"({"where":{"remoteJid":"5511987654321@s.whatsapp.net","id":"MSG1"},)"
                         R"("page":1,"offset":10})"));
}

TEST_F(ApiVaVodoveTest, UrlPorConcatenacaoENomeCodificado) {
    m_cliente.EvolutionApiURL = m_servidor.endereco() + u"/"_s;
    m_cliente.EnviarMensagemDeTexto(u"11987654321"_s, u"oi"_s);
    m_cliente.EvolutionApiURL = m_servidor.endereco();
    m_cliente.NomeInstancia = u"loja 1/../x?y"_s;
    m_cliente.EnviarMensagemDeTexto(u"11987654321"_s, u"oi"_s);
    const auto pedidos = m_servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].caminho, u"//message/sendText/loja1"_s);
    EXPECT_EQ(pedidos[1].caminho, u"/message/sendText/loja%201%2F..%2Fx%3Fy"_s);
}

TEST_F(ApiVaVodoveTest, ChaveVaziaOuComQuebraDeLinha) {
    m_cliente.ChaveApi.clear();
    m_cliente.EnviarMensagemDeTexto(u"11987654321"_s, u"oi"_s);
    const PedidoGravado p = unicoPedido();
    EXPECT_TRUE(p.temCabecalho(u"apikey"_s));
    EXPECT_EQ(p.cabecalho(u"apikey"_s), QString());

    m_cliente.ChaveApi = u"CHAVE\r\nX-Injetado: 1"_s;
    try {
        m_cliente.EnviarMensagemDeTexto(u"11987654321"_s, u"oi"_s);
        FAIL() << "no error";
    } catch (const ErroAplicacao& e) {
        EXPECT_FALSE(e.mensagem().contains(u"CHAVE"_s)); // the key is never shown
    }
    EXPECT_EQ(m_servidor.pedidos().size(), 1);
}

// Proxy settings and proxy variables of the environment change nothing.
TEST_F(ApiVaVodoveTest, NenhumProxy) {
    const QByteArray proxy = "http://127.0.0.1:" + QByteArray::number(portaLivreSemServidor());
    qputenv("https_proxy", proxy);
    qputenv("HTTPS_PROXY", proxy);
    qputenv("ALL_PROXY", proxy);
    m_cliente.ProxyHost = u"127.0.0.1"_s;
    m_cliente.ProxyPort = u"1"_s;
    m_cliente.ProxyProtocol = u"http"_s;
    const QString id = [&] {
        try {
            return m_cliente.EnviarMensagemDeTexto(u"11987654321"_s, u"oi"_s);
        } catch (const ErroAplicacao& e) {
            return e.mensagem();
        }
    }();
    qunsetenv("https_proxy");
    qunsetenv("HTTPS_PROXY");
    qunsetenv("ALL_PROXY");
    EXPECT_EQ(id, u"3EB0TESTE"_s);
    EXPECT_EQ(m_servidor.pedidos().size(), 1);
}

// Errors of the transport and of trust: all raise, none reaches the server as a request.
TEST_F(ApiVaVodoveTest, CertificadoNaoConfiavel) {
    m_cliente.CaCertificados.clear();
    try {
        m_cliente.EnviarMensagemDeTexto(u"11987654321"_s, u"oi"_s);
        FAIL() << "no error";
    } catch (const ErroAplicacao& e) {
        EXPECT_TRUE(e.mensagem().startsWith(u"O certificado do servidor 127.0.0.1:"_s))
            << e.mensagem().toStdString();
    }
    EXPECT_TRUE(m_servidor.pedidos().isEmpty());
}

TEST(ApiVaVodoveTls, NomeDoCertificadoDiferenteDoServidor) {
    ServidorTeste servidor(ServidorTeste::Modo::Https, {u"--nomes"_s, u"DNS:outro.exemplo"_s});
    TApiVaVodove cliente;
    cliente.EvolutionApiURL = servidor.endereco();
    cliente.CaCertificados = servidor.certificado();
    EXPECT_THROW(cliente.EnviarMensagemDeTexto(u"11987654321"_s, u"oi"_s), ErroAplicacao);
    EXPECT_TRUE(servidor.pedidos().isEmpty());
}

TEST(ApiVaVodoveTls, ServidorAteTls12) {
    ServidorTeste servidor(ServidorTeste::Modo::Https, {u"--tls-ate-1-2"_s});
    TApiVaVodove cliente;
    cliente.EvolutionApiURL = servidor.endereco();
    cliente.NomeInstancia = u"a"_s;
    cliente.CaCertificados = servidor.certificado();
    EXPECT_EQ(cliente.EnviarMensagemDeTexto(u"11987654321"_s, u"oi"_s), u"3EB0TESTE"_s);
}

TEST(ApiVaVodoveTls, ArquivoDeCertificadosInvalido) {
    ServidorTeste servidor;
    QTemporaryDir pasta;
    TApiVaVodove cliente;
    cliente.EvolutionApiURL = servidor.endereco();
    cliente.CaCertificados = pasta.filePath(u"nao-existe.pem"_s);
    EXPECT_THROW(cliente.EnviarMensagemDeTexto(u"11987654321"_s, u"oi"_s), ErroAplicacao);
}

TEST(ApiVaVodoveConexao, NadaEscutandoNaPorta) {
    TApiVaVodove cliente;
    cliente.EvolutionApiURL = u"https://127.0.0.1:%1"_s.arg(portaLivreSemServidor());
    try {
        cliente.EnviarMensagemDeTexto(u"11987654321"_s, u"oi"_s);
        FAIL() << "no error";
    } catch (const ErroAplicacao& e) {
        EXPECT_TRUE(e.mensagem().startsWith(u"Não foi possível conectar ao servidor 127.0.0.1:"_s))
            << e.mensagem().toStdString();
    }
}

TEST(ApiVaVodoveConexao, EnderecoInvalido) {
    TApiVaVodove cliente;
    for (const QString& url : {QString(), u"ftp://127.0.0.1"_s, u"file:///etc"_s}) {
        cliente.EvolutionApiURL = url;
        EXPECT_THROW(cliente.EnviarMensagemDeTexto(u"11987654321"_s, u"oi"_s), ErroAplicacao);
    }
}

// The dispatchers: synchronous for the caller-thread operations, queued to the component's
// thread for the worker-thread queries, with the values of the moment.
class ApiComDespachantes : public TApiVaVodove {
public:
    using TApiVaVodove::DoCriarInstancia;
    using TApiVaVodove::DoObterGrupos;
    using TApiVaVodove::DoObterQrCode;
    using TApiVaVodove::DoStatusInstancia;
};

TEST(ApiVaVodoveEventos, DespachantesSemEventoNaoFazemNada) {
    ApiComDespachantes cliente;
    cliente.DoStatusInstancia({u"a"_s, u"open"_s});
    cliente.DoCriarInstancia({});
    cliente.DoObterQrCode(u"QQ=="_s);
    QCoreApplication::processEvents();
}

TEST(ApiVaVodoveEventos, EventoDoChamadorESincrono) {
    ApiComDespachantes cliente;
    QString estado;
    TApiVaVodove* remetente = nullptr;
    cliente.OnStatusInstancia = [&](TApiVaVodove* Sender, const TInstanceStatus& s) {
        remetente = Sender;
        estado = s.State;
    };
    cliente.DoStatusInstancia({u"loja1"_s, u"open"_s});
    EXPECT_EQ(estado, u"open"_s);
    EXPECT_EQ(remetente, &cliente);
}

TEST(ApiVaVodoveEventos, EventoDeThreadChegaNaThreadPrincipalEmFila) {
    ApiComDespachantes cliente;
    QList<QString> recebidos;
    QThread* threadDoEvento = nullptr;
    cliente.OnObterQrCode = [&](TApiVaVodove*, const QString& qr) {
        recebidos << qr;
        threadDoEvento = QThread::currentThread();
    };
    int gruposRecebidos = -1;
    cliente.OnObterGrupos = [&](TApiVaVodove*, const TGrupos& g) { gruposRecebidos = g.size(); };

    std::thread trabalhador([&] {
        QString qr = u"QUJD"_s;
        cliente.DoObterQrCode(qr);
        qr = u"mudou"_s; // the event carries the value of the moment
        TGrupos grupos{TGrupo{}, TGrupo{}};
        cliente.DoObterGrupos(grupos);
    });
    trabalhador.join(); // the worker is gone before its events arrive
    EXPECT_TRUE(recebidos.isEmpty());

    QCoreApplication::processEvents();
    EXPECT_EQ(recebidos, QList<QString>{u"QUJD"_s});
    EXPECT_EQ(threadDoEvento, QCoreApplication::instance()->thread());
    EXPECT_EQ(gruposRecebidos, 2);
}

TEST(ApiVaVodoveEventos, ComponenteDestruidoDescartaEventoEmFila) {
    bool chamado = false;
    {
        ApiComDespachantes cliente;
        cliente.OnObterQrCode = [&](TApiVaVodove*, const QString&) { chamado = true; };
        std::thread([&] { cliente.DoObterQrCode(u"QQ=="_s); }).join();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(chamado);
}

} // namespace
