// The send wrapper: the package delivery's answers against a real HTTPS gateway stand-in, and
// the direct operations against a plain-HTTP server on loopback.
#include "WppEvolution.h"

#include "Configuracao.h"
#include "ErroAplicacao.h"
#include "ImpressaoQt.h"
#include "MensagensGravadas.h"
#include "ServidorTeste.h"
#include "Windows1252.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

const QString kEnviada = u"Mensagem Enviada"_s;
const QString kAninhadoDemais =
    u"Resposta inesperada do servidor do WhatsApp: JSON aninhado em mais de 100 níveis."_s;

class EntregaTest : public testing::Test {
protected:
    EntregaTest() {
        m_configuracao.caCertificados = m_servidor.certificado();
        QFile arquivo(m_arquivoPacote);
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("PK\x05\x06 pacote");
    }

    QString entregar(const TWppEvolution& wpp, const QString& caminho) {
        return wpp.EnviarDocumentVaVodove(u"loja1"_s, m_servidor.endereco(), u"CHAVE-123"_s,
                                          u"55(11) 98765-4321"_s, u"Segue o pacote"_s,
                                          u"Segue o pacote"_s, caminho);
    }
    QString entregar(const QString& caminho) {
        return entregar(TWppEvolution(pasta.path(), m_configuracao), caminho);
    }

    ServidorTeste m_servidor;
    QTemporaryDir pasta;
    QString m_arquivoPacote = pasta.filePath(u"Março2024_Padaria.zip"_s);
    Configuracao m_configuracao;
};

TEST_F(EntregaTest, DocumentoEntregue) {
    EXPECT_EQ(entregar(m_arquivoPacote), kEnviada);
    const auto pedidos = m_servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].caminho, u"/message/sendMedia/loja1"_s);
    EXPECT_EQ(pedidos[0].cabecalho(u"apikey"_s), u"CHAVE-123"_s);
    EXPECT_EQ(pedidos[0].corpo,
              QByteArray(R"({"number":"55(11) 98765-4321","mediatype":"document",)"
                         R"("mimetype":"application/zip","caption":"Segue o pacote",)"
                         R"("fileName":"Março2024_Padaria.zip","media":")") +
                  QByteArray("PK\x05\x06 pacote").toBase64() + "\"}");
}

// Any success status counts, whatever the reply carries, as long as it is no JSON of another
// kind than an object.
TEST_F(EntregaTest, RespostasDeSucesso) {
    const std::pair<int, QByteArray> respostas[] = {
        {201, R"({"key":{"id":"X"}})"}, {200, "{}"}, {201, "recebido"}, {201, ""}};
    for (const auto& [status, corpo] : respostas) {
        SCOPED_TRACE(corpo.toStdString());
        m_servidor.responder(u"/message/sendMedia/loja1"_s, status, corpo);
        EXPECT_EQ(entregar(m_arquivoPacote), kEnviada);
    }
    m_servidor.responder(u"/message/sendMedia/loja1"_s, 201, "[]");
    EXPECT_TRUE(entregar(m_arquivoPacote).startsWith(u"Mensagem não EnviadaResposta inesperada"_s));
}

// The package delivery against a reply nested 100,000 deep: the failure text, no crash.
TEST_F(EntregaTest, RespostaAninhadaDemaisDaTextoDeFalha) {
    m_servidor.responder(u"/message/sendMedia/loja1"_s, 201,
                         R"({"key":{"id":)" + QByteArray(100'000, '[') + QByteArray(100'000, ']') +
                             "}}");
    EXPECT_EQ(entregar(m_arquivoPacote), u"Mensagem não Enviada"_s + kAninhadoDemais);
}

TEST_F(EntregaTest, ErroHttp) {
    m_servidor.responder(u"/message/sendMedia/loja1"_s, 401, R"({"error":"Unauthorized"})");
    EXPECT_EQ(entregar(m_arquivoPacote),
              u"Mensagem não EnviadaO servidor do WhatsApp respondeu com o erro HTTP 401: "
              u"{\"error\":\"Unauthorized\"}"_s);
}

TEST_F(EntregaTest, ServidorInalcancavel) {
    const TWppEvolution wpp(pasta.path(), m_configuracao);
    const QString resposta = wpp.EnviarDocumentVaVodove(
        u"loja1"_s, u"https://127.0.0.1:%1"_s.arg(portaLivreSemServidor()), u"CHAVE-123"_s,
        u"5511987654321"_s, u"m"_s, u"m"_s, m_arquivoPacote);
    EXPECT_TRUE(resposta.startsWith(u"Mensagem não EnviadaNão foi possível conectar"_s))
        << resposta.toStdString();
}

TEST_F(EntregaTest, CertificadoNaoConfiavelNaoEntrega) {
    m_configuracao.caCertificados.clear();
    const QString resposta = entregar(m_arquivoPacote);
    EXPECT_TRUE(resposta.startsWith(u"Mensagem não EnviadaO certificado do servidor"_s))
        << resposta.toStdString();
    EXPECT_TRUE(m_servidor.pedidos().isEmpty());
}

TEST_F(EntregaTest, ArquivoAusenteNaoEntrega) {
    const QString caminho = pasta.filePath(u"nao-gerado.zip"_s);
    EXPECT_EQ(entregar(caminho),
              u"Mensagem não EnviadaO arquivo \"%1\" não foi encontrado."_s.arg(caminho));
    EXPECT_TRUE(m_servidor.pedidos().isEmpty());
}

// The state comes back as the gateway client reads it, a failure's text included.
TEST_F(EntregaTest, EstadoDaInstanciaPeloGateway) {
    const TWppEvolution wpp(pasta.path(), m_configuracao);
    const QString caminho = u"/instance/connectionState/loja1"_s;
    const std::tuple<int, QByteArray, QString> casos[] = {
        {200, R"({"instance":{"instanceName":"loja1","state":"open"}})", u"open"_s},
        {401, "negado", u"Erro HTTP 401: negado"_s},
        {200, "{}",
         u"Erro: Resposta inesperada do servidor do WhatsApp: falta o campo "
         u"\"instance\"."_s},
    };
    for (const auto& [status, resposta, estado] : casos) {
        SCOPED_TRACE(resposta.toStdString());
        m_servidor.responder(caminho, status, resposta);
        EXPECT_EQ(wpp.StatusInstanciaVaVodove(u"loja1"_s, m_servidor.endereco(), u"CHAVE-123"_s),
                  estado);
        const PedidoGravado p = m_servidor.pedidos().last();
        EXPECT_EQ(p.metodo, u"GET"_s);
        EXPECT_EQ(p.caminho, caminho);
        EXPECT_EQ(p.cabecalho(u"apikey"_s), u"CHAVE-123"_s);
    }
    EXPECT_TRUE(wpp.StatusInstanciaVaVodove(
                       u"loja1"_s, u"https://127.0.0.1:%1"_s.arg(portaLivreSemServidor()), {})
                    .startsWith(u"Erro: Não foi possível conectar"_s));
}

TEST_F(EntregaTest, TextoPeloGateway) {
    const TWppEvolution wpp(pasta.path(), m_configuracao);
    EXPECT_EQ(wpp.EnviarTextVaVodove(u"loja1"_s, m_servidor.endereco(), u"CHAVE-123"_s,
                                     u"11987654321"_s, u"oi"_s),
              kEnviada);
    EXPECT_EQ(m_servidor.pedidos().last().corpo,
              QByteArray(R"({"number":"5511987654321","text":"oi","delay":1200})"));
    m_servidor.responder(u"/message/sendText/loja1"_s, 401, "negado");
    EXPECT_EQ(wpp.EnviarTextVaVodove(u"loja1"_s, m_servidor.endereco(), u"CHAVE-123"_s,
                                     u"11987654321"_s, u"oi"_s),
              u"Mensagem não Enviada O servidor do WhatsApp respondeu com o erro HTTP 401: "
              u"negado"_s);
}

QByteArray pngBase64(int largura, int altura) {
    QImage imagem(largura, altura, QImage::Format_RGB32);
    imagem.fill(Qt::black);
    QByteArray png;
    QBuffer memoria(&png);
    memoria.open(QIODevice::WriteOnly);
    imagem.save(&memoria, "PNG");
    return png.toBase64();
}

Configuracao configuracaoDireta(const ServidorTeste& servidor) {
    Configuracao c;
    c.diretoServidor = servidor.hostPorta(); // the loopback server's own port, not 8080
    c.diretoChaveAdmin = u"ABCDEFGHIJ"_s;
    return c;
}

class DiretoTest : public testing::Test {
protected:
    DiretoTest() {
        m_wpp.xTokenClient = u"TOKEN-1"_s;
        m_wpp.xInstanceName = u"inst1"_s;
    }

    void refazerWpp() {
        m_wpp = TWppEvolution(pasta.path(), m_configuracao, &m_mensagens);
        m_wpp.xTokenClient = u"TOKEN-1"_s;
        m_wpp.xInstanceName = u"inst1"_s;
    }

    QByteArray erroGravado() const {
        QFile arquivo(pasta.filePath(u"wpperro.txt"_s));
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray("<ausente>");
    }

    ServidorTeste m_servidor{ServidorTeste::Modo::Http};
    QTemporaryDir pasta;
    Configuracao m_configuracao = configuracaoDireta(m_servidor);
    MensagensGravadas m_mensagens;
    TWppEvolution m_wpp{pasta.path(), m_configuracao, &m_mensagens};
};

TEST_F(DiretoTest, EnviosComSucesso) {
    m_servidor.responder(u"/message/sendText/inst1"_s, 201, "{}");
    m_servidor.responder(u"/message/sendMedia/inst1"_s, 201, "{}");

    EXPECT_EQ(m_wpp.enviarText(u"5511987654321"_s, u"Diga \"olá\" \\ até"_s),
              u"Mensagem enviada."_s);
    EXPECT_EQ(m_wpp.enviarDocument(u"5511987654321"_s, u"nota \"1\".pdf"_s, u"QUJD"_s, u"Nota"_s),
              u"Documento enviado."_s);
    EXPECT_EQ(m_wpp.enviarImagem(u"5511987654321"_s, u"QUJD"_s, u"Foto"_s), u"Imagem enviada."_s);

    const auto pedidos = m_servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 3);
    for (const PedidoGravado& p : pedidos) {
        EXPECT_EQ(p.metodo, u"POST"_s);
        EXPECT_EQ(p.cabecalho(u"Content-Type"_s), u"application/json"_s);
        // with a capital K on this server
        EXPECT_TRUE(std::any_of(p.cabecalhos.begin(), p.cabecalhos.end(),
                                [](const auto& c) { return c.first == u"apiKey"_s; }));
        EXPECT_EQ(p.cabecalho(u"apiKey"_s), u"TOKEN-1"_s);
    }
    EXPECT_EQ(pedidos[0].caminho, u"/message/sendText/inst1"_s);
    // A JSON writer: quotes and backslashes in the values keep the body valid.
    EXPECT_EQ(pedidos[0].corpo, QByteArray(R"({"number":"5511987654321","textMessage":)"
                                           R"({"text":"Diga \"olá\" \\ até"}})"));
    EXPECT_EQ(pedidos[1].caminho, u"/message/sendMedia/inst1"_s);
    EXPECT_EQ(pedidos[1].corpo,
              QByteArray(R"({"number":"5511987654321","mediaMessage":{"mediatype":"document",)"
                         R"("fileName":"nota \"1\".pdf","caption":"Nota","media":"QUJD"}})"));
    EXPECT_EQ(pedidos[2].corpo,
              QByteArray(R"({"number":"5511987654321","mediaMessage":{"mediatype":"image",)"
                         R"("fileName":"","caption":"Foto","media":"QUJD"}})"));
    EXPECT_EQ(erroGravado(), "<ausente>");
    EXPECT_TRUE(m_mensagens.m_lista.isEmpty());
}

// Any status but 201 gives the failure text and leaves the status and the reply in
// "wpperro.txt", one line in Windows-1252, replacing the file of an earlier failure.
TEST_F(DiretoTest, FalhaGravaWpperro) {
    {
        QFile antigo(pasta.filePath(u"wpperro.txt"_s));
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write(QByteArray(500, 'x'));
    }
    const QString respostaTexto = u"{\"erro\":\"Número inválido — ação %1\"}"_s;
    struct Caso {
        std::function<QString()> enviar;
        QString falha;
        int status;
    };
    const Caso casos[] = {
        {[&] { return m_wpp.enviarText(u"551199"_s, u"oi"_s); }, u"Mensagem não enviada."_s, 400},
        {[&] { return m_wpp.enviarDocument(u"551199"_s, u"a.pdf"_s, u"QQ=="_s, u"t"_s); },
         u"Documento não enviada."_s, 200},
        {[&] { return m_wpp.enviarImagem(u"551199"_s, u"QQ=="_s, u"t"_s); },
         u"Imagem não enviada."_s, 500},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.falha.toStdString());
        m_servidor.responder(u"/message/sendText/inst1"_s, c.status, respostaTexto.toUtf8());
        m_servidor.responder(u"/message/sendMedia/inst1"_s, c.status, respostaTexto.toUtf8());
        EXPECT_EQ(c.enviar(), c.falha);
        EXPECT_EQ(erroGravado(), Windows1252::codificar(u"Erro HTTP: %1 - "_s.arg(c.status) +
                                                        respostaTexto + u"\r\n"_s));
    }
    EXPECT_TRUE(erroGravado().contains("N\xFAmero inv\xE1lido \x97 a\xE7\xE3o %1"));
}

TEST_F(DiretoTest, ServidorDiretoInalcancavel) {
    m_configuracao.diretoServidor = u"127.0.0.1:%1"_s.arg(portaLivreSemServidor());
    refazerWpp();
    const QString resposta = m_wpp.enviarText(u"5511987654321"_s, u"oi"_s);
    EXPECT_TRUE(resposta.startsWith(u"Erro na solicitação: Não foi possível conectar"_s))
        << resposta.toStdString();
    EXPECT_EQ(erroGravado(), "<ausente>");

    m_configuracao.diretoServidor.clear();
    refazerWpp();
    EXPECT_EQ(m_wpp.enviarText(u"5511987654321"_s, u"oi"_s),
              u"Erro na solicitação: O servidor direto do WhatsApp não está configurado "
              u"(direto_servidor em quarvel.conf)."_s);
}

TEST_F(DiretoTest, CamposObrigatorios) {
    // The phone and the text are checked first, with errors for the caller and no message.
    m_wpp.xTokenClient.clear();
    try {
        m_wpp.enviarText(QString(), u"oi"_s);
        FAIL() << "no error";
    } catch (const ErroAplicacao& e) {
        EXPECT_EQ(e.mensagem(), u"Informe o Celular"_s);
    }
    try {
        m_wpp.enviarText(u"5511987654321"_s, QString());
        FAIL() << "no error";
    } catch (const ErroAplicacao& e) {
        EXPECT_EQ(e.mensagem(), u"Informe a Mensagem"_s);
    }
    EXPECT_TRUE(m_mensagens.m_lista.isEmpty());

    // Then the two fields: a message, and a stop that shows nothing more.
    EXPECT_THROW(m_wpp.enviarText(u"5511987654321"_s, u"oi"_s), OperacaoAbortada);
    m_wpp.xTokenClient = u"TOKEN-1"_s;
    m_wpp.xInstanceName.clear();
    EXPECT_THROW(m_wpp.enviarImagem(u"5511987654321"_s, u"QQ=="_s, u"t"_s), OperacaoAbortada);
    QImage qr;
    EXPECT_THROW(m_wpp.verStatusConexao(qr), OperacaoAbortada);
    EXPECT_EQ(m_mensagens.m_lista,
              QStringList({u"erro||Informe o Token do Cliente"_s, u"erro||Informe a Instância"_s,
                           u"erro||Informe a Instância"_s}));
    EXPECT_TRUE(m_servidor.pedidos().isEmpty());
}

TEST_F(DiretoTest, CriarInstanciaMostraQrCode) {
    m_wpp.xTokenClient.clear();
    const QByteArray resposta =
        R"({"instance":{"instanceName":"x","status":"created"},"hash":{"apikey":"NOVA-CHAVE"},)"
        R"("settings":{"reject_call":true,"msg_call":"Ocupado"},)"
        R"("qrcode":{"code":"2@abc","base64":"data:image/png;base64,)" +
        pngBase64(7, 5) + "\"}}";
    m_servidor.responder(u"/instance/create"_s, 201, resposta);

    const QImage qr = m_wpp.gerarInstancia();
    EXPECT_EQ(qr.size(), QSize(7, 5));
    EXPECT_EQ(m_wpp.xTokenClient, u"NOVA-CHAVE"_s);
    EXPECT_TRUE(
        QRegularExpression(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s)
            .match(m_wpp.xInstanceName)
            .hasMatch())
        << m_wpp.xInstanceName.toStdString();
    EXPECT_TRUE(m_mensagens.m_lista.isEmpty());

    const PedidoGravado p = m_servidor.pedidos().first();
    EXPECT_EQ(p.caminho, u"/instance/create"_s);
    EXPECT_EQ(p.cabecalho(u"apiKey"_s), u"ABCDEFGHIJ"_s);
    EXPECT_EQ(p.corpo, R"({"instanceName":")" + m_wpp.xInstanceName.toUtf8() +
                           R"(","token":"","qrcode":true})");
}

TEST_F(DiretoTest, CriarInstanciaFalhas) {
    m_servidor.responder(u"/instance/create"_s, 403, R"({"error":"exists"})");
    EXPECT_TRUE(m_wpp.gerarInstancia().isNull());
    m_servidor.responder(u"/instance/create"_s, 201, R"({"hash":{"apikey":"K"},"qrcode":{}})");
    EXPECT_TRUE(m_wpp.gerarInstancia().isNull()); // no picture in the reply
    m_servidor.responder(u"/instance/create"_s, 500, "falhou");
    EXPECT_TRUE(m_wpp.gerarInstancia().isNull());
    ASSERT_EQ(m_mensagens.m_lista.size(), 2);
    EXPECT_EQ(m_mensagens.m_lista[0], u"erro||Já existe uma instancia com mesmo nome."_s);
    EXPECT_EQ(m_mensagens.m_lista[1],
              u"erro||Erro na solicitação: O QR Code recebido não é uma imagem válida."_s);

    m_servidor.responder(u"/instance/create"_s, 201,
                         R"({"hash":{"apikey":)" + QByteArray(100'000, '[') +
                             QByteArray(100'000, ']') + "}}");
    EXPECT_TRUE(m_wpp.gerarInstancia().isNull());
    EXPECT_EQ(m_mensagens.m_lista.last(), u"erro||Erro na solicitação: "_s + kAninhadoDemais);

    m_configuracao.diretoServidor = u"127.0.0.1:%1"_s.arg(portaLivreSemServidor());
    TWppEvolution semServidor(pasta.path(), m_configuracao, &m_mensagens);
    semServidor.gerarInstancia();
    EXPECT_EQ(semServidor.xInstanceName.size(), 36); // named before the request
    EXPECT_TRUE(
        m_mensagens.m_lista.last().startsWith(u"erro||Erro na solicitação: Não foi possível"_s));
}

TEST_F(DiretoTest, EstadoDaConexao) {
    const QString caminho = u"/instance/connect/inst1"_s;
    const QByteArray aninhado = QByteArray(100'000, '[') + QByteArray(100'000, ']');
    struct Caso {
        int status;
        QByteArray resposta;
        QString esperado;
        bool comQr;
    };
    const Caso casos[] = {
        {404, "{}", u"Instancia não existe"_s, false},
        {200, R"({"instance":{"instanceName":"inst1","state":"open"}})", u"open"_s, false},
        {200, R"({"base64":"data:image/png;base64,)" + pngBase64(3, 4) + "\",\"count\":1}",
         QString(), true},
        {200, R"({"base64":"","instance":{"state":"connecting"}})", u"connecting"_s, false},
        {200, R"({"outro":1})", QString(), false},
        {500, "erro", QString(), false},
        {200, R"({"instance":{"state":)" + aninhado + "}}",
         u"Erro na solicitação: "_s + kAninhadoDemais, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta.toStdString());
        m_servidor.responder(caminho, c.status, c.resposta);
        QImage qr;
        EXPECT_EQ(m_wpp.verStatusConexao(qr), c.esperado);
        EXPECT_EQ(qr.size(), c.comQr ? QSize(3, 4) : QSize(0, 0));
    }
    for (const QByteArray& resposta : {QByteArray("nao e json"), QByteArray(R"({"instance":{}})"),
                                       QByteArray(R"({"base64":"QUJD"})")}) {
        SCOPED_TRACE(resposta.toStdString());
        m_servidor.responder(caminho, 200, resposta);
        QImage qr;
        EXPECT_TRUE(m_wpp.verStatusConexao(qr).startsWith(u"Erro na solicitação: "_s));
    }
    const PedidoGravado p = m_servidor.pedidos().first();
    EXPECT_EQ(p.metodo, u"GET"_s);
    EXPECT_EQ(p.cabecalho(u"apiKey"_s), u"TOKEN-1"_s);
    EXPECT_TRUE(m_mensagens.m_lista.isEmpty());
}

} // namespace
