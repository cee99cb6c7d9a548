// Instance administration of the gateway client against the HTTPS stand-in: the requests
// (which key, method, body), the replies, and each operation's way of reporting a failure.
#include "ApiVaVodove.h"
#include "ErroAplicacao.h"
#include "GatewayTeste.h"
#include "ImpressaoQt.h"
#include "VariantJson.h"

#include <QDateTime>
#include <QThread>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

const QByteArray kCorpoCriacao =
    R"({"instanceName":"loja1","token":"CHAVE-123","integration":"WHATSAPP-BAILEYS",)"
    R"("qrcode":true,"reject_call":false,"groupsIgnore":true,"alwaysOnline":false,)"
    R"("readMessages":false,"readStatus":false,"syncFullHistory":false)";

struct CasoPedido {
    const char* nome;
    std::function<void(TApiVaVodove&)> chamada;
    const char* metodo;
    const char* caminho;
    const char* chave;
    QByteArray corpo; // empty: no body and no content type
};

using InstanciasTest = GatewayTeste;

TEST_F(InstanciasTest, PedidosDeCadaOperacao) {
    QString erro;
    const CasoPedido casos[] = {
        {"criar", [&](TApiVaVodove& c) { c.CriarInstancia(erro); }, "POST", "/instance/create",
         "CHAVE-GLOBAL", kCorpoCriacao + "}"},
        {"criar com Typebot",
         [&](TApiVaVodove& c) {
             c.UrlTypeBot = u"https://typebot.exemplo"_s;
             c.NomeTypeBot = u"atendimento"_s;
             c.MensagemNaoReconhecida = u"Não entendi"_s;
             c.CriarInstancia(erro);
         },
         "POST", "/instance/create", "CHAVE-GLOBAL",
         kCorpoCriacao + R"(,"typebot_url":"https://typebot.exemplo","typebot":"atendimento",)"
                         R"("typebot_expire":60,"typebot_keyword_finish":"#SAIR",)"
                         R"("typebot_delay_message":1000,"typebot_unknown_message":"Não entendi",)"
                         R"("typebot_listening_from_me":false})"},
        {"criar com Typebot sem nome do fluxo",
         [&](TApiVaVodove& c) {
             c.UrlTypeBot = u"https://typebot.exemplo"_s;
             c.CriarInstancia(erro);
         },
         "POST", "/instance/create", "CHAVE-GLOBAL", kCorpoCriacao + "}"},
        {"propriedades",
         [&](TApiVaVodove& c) {
             c.AlterarPropriedadesInstancia(true, false, true, false, true, u"Ligue depois"_s,
                                            erro);
         },
         "POST", "/settings/set/loja1", "CHAVE-GLOBAL",
         R"({"reject_call":true,"groups_ignore":false,"always_online":true,)"
         R"("read_messages":false,"read_status":true,"sync_full_history":false,)"
         R"("msg_call":"Ligue depois"})"},
        {"excluir a instância do argumento",
         [](TApiVaVodove& c) { c.DeletarInstancia(u"outra loja"_s); },
         "DELETE",
         "/instance/delete/outra%20loja",
         "CHAVE-GLOBAL",
         {}},
        {"desconectar",
         [](TApiVaVodove& c) { c.DeslogarInstancia(); },
         "DELETE",
         "/instance/logout/loja1",
         "CHAVE-GLOBAL",
         {}},
        {"reiniciar V1",
         [](TApiVaVodove& c) { c.ReiniciarInstancia(); },
         "PUT",
         "/instance/restart/loja1",
         "CHAVE-GLOBAL",
         {}},
        {"reiniciar V2",
         [](TApiVaVodove& c) {
             c.VersionAPI = TVersionOption::V2;
             c.ReiniciarInstancia();
         },
         "POST",
         "/instance/restart/loja1",
         "CHAVE-GLOBAL",
         {}},
        {"reiniciar sem versão",
         [](TApiVaVodove& c) {
             c.VersionAPI = TVersionOption::Unknown;
             c.ReiniciarInstancia();
         },
         "POST",
         "/instance/restart/loja1",
         "CHAVE-GLOBAL",
         {}},
        {"estado",
         [](TApiVaVodove& c) { c.StatusInstancia(); },
         "GET",
         "/instance/connectionState/loja1",
         "CHAVE-123",
         {}},
        {"lista",
         [](TApiVaVodove& c) { c.obterInstancias(); },
         "GET",
         "/instance/fetchInstances",
         "CHAVE-GLOBAL",
         {}},
        {"uma instância, nome codificado",
         [](TApiVaVodove& c) {
             c.NomeInstancia = u"loja 1&x=2"_s;
             c.obterDadosInstancia();
         },
         "GET",
         "/instance/fetchInstances?instanceName=loja%201%26x%3D2",
         "CHAVE-GLOBAL",
         {}},
    };
    for (const CasoPedido& c : casos) {
        SCOPED_TRACE(c.nome);
        TApiVaVodove api;
        api.EvolutionApiURL = m_cliente.EvolutionApiURL;
        api.NomeInstancia = m_cliente.NomeInstancia;
        api.ChaveApi = m_cliente.ChaveApi;
        api.GlobalAPI = m_cliente.GlobalAPI;
        api.CaCertificados = m_cliente.CaCertificados;
        const qsizetype antes = m_servidor.pedidos().size();
        try {
            c.chamada(api);
        } catch (const ErroAplicacao&) {
            // the default reply does not suit every operation; the request is what counts
        }
        const auto pedidos = m_servidor.pedidos();
        ASSERT_EQ(pedidos.size(), antes + 1);
        const PedidoGravado& p = pedidos.last();
        EXPECT_EQ(p.metodo, QString::fromLatin1(c.metodo));
        EXPECT_EQ(p.caminho, QString::fromUtf8(c.caminho));
        EXPECT_EQ(p.cabecalho(u"apikey"_s), QString::fromLatin1(c.chave));
        EXPECT_EQ(p.corpo, c.corpo);
        EXPECT_EQ(p.cabecalho(u"Content-Type"_s),
                  c.corpo.isEmpty() ? QString() : u"application/json"_s);
    }
}

struct CasoCriacao {
    int status;
    QByteArray resposta;
    bool criada;
    const char* chave;       // ChaveApi afterwards
    const char* idInstancia; // of the event's record
};

TEST_F(InstanciasTest, CriacaoLeChaveDaRespostaOuFalhaSemEvento) {
    const CasoCriacao casos[] = {
        {201,
         R"({"instance":{"instanceName":"loja1","instanceId":"id-1","status":"created"},)"
         R"("hash":{"apikey":"NOVA-1"},"qrcode":{"base64":""}})",
         true, "NOVA-1", "id-1"},
        {201, R"({"instance":{"instanceName":"loja1","status":"created"},"hash":"NOVA-2"})", true,
         "NOVA-2", ""},
        {201, R"({"instance":{"instanceName":"loja1","status":"created"},"hash":5})", false,
         "CHAVE-123", ""},
        {201, R"({"instance":{"instanceName":"loja1","status":"created"}})", false, "CHAVE-123",
         ""},
        {201, R"({"instance":{"instanceName":"loja1"},"hash":"X"})", false, "CHAVE-123", ""},
        {201, R"({"instance":"loja1","hash":"X"})", false, "CHAVE-123", ""},
        {201, R"({"instance":{"instanceName":"loja1","status":"created"},"hash":{}})", false,
         "CHAVE-123", ""},
        {201, "criada", false, "CHAVE-123", ""},
        {403, R"({"status":403,"response":{"message":["already in use"]}})", false, "CHAVE-123",
         ""},
    };
    for (const CasoCriacao& c : casos) {
        SCOPED_TRACE(c.resposta.toStdString());
        m_cliente.ChaveApi = u"CHAVE-123"_s;
        EventoRecebido<TInstanceResponse> evento;
        m_cliente.OnCriarInstancia = evento.gravador();
        m_servidor.responder(u"/instance/create"_s, c.status, c.resposta);
        QString erro = u"antigo"_s;
        EXPECT_EQ(m_cliente.CriarInstancia(erro), c.criada);
        EXPECT_EQ(m_cliente.ChaveApi, QString::fromLatin1(c.chave));
        EXPECT_EQ(evento.vezes, c.criada ? 1 : 0); // fired on the calling thread, at once
        EXPECT_EQ(erro.isEmpty(), c.criada) << erro;
        EXPECT_FALSE(erro.contains(u"NOVA"_s) || erro.contains(u"CHAVE"_s)); // keys stay out
        if (c.criada) {
            EXPECT_EQ(evento.valor.InstanceName, u"loja1"_s);
            EXPECT_EQ(evento.valor.Status, u"created"_s);
            EXPECT_EQ(evento.valor.ApiKey, QString::fromLatin1(c.chave));
            EXPECT_EQ(evento.valor.InstanceId, QString::fromLatin1(c.idInstancia));
        }
    }
}

TEST_F(InstanciasTest, CriacaoSemNomeNaoEnvia) {
    m_cliente.NomeInstancia.clear();
    QString erro;
    EXPECT_FALSE(m_cliente.CriarInstancia(erro));
    EXPECT_EQ(erro, u"Informe o nome da instância."_s);
    EXPECT_TRUE(m_servidor.pedidos().isEmpty());
}

TEST_F(InstanciasTest, PropriedadesRelatamFalhaNoTextoDeErro) {
    const struct {
        int status;
        QByteArray resposta;
        bool ok;
        QString erro;
    } casos[] = {
        {201, R"({"settings":{"instanceName":"loja1"}})", true, {}},
        {200, "gravado", false, u"Resposta JSON inválida recebida."_s},
        {200, "[]", false, u"Resposta JSON inválida recebida."_s},
        {400, R"({"status":400,"response":{"message":["msg_call obrigatório","outro"]}})", false,
         u"msg_call obrigatório"_s},
        {400, R"({"response":{"message":[]}})", false, uR"({"response":{"message":[]}})"_s},
        {404, R"({"response":{"message":"texto"}})", false,
         uR"({"response":{"message":"texto"}})"_s},
        {500, "falha interna", false, u"falha interna"_s},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resposta.toStdString());
        m_servidor.responder(u"/settings/set/loja1"_s, c.status, c.resposta);
        QString erro = u"antigo"_s;
        EXPECT_EQ(
            m_cliente.AlterarPropriedadesInstancia(false, true, false, false, false, {}, erro),
            c.ok);
        EXPECT_EQ(erro, c.erro);
    }
}

TEST(InstanciasSemServidor, CadaOperacaoRelataASuaManeira) {
    TApiVaVodove cliente;
    cliente.EvolutionApiURL = u"https://127.0.0.1:%1"_s.arg(portaLivreSemServidor());
    cliente.NomeInstancia = u"loja1"_s;
    const QString semConexao = u"Não foi possível conectar ao servidor 127.0.0.1:"_s;

    QString erro;
    EXPECT_FALSE(cliente.CriarInstancia(erro));
    EXPECT_TRUE(erro.startsWith(semConexao)) << erro;
    EXPECT_FALSE(cliente.AlterarPropriedadesInstancia(true, true, true, true, true, {}, erro));
    EXPECT_TRUE(erro.startsWith(u"Erro ao criar a instância: "_s + semConexao)) << erro;
    EXPECT_FALSE(cliente.DeletarInstancia(u"loja1"_s));
    EXPECT_FALSE(cliente.DeslogarInstancia());
    EXPECT_FALSE(cliente.ReiniciarInstancia());

    int eventos = 0;
    cliente.OnStatusInstancia = [&](TApiVaVodove*, const TInstanceStatus&) { ++eventos; };
    const TInstanceStatus status = cliente.StatusInstancia();
    EXPECT_EQ(status.InstanceName, u"loja1"_s);
    EXPECT_TRUE(status.State.startsWith(u"Erro: "_s + semConexao)) << status.State;
    EXPECT_EQ(eventos, 1);

    bool lista = false;
    cliente.OnObterInstancias = [&](TApiVaVodove*, const TApiVaVodove::TInstances&) {
        lista = true;
    };
    EXPECT_THROW(cliente.obterInstancias(), ErroAplicacao);
    EXPECT_THROW(cliente.obterDadosInstancia(), ErroAplicacao);
    EXPECT_FALSE(lista);
}

TEST_F(InstanciasTest, ExcluirDesconectarReiniciarSoCom200) {
    const std::pair<const char*, std::function<bool()>> operacoes[] = {
        {"/instance/delete/loja1", [&] { return m_cliente.DeletarInstancia(u"loja1"_s); }},
        {"/instance/logout/loja1", [&] { return m_cliente.DeslogarInstancia(); }},
        {"/instance/restart/loja1", [&] { return m_cliente.ReiniciarInstancia(); }},
    };
    for (const auto& [caminho, operacao] : operacoes) {
        for (const auto& [status, esperado] :
             {std::pair{200, true}, std::pair{201, false}, std::pair{204, false},
              std::pair{404, false}, std::pair{500, false}}) {
            SCOPED_TRACE(std::string(caminho) + " " + std::to_string(status));
            m_servidor.responder(QString::fromLatin1(caminho), status, "{}");
            EXPECT_EQ(operacao(), esperado);
        }
    }
}

TEST_F(InstanciasTest, EstadoDaConexaoSempreComEvento) {
    const struct {
        int status;
        QByteArray resposta;
        QString instancia;
        QString estado;
    } casos[] = {
        {200, R"({"instance":{"instanceName":"loja-real","state":"open"}})", u"loja-real"_s,
         u"open"_s},
        {200, R"({"instance":{"instanceName":"loja1","state":null}})", u"loja1"_s, {}},
        {404, R"({"status":404,"error":"Not Found"})", u"loja1"_s,
         uR"(Erro HTTP 404: {"status":404,"error":"Not Found"})"_s},
        {200, R"({"instance":{"instanceName":"loja1"}})", u"loja1"_s,
         u"Erro: Resposta inesperada do servidor do WhatsApp: falta o campo \"state\"."_s},
        {200, R"({"state":"open"})", u"loja1"_s,
         u"Erro: Resposta inesperada do servidor do WhatsApp: falta o campo \"instance\"."_s},
        {200, "aberta", u"loja1"_s,
         u"Erro: Resposta inesperada do servidor do WhatsApp: esperava-se um objeto JSON."_s},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resposta.toStdString());
        EventoRecebido<TInstanceStatus> evento;
        m_cliente.OnStatusInstancia = evento.gravador();
        m_servidor.responder(u"/instance/connectionState/loja1"_s, c.status, c.resposta);
        const TInstanceStatus status = m_cliente.StatusInstancia();
        EXPECT_EQ(status.InstanceName, c.instancia);
        EXPECT_EQ(status.State, c.estado);
        ASSERT_EQ(evento.vezes, 1);
        EXPECT_EQ(evento.valor.State, c.estado);
    }
}

TEST_F(InstanciasTest, ListaLeFormasAninhadaEPlana) {
    m_servidor.responder(u"/instance/fetchInstances"_s, 200, R"([
        {"instance":{"instanceName":"aninhada","instanceId":"id-1","status":"open",
                     "owner":"5511987654321@s.whatsapp.net","profileName":"Padaria",
                     "profilePicUrl":null,"apikey":"K1","integration":"WHATSAPP-BAILEYS"}},
        {"name":"plana","id":"id-2","connectionStatus":"close","ownerJid":"5521999990000@x",
         "owner":"semarroba","token":"K2","clientName":null,"disconnectionReasonCode":401,
         "disconnectionObject":{"a":1},
         "Setting":{"rejectCall":true,"groupsIgnore":"sim","alwaysOnline":true,
                    "msgCall":"Ocupado","createdAt":"2024-03-01T10:00:00Z","updatedAt":null},
         "_count":{"Message":"12","Contact":12,"Chat":"doze"}},
        {"instanceName":null,"name":"ignorado","settings":{"readMessages":true},
         "Setting":{"readStatus":true},"_count":{"Message":12.9,"Contact":99999999999}}
    ])");
    TApiVaVodove::TInstances lista;
    int eventos = 0;
    m_cliente.OnObterInstancias = [&](TApiVaVodove*, const TApiVaVodove::TInstances& i) {
        ++eventos;
        lista = i;
    };
    m_cliente.obterInstancias();
    ASSERT_EQ(eventos, 1);
    ASSERT_EQ(lista.size(), 3);

    const TInstanceDetail& a = lista[0];
    EXPECT_EQ(a.InstanceName, u"aninhada"_s);
    EXPECT_EQ(a.InstanceId, u"id-1"_s);
    EXPECT_EQ(a.ConnectionStatus, u"open"_s);
    EXPECT_EQ(a.PhoneNumber, u"5511987654321"_s);
    EXPECT_EQ(a.Owner, u"Padaria"_s); // the list puts the profile name here
    EXPECT_EQ(a.ProfileName, QString());
    EXPECT_EQ(a.ProfilePictureUrl, QString());
    EXPECT_EQ(a.ApiKey, u"K1"_s);
    EXPECT_EQ(a.Integration, u"WHATSAPP-BAILEYS"_s);

    const TInstanceDetail& b = lista[1];
    EXPECT_EQ(b.InstanceName, u"plana"_s);
    EXPECT_EQ(b.InstanceId, u"id-2"_s);
    EXPECT_EQ(b.ConnectionStatus, u"close"_s);
    EXPECT_EQ(b.PhoneNumber, QString()); // "owner" wins over "ownerJid" and has no "@"
    EXPECT_EQ(b.ApiKey, u"K2"_s);
    EXPECT_EQ(b.ClientName, QString());
    EXPECT_EQ(b.DisconnectionReasonCode, u"401"_s);
    EXPECT_EQ(b.DisconnectionObject, QString());
    EXPECT_TRUE(b.Settings.RejectCall);
    EXPECT_FALSE(b.Settings.GroupsIgnore); // not a JSON Boolean
    EXPECT_TRUE(b.Settings.AlwaysOnline);
    EXPECT_EQ(b.Settings.MsgCall, u"Ocupado"_s);
    EXPECT_EQ(b.Settings.CreatedAt, u"2024-03-01T10:00:00Z"_s);
    EXPECT_EQ(b.Count.MessageCount, 12);
    EXPECT_EQ(b.Count.ContactCount, 12);
    EXPECT_EQ(b.Count.ChatCount, 0);

    const TInstanceDetail& c = lista[2];
    EXPECT_EQ(c.InstanceName, u"null"_s); // the first present member decides
    EXPECT_TRUE(c.Settings.ReadMessages);
    EXPECT_FALSE(c.Settings.ReadStatus); // "settings" is there, "Setting" is not read
    EXPECT_EQ(c.Count.MessageCount, 12);
    EXPECT_EQ(c.Count.ContactCount, 0);
}

TEST_F(InstanciasTest, ListaComRespostaErradaLevantaErroSemEvento) {
    bool chamado = false;
    m_cliente.OnObterInstancias = [&](TApiVaVodove*, const TApiVaVodove::TInstances&) {
        chamado = true;
    };
    const std::pair<int, QByteArray> respostas[] = {{200, R"({"instanceName":"loja1"})"},
                                                    {200, R"([{"name":"a"},"b"])"},
                                                    {200, "lista"},
                                                    {401, R"({"error":"Unauthorized"})"}};
    for (const auto& [status, resposta] : respostas) {
        SCOPED_TRACE(resposta.toStdString());
        m_servidor.responder(u"/instance/fetchInstances"_s, status, resposta);
        EXPECT_THROW(m_cliente.obterInstancias(), ErroAplicacao);
    }
    m_servidor.responder(u"/instance/fetchInstances?instanceName=loja1"_s, 200, "[]");
    EXPECT_THROW(m_cliente.obterDadosInstancia(), ErroAplicacao);
    EXPECT_FALSE(chamado);
}

TEST_F(InstanciasTest, UmaInstancia) {
    TApiVaVodove::TInstances lista;
    int eventos = 0;
    m_cliente.OnObterInstancias = [&](TApiVaVodove*, const TApiVaVodove::TInstances& i) {
        ++eventos;
        lista = i;
    };
    const QString caminho = u"/instance/fetchInstances?instanceName=loja1"_s;
    m_servidor.responder(caminho, 200, R"({"instance":{"instanceName":"loja1","instanceId":"i1",
        "owner":"5511987654321@s.whatsapp.net","profileName":"Padaria","profileStatus":null,
        "profilePictureUrl":{"url":"x"},"status":"open","serverUrl":"https://gw","apikey":"K",
        "integration":{"integration":"WHATSAPP-BUSINESS","webhook_wa_business":"https://wh"}}})");
    m_cliente.obterDadosInstancia();
    ASSERT_EQ(eventos, 1);
    ASSERT_EQ(lista.size(), 1);
    const TInstanceDetail& d = lista[0];
    EXPECT_EQ(d.InstanceName, u"loja1"_s);
    EXPECT_EQ(d.InstanceId, u"i1"_s);
    EXPECT_EQ(d.Owner, u"5511987654321@s.whatsapp.net"_s);
    EXPECT_EQ(d.ProfileName, u"Padaria"_s);
    EXPECT_EQ(d.ProfileStatus, QString());
    EXPECT_EQ(d.ProfilePictureUrl, QString());
    EXPECT_EQ(d.Status, u"open"_s);
    EXPECT_EQ(d.ServerUrl, u"https://gw"_s);
    EXPECT_EQ(d.ApiKey, u"K"_s);
    EXPECT_EQ(d.WebhookWaBusiness, u"https://wh"_s);
    EXPECT_EQ(d.PhoneNumber, QString());
    EXPECT_EQ(d.Integration, QString());

    m_servidor.responder(caminho, 200, R"({"instanceName":"loja1"})");
    m_cliente.obterDadosInstancia();
    EXPECT_EQ(eventos, 1);
}

// The QR code query runs on a worker: the call returns before the gateway has answered, and
// the event arrives on the main thread once the event loop runs.
TEST_F(InstanciasTest, QrCodeChegaNaThreadPrincipal) {
    m_servidor.responder(
        u"/instance/connect/loja1"_s, 200,
        R"({"pairingCode":null,"code":"2@abc","base64":"data:image/png;base64,QUJD"})", 0.3);
    EventoRecebido<QString> evento;
    m_cliente.OnObterQrCode = evento.gravador();
    m_cliente.ObterQrCode();
    EXPECT_FALSE(evento.chegou());
    ASSERT_TRUE(esperarEventos([&] { return evento.chegou(); }));
    EXPECT_EQ(evento.vezes, 1);
    EXPECT_EQ(evento.valor, u"data:image/png;base64,QUJD"_s);
    EXPECT_EQ(evento.thread, QThread::currentThread());
    const PedidoGravado p = unicoPedido();
    EXPECT_EQ(p.metodo, u"GET"_s);
    EXPECT_EQ(p.cabecalho(u"apikey"_s), u"CHAVE-123"_s);
    EXPECT_FALSE(p.temCabecalho(u"Content-Type"_s));
}

TEST_F(InstanciasTest, QrCodeComFalhaNaoDisparaEvento) {
    EventoRecebido<QString> evento;
    m_cliente.OnObterQrCode = evento.gravador();
    const std::pair<int, QByteArray> respostas[] = {
        {500, R"({"error":"x"})"}, {200, R"({"code":"2@abc"})"}, {200, "qr"}};
    qsizetype pedidos = 0;
    for (const auto& [status, resposta] : respostas) {
        SCOPED_TRACE(resposta.toStdString());
        m_servidor.responder(u"/instance/connect/loja1"_s, status, resposta);
        m_cliente.ObterQrCode();
        ASSERT_TRUE(esperarPedidos(m_servidor, ++pedidos));
    }
    esperarFimSemEvento(m_servidor, pedidos);
    EXPECT_FALSE(evento.chegou());
}

// The host may let the component go while a worker is still waiting for the gateway: the
// worker neither touches it nor delivers anything.
TEST_F(InstanciasTest, ComponenteLiberadoDuranteConsulta) {
    m_servidor.responder(u"/instance/connect/loja1"_s, 200, R"({"base64":"QUJD"})", 0.3);
    bool chamado = false;
    auto api = std::make_unique<TApiVaVodove>();
    api->EvolutionApiURL = m_servidor.endereco();
    api->NomeInstancia = u"loja1"_s;
    api->CaCertificados = m_servidor.certificado();
    api->OnObterQrCode = [&](TApiVaVodove*, const QString&) { chamado = true; };
    api->ObterQrCode();
    api->NomeInstancia = u"mudou"_s; // the request was prepared at the call
    api.reset();
    esperarFimSemEvento(m_servidor);
    esperarEventos([] { return false; }, 400); // past the server's delay
    EXPECT_FALSE(chamado);
    EXPECT_EQ(m_servidor.pedidos().first().caminho, u"/instance/connect/loja1"_s);
}

TEST(VariantToJSON, TiposDeValor) {
    const QDateTime momento(QDate(2024, 3, 5), QTime(10, 20, 30, 40));
    const std::pair<QVariant, Json> casos[] = {
        {QVariant(), nullptr},
        {QVariant::fromValue(nullptr), nullptr},
        {QVariant(true), true},
        {QVariant(false), false},
        {QVariant(short(-7)), -7},
        {QVariant(42), 42},
        {QVariant(qlonglong(-2147483648LL)), -2147483648LL},
        {QVariant(2.5), 2.5},
        {QVariant(1.5f), 1.5},
        {QVariant(u"texto"_s), "texto"},
        {QVariant(uint(7)), "7"},
        {QVariant(momento), "2024-03-05T10:20:30.040Z"},
        {QVariant(QDate(2024, 12, 31)), "2024-12-31T00:00:00.000Z"},
        {QVariant(QVariantList{1, u"a"_s, QVariant(), QVariantList{true}}),
         Json::parse(R"([1,"a",null,[true]])")},
    };
    for (const auto& [valor, esperado] : casos) {
        SCOPED_TRACE(valor.toString().toStdString());
        EXPECT_EQ(VariantToJSON(valor), esperado);
    }
    EXPECT_THROW(VariantToJSON(QVariant(qlonglong(1) << 40)), ErroAplicacao);
    EXPECT_THROW(VarToInt(QVariant(u"doze"_s)), ErroAplicacao);
    EXPECT_EQ(VarToInt(QVariant(u"12"_s)), 12);
    EXPECT_THROW(VarToFloat(QVariant(u"x"_s)), ErroAplicacao);
}

} // namespace
