// Contacts, groups, labels, profiles, pictures and the server version against the HTTPS
// stand-in: the requests, the replies, and each operation's way of reporting a failure.
#include "ApiVaVodove.h"
#include "ErroAplicacao.h"
#include "GatewayTeste.h"
#include "ImpressaoQt.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <array>
#include <functional>
#include <tuple>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

QByteArray imagem(const char* formato, QRgb cor) {
    QImage figura(4, 3, QImage::Format_RGB32);
    figura.fill(cor);
    QByteArray bytes;
    QBuffer saida(&bytes);
    saida.open(QIODevice::WriteOnly);
    figura.save(&saida, formato);
    return bytes;
}

class ConsultasTest : public GatewayTeste {
protected:
    ConsultasTest() { m_cliente.PastaPrograma = pasta.path(); }

    QString pastaFotos() const { return pasta.filePath(u"foto_perfil"_s); }

    // The gateway names the picture at `caminho` of the stand-in itself; returns its URL.
    QString apontarFoto(const QString& caminho) {
        const QString url = m_servidor.endereco() + caminho;
        m_servidor.responder(u"/chat/fetchProfilePictureUrl/loja1"_s, 200,
                             R"({"wuid":"5511987654321@s.whatsapp.net","profilePictureUrl":")" +
                                 url.toUtf8() + "\"}");
        return url;
    }

    QTemporaryDir pasta;
};

struct CasoPedido {
    const char* nome;
    std::function<void(TApiVaVodove&)> chamada;
    const char* metodo;
    const char* caminho;
    QByteArray corpo; // empty: no body and no content type
};

// Every query sends the instance key, never the administration key.
TEST_F(ConsultasTest, PedidosDeCadaOperacao) {
    QString erro;
    const CasoPedido casos[] = {
        {"contatos", [](TApiVaVodove& c) { c.ObterContatos(); }, "POST", "/chat/findContacts/loja1",
         R"({"where":{}})"},
        {"membros",
         [&](TApiVaVodove& c) { c.ObterMembrosGrupo(u"120363@g.us"_s, erro); },
         "GET",
         "/group/participants/loja1?groupJid=120363%40g.us",
         {}},
        {"grupos",
         [](TApiVaVodove& c) { c.ObterGrupos(); },
         "GET",
         "/group/fetchAllGroups/loja1?getParticipants=false",
         {}},
        {"etiquetas",
         [](TApiVaVodove& c) { c.ObterEtiquetas(); },
         "GET",
         "/label/findLabels/loja1",
         {}},
        {"pôr etiqueta",
         [](TApiVaVodove& c) { c.AdicionarEtiquetaAoContato(u"+55 (11) 98765-4321"_s, u"3"_s); },
         "POST", "/label/handleLabel/loja1",
         R"({"number":"5511987654321","labelId":"3","action":"add"})"},
        {"tirar etiqueta",
         [](TApiVaVodove& c) { c.RemoverEtiquetaAoContato(u"11 98765-4321"_s, u"3"_s); }, "POST",
         "/label/handleLabel/loja1", R"({"number":"11987654321","labelId":"3","action":"remove"})"},
        {"foto", [](TApiVaVodove& c) { c.ObterFotoPerfil(u"(11) 98765-4321"_s, false); }, "POST",
         "/chat/fetchProfilePictureUrl/loja1", R"({"number":"5511987654321"})"},
        {"perfil", [&](TApiVaVodove& c) { c.ObterDadosContato(u"11987654321"_s, erro); }, "POST",
         "/chat/fetchProfile/loja1", R"({"number":"5511987654321@s.whatsapp.net"})"},
        {"números", [&](TApiVaVodove& c) { c.ExistWhats(u"11987654321, (21) 3456-7890"_s, erro); },
         "POST", "/chat/whatsappNumbers/loja1", R"({"numbers":["5511987654321","5521934567890"]})"},
        {"versão", [](TApiVaVodove& c) { c.ObterVersaoServidor(); }, "GET", "/", {}},
    };
    for (const CasoPedido& c : casos) {
        SCOPED_TRACE(c.nome);
        const qsizetype antes = m_servidor.pedidos().size();
        try {
            c.chamada(m_cliente);
        } catch (const ErroAplicacao&) {
            // the default reply does not suit every operation; the request is what counts
        }
        ASSERT_TRUE(esperarPedidos(m_servidor, antes + 1));
        const PedidoGravado p = m_servidor.pedidos().last();
        EXPECT_EQ(p.metodo, QString::fromLatin1(c.metodo));
        EXPECT_EQ(p.caminho, QString::fromUtf8(c.caminho));
        EXPECT_EQ(p.cabecalho(u"apikey"_s), u"CHAVE-123"_s);
        EXPECT_EQ(p.corpo, c.corpo);
        EXPECT_EQ(p.cabecalho(u"Content-Type"_s),
                  c.corpo.isEmpty() ? QString() : u"application/json"_s);
    }
    esperarEventos([] { return false; }, 200); // let the workers end before the server goes
}

TEST_F(ConsultasTest, PerfilLevaUserAgentAntesDaChave) {
    QString erro;
    m_cliente.ObterDadosContato(u"11987654321"_s, erro);
    QStringList nomes;
    for (const auto& [nome, valor] : unicoPedido().cabecalhos)
        if (nome != u"Host"_s && nome != u"Accept"_s && nome != u"Content-Length"_s)
            nomes << nome + u": "_s + valor;
    EXPECT_EQ(nomes, (QStringList{u"Content-Type: application/json"_s,
                                  u"User-Agent: insomnia/2023.5.8"_s, u"apikey: CHAVE-123"_s}));
}

TEST_F(ConsultasTest, ContatosDaResposta) {
    m_servidor.responder(u"/chat/findContacts/loja1"_s, 200, R"([
        {"remoteJid":"5511987654321@s.whatsapp.net","pushName":"Ana","profilePicUrl":"https://p/a"},
        {"remoteJid":null,"jid":"5511000000000@s.whatsapp.net","pushName":null,"name":"Bia"},
        {"jid":"120363@g.us","name":"Grupo","profilePicUrl":null,"profilePictureUrl":"x"},
        {"number":5511,"profilePictureUrl":"https://p/d"},
        {"id":"a@s.whatsapp.net@s.whatsapp.net"},
        {}
    ])");
    TContatos contatos;
    int eventos = 0;
    m_cliente.OnObterContatos = [&](TApiVaVodove*, const TContatos& c) {
        ++eventos;
        contatos = c;
    };
    m_cliente.ObterContatos();
    ASSERT_EQ(eventos, 1); // on the calling thread, before the call returns
    const QList<std::array<QString, 3>> esperados = {
        {u"5511987654321"_s, u"Ana"_s, u"https://p/a"_s},
        {QString(), QString(), QString()},
        {u"120363@g.us"_s, u"Grupo"_s, QString()},
        {u"5511"_s, QString(), u"https://p/d"_s},
        {u"a"_s, QString(), QString()},
        {QString(), QString(), QString()},
    };
    ASSERT_EQ(contatos.size(), esperados.size());
    for (qsizetype i = 0; i < contatos.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(contatos[i].fone, esperados[i][0]);
        EXPECT_EQ(contatos[i].Nome, esperados[i][1]);
        EXPECT_EQ(contatos[i].foto, esperados[i][2]);
    }
}

TEST_F(ConsultasTest, ContatosComFalhaLevantamErroSemEvento) {
    bool chamado = false;
    m_cliente.OnObterContatos = [&](TApiVaVodove*, const TContatos&) { chamado = true; };
    const std::pair<int, QByteArray> respostas[] = {{200, R"({"remoteJid":"x"})"},
                                                    {200, R"([{"remoteJid":"x"},"y"])"},
                                                    {200, "contatos"},
                                                    {401, "negado"}};
    for (const auto& [status, resposta] : respostas) {
        SCOPED_TRACE(resposta.toStdString());
        m_servidor.responder(u"/chat/findContacts/loja1"_s, status, resposta);
        EXPECT_THROW(m_cliente.ObterContatos(), ErroAplicacao);
    }
    EXPECT_FALSE(chamado);
}

TEST_F(ConsultasTest, MembrosDoGrupo) {
    const QString caminho = u"/group/participants/loja1?groupJid=g1"_s;
    const struct {
        int status;
        QByteArray resposta;
        QList<std::pair<QString, bool>> membros;
        QString erro;
    } casos[] = {
        {200,
         R"({"participants":[{"id":"a@s.whatsapp.net","admin":"superadmin"},)"
         R"({"id":"b@s.whatsapp.net","admin":null},{"id":"c","admin":""}]})",
         {{u"a@s.whatsapp.net"_s, true}, {u"b@s.whatsapp.net"_s, false}, {u"c"_s, false}},
         {}},
        {200, "sem json", {}, {}},
        {200,
         R"({"id":"g1"})",
         {},
         u"Erro ao obter membros do grupo: Resposta inesperada do servidor do WhatsApp: falta o "
         u"campo \"participants\"."_s},
        {200,
         R"({"participants":[{"id":"a","admin":"admin"},{"id":"b"},{"id":"c","admin":""}]})",
         {{u"a"_s, true}, {u"b"_s, false}, {QString(), false}},
         u"Erro ao obter membros do grupo: Resposta inesperada do servidor do WhatsApp: falta o "
         u"campo \"admin\"."_s},
        {404,
         R"({"error":"grupo não existe"})",
         {},
         uR"(Erro ao obter membros do grupo: {"error":"grupo não existe"})"_s},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resposta.toStdString());
        m_servidor.responder(caminho, c.status, c.resposta);
        QString erro = u"antigo"_s;
        const TGrupoMembros membros = m_cliente.ObterMembrosGrupo(u"g1"_s, erro);
        QList<std::pair<QString, bool>> lidos;
        for (const TGrupoMembro& m : membros)
            lidos.append({m.ID, m.Admin});
        EXPECT_EQ(lidos, c.membros);
        EXPECT_EQ(erro, c.erro);
    }
}

TEST_F(ConsultasTest, GruposChegamNaThreadPrincipal) {
    m_servidor.responder(u"/group/fetchAllGroups/loja1?getParticipants=false"_s, 200, R"([
        {"id":"120363@g.us","subject":"Loja","subjectOwner":"5511@s.whatsapp.net",
         "subjectTime":1710000000,"creation":1700000000123,"owner":"5511@s.whatsapp.net",
         "desc":"Avisos","descId":"D1","restrict":true,"announce":false},
        {"id":"2@g.us","subjectTime":"1710000000","creation":1.7e9,"restrict":"true",
         "announce":true,"desc":null}
    ])",
                         0.2);
    EventoRecebido<TGrupos> evento;
    m_cliente.OnObterGrupos = evento.gravador();
    m_cliente.ObterGrupos();
    EXPECT_FALSE(evento.chegou());
    ASSERT_TRUE(esperarEventos([&] { return evento.chegou(); }));
    EXPECT_EQ(evento.thread, QThread::currentThread());
    const TGrupos& g = evento.valor;
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(g[0].ID, u"120363@g.us"_s);
    EXPECT_EQ(g[0].Subject, u"Loja"_s);
    EXPECT_EQ(g[0].SubjectOwner, u"5511@s.whatsapp.net"_s);
    EXPECT_EQ(g[0].SubjectTime, 1710000000);
    EXPECT_EQ(g[0].Creation, 1700000000123);
    EXPECT_EQ(g[0].Owner, u"5511@s.whatsapp.net"_s);
    EXPECT_EQ(g[0].Desc, u"Avisos"_s);
    EXPECT_EQ(g[0].DescId, u"D1"_s);
    EXPECT_TRUE(g[0].Restrict);
    EXPECT_FALSE(g[0].Announce);
    EXPECT_EQ(g[1].SubjectTime, 0); // a text is not taken
    EXPECT_EQ(g[1].Creation, 1700000000);
    EXPECT_FALSE(g[1].Restrict); // neither is the text true
    EXPECT_TRUE(g[1].Announce);
    EXPECT_EQ(g[1].Subject, QString());
}

TEST_F(ConsultasTest, EtiquetasChegamNaThreadPrincipal) {
    m_servidor.responder(u"/label/findLabels/loja1"_s, 200,
                         R"([{"id":"1","name":"Novo cliente","color":1,"predefinedId":"1"},
                           {"id":"2","name":"Pago","color":null}])");
    EventoRecebido<TEtiquetas> evento;
    m_cliente.OnObterEtiquetas = evento.gravador();
    m_cliente.ObterEtiquetas();
    ASSERT_TRUE(esperarEventos([&] { return evento.chegou(); }));
    EXPECT_EQ(evento.thread, QThread::currentThread());
    ASSERT_EQ(evento.valor.size(), 2);
    EXPECT_EQ(evento.valor[0].Name, u"Novo cliente"_s);
    EXPECT_EQ(evento.valor[0].Color, u"1"_s);
    EXPECT_EQ(evento.valor[0].PredefinedId, u"1"_s);
    EXPECT_EQ(evento.valor[1].ID, u"2"_s);
    EXPECT_EQ(evento.valor[1].Color, QString());
    EXPECT_EQ(evento.valor[1].PredefinedId, QString());
}

TEST_F(ConsultasTest, ConsultasEmThreadComFalhaNaoDisparamEvento) {
    EventoRecebido<TGrupos> grupos;
    EventoRecebido<TEtiquetas> etiquetas;
    EventoRecebido<TFotoPerfilResponse> foto;
    m_cliente.OnObterGrupos = grupos.gravador();
    m_cliente.OnObterEtiquetas = etiquetas.gravador();
    m_cliente.OnObterFotoPerfil = foto.gravador();
    const QString caminhoGrupos = u"/group/fetchAllGroups/loja1?getParticipants=false"_s;
    const QString caminhoEtiquetas = u"/label/findLabels/loja1"_s;
    const QString caminhoFoto = u"/chat/fetchProfilePictureUrl/loja1"_s;
    const std::tuple<QString, int, QByteArray, std::function<void()>> casos[] = {
        {caminhoGrupos, 500, "erro", [&] { m_cliente.ObterGrupos(); }},
        {caminhoGrupos, 200, R"({"id":"1"})", [&] { m_cliente.ObterGrupos(); }},
        {caminhoGrupos, 200, R"([{"id":"1"},2])", [&] { m_cliente.ObterGrupos(); }},
        {caminhoEtiquetas, 401, "negado", [&] { m_cliente.ObterEtiquetas(); }},
        {caminhoEtiquetas, 200, "etiquetas", [&] { m_cliente.ObterEtiquetas(); }},
        {caminhoFoto, 404, "{}", [&] { m_cliente.ObterFotoPerfil(u"11987654321"_s, false); }},
        {caminhoFoto, 200, R"({"wuid":"x"})",
         [&] { m_cliente.ObterFotoPerfil(u"11987654321"_s, false); }},
    };
    qsizetype pedidos = 0;
    for (const auto& [caminho, status, resposta, chamada] : casos) {
        SCOPED_TRACE(resposta.toStdString());
        m_servidor.responder(caminho, status, resposta);
        chamada();
        ASSERT_TRUE(esperarPedidos(m_servidor, ++pedidos));
    }
    esperarFimSemEvento(m_servidor, pedidos);
    EXPECT_FALSE(grupos.chegou() || etiquetas.chegou() || foto.chegou());
}

TEST_F(ConsultasTest, EtiquetaNoContatoSoCom200) {
    for (const auto& [status, esperado] :
         {std::pair{200, true}, std::pair{201, false}, std::pair{400, false}}) {
        SCOPED_TRACE(status);
        m_servidor.responder(u"/label/handleLabel/loja1"_s, status, "{}");
        EXPECT_EQ(m_cliente.AdicionarEtiquetaAoContato(u"11987654321"_s, u"1"_s), esperado);
        EXPECT_EQ(m_cliente.RemoverEtiquetaAoContato(u"11987654321"_s, u"1"_s), esperado);
    }
}

TEST_F(ConsultasTest, DadosDoContato) {
    const QString caminho = u"/chat/fetchProfile/loja1"_s;
    const QString prefixo = u"Erro ao obter dados do contato: "_s;
    const struct {
        int status;
        QByteArray resposta;
        QString fone, nome, foto, erro;
    } casos[] = {
        {200,
         R"({"wuid":"5511@s.whatsapp.net","name":"Ana","picture":"https://p/a"})",
         u"5511@s.whatsapp.net"_s,
         u"Ana"_s,
         u"https://p/a"_s,
         {}},
        {200,
         R"({"wuid":"5511@s.whatsapp.net","picture":null,"status":"ok"})",
         u"5511@s.whatsapp.net"_s,
         {},
         {},
         {}},
        {200,
         R"({"wuid":"5511","name":"Ana"})",
         u"5511"_s,
         {},
         {},
         prefixo + u"Resposta inesperada do servidor do WhatsApp: falta o campo \"picture\"."_s},
        {200,
         R"({"name":"Ana","picture":"p"})",
         {},
         {},
         {},
         prefixo + u"Resposta inesperada do servidor do WhatsApp: falta o campo \"wuid\"."_s},
        {200, "{}", {}, {}, {}, {}},
        {200, "perfil", {}, {}, {}, {}},
        {200,
         R"(["a"])",
         {},
         {},
         {},
         prefixo + u"Resposta inesperada do servidor do WhatsApp: esperava-se um objeto JSON."_s},
        {500, R"({"error":"falhou"})", {}, {}, {}, prefixo + uR"({"error":"falhou"})"_s},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resposta.toStdString());
        m_servidor.responder(caminho, c.status, c.resposta);
        QString erro = u"antigo"_s;
        const TContato contato = m_cliente.ObterDadosContato(u"11987654321"_s, erro);
        EXPECT_EQ(contato.fone, c.fone);
        EXPECT_EQ(contato.Nome, c.nome);
        EXPECT_EQ(contato.foto, c.foto);
        EXPECT_EQ(erro, c.erro);
    }
}

TEST_F(ConsultasTest, NumerosComWhatsApp) {
    const QString caminho = u"/chat/whatsappNumbers/loja1"_s;
    const QString prefixo = u"Erro ao verificar número: "_s;
    const struct {
        int status;
        QByteArray resposta;
        std::optional<Json> resultado;
        QString erro;
    } casos[] = {
        {200,
         R"([{"exists":true,"jid":"5511@s.whatsapp.net","number":"5511"},{"exists":false}])",
         Json::parse(R"([{"exists":true,"jid":"5511@s.whatsapp.net","number":"5511"},)"
                     R"({"exists":false}])"),
         {}},
        {200, "talvez", std::nullopt, u"Resposta inválida do servidor."_s},
        {200, R"({"exists":true})", std::nullopt,
         prefixo + u"Resposta inesperada do servidor do WhatsApp: esperava-se uma lista JSON."_s},
        {200, R"([{"exists":true},3,{"exists":false}])", Json::parse(R"([{"exists":true}])"),
         prefixo + u"Resposta inesperada do servidor do WhatsApp: esperava-se um objeto JSON."_s},
        {400, "número inválido", std::nullopt, prefixo + u"número inválido"_s},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resposta.toStdString());
        m_servidor.responder(caminho, c.status, c.resposta);
        QString erro = u"antigo"_s;
        EXPECT_EQ(m_cliente.ExistWhats(u"11987654321"_s, erro), c.resultado);
        EXPECT_EQ(erro, c.erro);
    }
}

TEST_F(ConsultasTest, VersaoDoServidorEscolheFormaDosCorpos) {
    const struct {
        int status;
        QByteArray resposta;
        QString texto;
        TVersionOption versao;
    } casos[] = {
        {200, R"({"status":200,"message":"Welcome","version":"2.1.1"})", u"2.1.1"_s,
         TVersionOption::V2},
        {200, R"({"version":"1.8.2"})", u"1.8.2"_s, TVersionOption::V1},
        {200, R"({"version":"3.0"})", u"Versão desconhecida: 3.0"_s, TVersionOption::Unknown},
        {200, R"({"version":2})", u"2"_s, TVersionOption::V2},
        {200, "<html>Evolution</html>", QString(), TVersionOption::V2}, // unchanged
        {200, R"({"message":"Welcome"})",
         u"Erro: Resposta inesperada do servidor do WhatsApp: falta o campo \"version\"."_s,
         TVersionOption::Unknown},
        {401, "negado", u"Erro: O servidor do WhatsApp respondeu com o erro HTTP 401: negado"_s,
         TVersionOption::Unknown},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resposta.toStdString());
        m_cliente.VersionAPI = TVersionOption::V2;
        m_servidor.responder(u"/"_s, c.status, c.resposta);
        EXPECT_EQ(m_cliente.ObterVersaoServidor(), c.texto);
        EXPECT_EQ(m_cliente.VersionAPI, c.versao);
    }
}

TEST(ConsultasSemServidor, CadaOperacaoRelataASuaManeira) {
    TApiVaVodove cliente;
    cliente.EvolutionApiURL = u"https://127.0.0.1:%1"_s.arg(portaLivreSemServidor());
    cliente.NomeInstancia = u"loja1"_s;
    const QString semConexao = u"Não foi possível conectar ao servidor 127.0.0.1:"_s;

    EXPECT_THROW(cliente.ObterContatos(), ErroAplicacao);
    QString erro;
    EXPECT_TRUE(cliente.ObterMembrosGrupo(u"g"_s, erro).isEmpty());
    EXPECT_TRUE(erro.startsWith(u"Erro ao obter membros do grupo: "_s + semConexao)) << erro;
    cliente.ObterDadosContato(u"11987654321"_s, erro);
    EXPECT_TRUE(erro.startsWith(u"Erro ao obter dados do contato: "_s + semConexao)) << erro;
    EXPECT_FALSE(cliente.ExistWhats(u"11987654321"_s, erro).has_value());
    EXPECT_TRUE(erro.startsWith(u"Erro ao verificar número: "_s + semConexao)) << erro;
    EXPECT_FALSE(cliente.AdicionarEtiquetaAoContato(u"11987654321"_s, u"1"_s));
    EXPECT_TRUE(cliente.ObterVersaoServidor().startsWith(u"Erro: "_s + semConexao));
    EXPECT_EQ(cliente.VersionAPI, TVersionOption::Unknown);
}

// The picture goes to "foto_perfil" under the number, downloaded without the gateway key.
TEST_F(ConsultasTest, FotoDePerfilGravadaNaPasta) {
    const QByteArray jpeg = imagem("JPEG", qRgb(200, 10, 10));
    m_servidor.responderBinario(u"/pps/foto.jpg?oh=1&oe=2"_s, 200, jpeg, "image/jpeg");
    const QString url = apontarFoto(u"/pps/foto.jpg?oh=1&oe=2"_s);
    EventoRecebido<TFotoPerfilResponse> evento;
    m_cliente.OnObterFotoPerfil = evento.gravador();
    m_cliente.ObterFotoPerfil(u"(11) 98765-4321"_s, true);
    ASSERT_TRUE(esperarEventos([&] { return evento.chegou(); }));
    EXPECT_EQ(evento.thread, QThread::currentThread());

    const QString esperado = QDir(pastaFotos()).filePath(u"5511987654321.jpg"_s);
    EXPECT_EQ(evento.valor.WUID, u"5511987654321@s.whatsapp.net"_s);
    EXPECT_EQ(evento.valor.ProfilePictureURL, url);
    EXPECT_EQ(evento.valor.Filepath, esperado);
    QFile arquivo(esperado);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), jpeg);
    EXPECT_EQ(QDir(pastaFotos()).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"5511987654321.jpg"_s});

    const auto pedidos = m_servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[1].metodo, u"GET"_s);
    EXPECT_FALSE(pedidos[1].temCabecalho(u"apikey"_s));
}

TEST_F(ConsultasTest, FotoSemGravarNaoBaixa) {
    m_servidor.responder(u"/chat/fetchProfilePictureUrl/loja1"_s, 200,
                         R"({"wuid":"5511987654321@s.whatsapp.net","profilePictureUrl":null})");
    EventoRecebido<TFotoPerfilResponse> evento;
    m_cliente.OnObterFotoPerfil = evento.gravador();
    m_cliente.ObterFotoPerfil(u"11987654321"_s, false);
    ASSERT_TRUE(esperarEventos([&] { return evento.chegou(); }));
    EXPECT_EQ(evento.valor.ProfilePictureURL, QString());
    EXPECT_EQ(evento.valor.Filepath, QString());
    EXPECT_FALSE(QDir(pastaFotos()).exists());
    EXPECT_EQ(m_servidor.pedidos().size(), 1);
}

// A group address passes the number formatting unchanged; whatever it holds, the file stays
// inside the picture folder.
TEST_F(ConsultasTest, FotoComNomePerigosoFicaNaPasta) {
    m_servidor.responderBinario(u"/f.jpg"_s, 200, "bytes", "image/jpeg");
    apontarFoto(u"/f.jpg"_s);
    EventoRecebido<TFotoPerfilResponse> evento;
    m_cliente.OnObterFotoPerfil = evento.gravador();
    m_cliente.ObterFotoPerfil(u"../../x/.ssh\\a@g.us"_s, true);
    ASSERT_TRUE(esperarEventos([&] { return evento.chegou(); }));
    EXPECT_EQ(evento.valor.Filepath, QDir(pastaFotos()).filePath(u"_._.._x_.ssh_a@g.us.jpg"_s));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{u"foto_perfil"_s});
    EXPECT_EQ(QDir(pastaFotos()).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"_._.._x_.ssh_a@g.us.jpg"_s});
}

TEST_F(ConsultasTest, FotoQueNaoBaixaNaoDisparaEventoNemGrava) {
    m_servidor.responderBinario(u"/f.jpg"_s, 404, "não há", "text/plain");
    apontarFoto(u"/f.jpg"_s);
    EventoRecebido<TFotoPerfilResponse> evento;
    m_cliente.OnObterFotoPerfil = evento.gravador();
    m_cliente.ObterFotoPerfil(u"11987654321"_s, true);
    esperarFimSemEvento(m_servidor, 2);
    EXPECT_FALSE(evento.chegou());
    EXPECT_TRUE(QDir(pastaFotos()).isEmpty());
}

TEST_F(ConsultasTest, ImagemDaUrl) {
    const QByteArray jpeg = imagem("JPEG", qRgb(0, 0, 255));
    m_servidor.responderBinario(u"/a.jpg"_s, 200, jpeg, "image/jpeg");
    m_servidor.responderBinario(u"/b.png"_s, 200, imagem("PNG", qRgb(0, 0, 255)), "image/png");
    m_servidor.responderBinario(u"/c.jpg"_s, 404, "não há", "text/plain");

    QImage figura;
    m_cliente.CarregarImagemDaUrl(m_servidor.endereco() + u"/a.jpg"_s, figura);
    EXPECT_EQ(figura.size(), QSize(4, 3));
    EXPECT_FALSE(m_servidor.pedidos().first().temCabecalho(u"apikey"_s));

    for (const QString& caminho : {u"/b.png"_s, u"/c.jpg"_s}) {
        SCOPED_TRACE(caminho.toStdString());
        QImage antiga(2, 2, QImage::Format_RGB32);
        antiga.fill(Qt::green);
        QImage alvo = antiga;
        try {
            m_cliente.CarregarImagemDaUrl(m_servidor.endereco() + caminho, alvo);
            ADD_FAILURE() << "no error";
        } catch (const ErroAplicacao& e) {
            EXPECT_TRUE(e.mensagem().startsWith(u"Erro ao baixar a imagem: "_s)) << e.mensagem();
        }
        EXPECT_EQ(alvo, antiga);
    }
}

TEST(ImagemBase64, PrefixoEmQualquerCaixa) {
    const QString png = QString::fromLatin1(imagem("PNG", qRgb(1, 2, 3)).toBase64());
    for (const QString& texto :
         {png, u"data:image/png;base64,"_s + png, u"DATA:IMAGE/PNG;BASE64,"_s + png}) {
        QImage figura;
        TApiVaVodove::LoadBase64ToImage(texto, figura);
        EXPECT_EQ(figura.size(), QSize(4, 3));
        EXPECT_EQ(figura.pixelColor(0, 0), QColor(1, 2, 3));
    }
    const QString jpeg = QString::fromLatin1(imagem("JPEG", qRgb(1, 2, 3)).toBase64());
    for (const QString& texto : {u"não é base64"_s, QString(), jpeg}) {
        QImage figura(1, 1, QImage::Format_RGB32);
        figura.fill(Qt::red);
        EXPECT_THROW(TApiVaVodove::LoadBase64ToImage(texto, figura), ErroAplicacao);
        EXPECT_EQ(figura.pixelColor(0, 0), QColor(Qt::red));
    }
}

} // namespace
