#include "WppEvolution.h"

#include "ApiVaVodove.h"
#include "ClienteHttp.h"
#include "Configuracao.h"
#include "ErroAplicacao.h"
#include "InstancesUnit.h"
#include "Mensagens.h"
#include "RespostaGateway.h"
#include "Windows1252.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// A gateway client for one call: the given instance, URL and key, second-generation bodies,
// and the program's configuration.
void prepararCliente(TApiVaVodove& cliente, const QString& instancia, const QString& url,
                     const QString& chaveApi, const Configuracao& configuracao) {
    cliente.NomeInstancia = instancia;
    cliente.EvolutionApiURL = url;
    cliente.ChaveApi = chaveApi;
    cliente.VersionAPI = TVersionOption::V2;
    cliente.AplicarConfiguracao(configuracao);
}

// Runs one gateway call on a client made for it; answers "Mensagem Enviada" or `falha`
// followed by the error's message.
template <class Chamada>
QString chamarGateway(const QString& instancia, const QString& url, const QString& chaveApi,
                      const Configuracao& configuracao, const QString& falha, Chamada chamada) {
    TApiVaVodove cliente;
    prepararCliente(cliente, instancia, url, chaveApi, configuracao);
    try {
        chamada(cliente);
        return QString::fromUtf16(TWppEvolution::MensagemEnviada);
    } catch (const std::exception& erro) {
        return falha + MensagemDoErro(erro);
    } catch (...) {
        return falha + u"erro desconhecido"_s;
    }
}

QString erroNaSolicitacao(const std::exception& erro) {
    return u"Erro na solicitação: "_s + MensagemDoErro(erro);
}

} // namespace

TWppEvolution::TWppEvolution(const QString& pastaPrograma, const Configuracao& configuracao,
                             Mensagens* mensagens)
    : m_pastaPrograma(pastaPrograma), m_configuracao(configuracao), m_mensagens(mensagens) {}

QString TWppEvolution::EnviarDocumentVaVodove(const QString& instancia, const QString& url,
                                              const QString& chaveApi, const QString& phone,
                                              const QString& msg, const QString& descricao,
                                              const QString& caminho) const {
    return chamarGateway(instancia, url, chaveApi, m_configuracao, u"Mensagem não Enviada"_s,
                         [&](TApiVaVodove& cliente) {
                             cliente.EnviarMensagemDeMidia(phone, msg, descricao, caminho);
                         });
}

QString TWppEvolution::EnviarTextVaVodove(const QString& instancia, const QString& url,
                                          const QString& chaveApi, const QString& phone,
                                          const QString& msg) const {
    return chamarGateway(instancia, url, chaveApi, m_configuracao, u"Mensagem não Enviada "_s,
                         [&](TApiVaVodove& cliente) { cliente.EnviarMensagemDeTexto(phone, msg); });
}

QString TWppEvolution::StatusInstanciaVaVodove(const QString& instancia, const QString& url,
                                               const QString& chaveApi) const {
    TApiVaVodove cliente;
    prepararCliente(cliente, instancia, url, chaveApi, m_configuracao);
    return cliente.StatusInstancia().State;
}

void TWppEvolution::mostrar(const QString& texto) const {
    if (m_mensagens) m_mensagens->erro(texto);
}

void TWppEvolution::verificaDados() const {
    if (xTokenClient.isEmpty()) {
        mostrar(u"Informe o Token do Cliente"_s);
        throw OperacaoAbortada();
    }
    if (xInstanceName.isEmpty()) {
        mostrar(u"Informe a Instância"_s);
        throw OperacaoAbortada();
    }
}

RespostaHttp TWppEvolution::requisitarDireto(const QByteArray& metodo, const QString& caminho,
                                             const QString& chave, const QByteArray& corpo) const {
    const QString& servidor = m_configuracao.diretoServidor;
    if (servidor.trimmed().isEmpty())
        throw ErroAplicacao(u"O servidor direto do WhatsApp não está configurado (direto_servidor "
                            u"em %1)."_s.arg(Configuracao::nomeArquivo()));
    // The port is 8080; a host given as "host:port" (the tests' loopback server) keeps its own.
    const QString endereco = servidor.contains(u':') ? servidor : servidor + u":8080"_s;
    PedidoHttp pedido;
    pedido.metodo = metodo;
    pedido.url = u"http://"_s + endereco + caminho;
    pedido.cabecalhos = {{"Content-Type", "application/json"}, {"apiKey", chave.toUtf8()}};
    pedido.corpo = corpo;
    return enviarPedidoHttp(pedido);
}

QString TWppEvolution::GenerateUID() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QImage TWppEvolution::Base64toImage(const QString& str64) {
    const QImage imagem = QImage::fromData(QByteArray::fromBase64(str64.toLatin1()));
    if (imagem.isNull()) throw ErroAplicacao(u"O QR Code recebido não é uma imagem válida."_s);
    return imagem;
}

QImage TWppEvolution::gerarQrcode(const QString& Qr) {
    return Base64toImage(QString(Qr).remove(u"data:image/png;base64,"_s));
}

QImage TWppEvolution::gerarInstancia() {
    xInstanceName = GenerateUID().remove(u'{').remove(u'}');
    QImage qrCode;
    try {
        Json corpo = Json::object();
        corpo["instanceName"] = jsonDeTexto(xInstanceName);
        corpo["token"] = "";
        corpo["qrcode"] = true;
        const RespostaHttp resposta = requisitarDireto(
            "POST", u"/instance/create"_s, m_configuracao.diretoChaveAdmin, jsonCompacto(corpo));
        if (resposta.status == 403) {
            mostrar(u"Já existe uma instancia com mesmo nome."_s);
        } else if (resposta.status == 201) {
            const TInstances instancia = TInstances::DeJson(resposta.corpo);
            xTokenClient = instancia.Hash.Apikey;
            qrCode = gerarQrcode(instancia.Qrcode.Base64);
        }
    } catch (const std::exception& erro) {
        mostrar(erroNaSolicitacao(erro));
    }
    return qrCode;
}

QString TWppEvolution::verStatusConexao(QImage& Img) {
    return statusInstance(Img);
}

QString TWppEvolution::statusInstance(QImage& Img) {
    verificaDados();
    try {
        const RespostaHttp resposta = requisitarDireto(
            "GET", u"/instance/connect/"_s + QUrl::toPercentEncoding(xInstanceName), xTokenClient,
            {});
        if (resposta.status == 404) return u"Instancia não existe"_s;
        if (resposta.status != 200) return {};
        const Json lido = lerResposta(resposta.corpo);
        if (!lido.is_object())
            throw ErroAplicacao(
                u"Resposta inválida do servidor: %1"_s.arg(trechoResposta(resposta.corpo)));
        if (const auto qr = lido.find("base64");
            qr != lido.end() && qr->is_string() && !qr->get<std::string>().empty()) {
            Img = gerarQrcode(QString::fromStdString(qr->get<std::string>()));
            return {};
        }
        if (const auto instancia = lido.find("instance");
            instancia != lido.end() && instancia->is_object())
            return textoJson(membroExigido(*instancia, "state"));
        return {};
    } catch (const std::exception& erro) {
        return erroNaSolicitacao(erro);
    }
}

void TWppEvolution::gravarErro(int status, const QByteArray& conteudo) const {
    const QString linha =
        u"Erro HTTP: %1 - %2\r\n"_s.arg(QString::number(status), QString::fromUtf8(conteudo));
    QFile arquivo(QDir(m_pastaPrograma).filePath(u"wpperro.txt"_s));
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        arquivo.write(Windows1252::codificar(linha)) < 0 || !arquivo.flush())
        throw ErroAplicacao(
            u"Não foi possível gravar \"%1\": %2"_s.arg(arquivo.fileName(), arquivo.errorString()));
}

QString TWppEvolution::enviarDireto(const QString& caminho, const QByteArray& corpo,
                                    const QString& sucesso, const QString& falha) {
    verificaDados();
    try {
        const RespostaHttp resposta = requisitarDireto(
            "POST", caminho + QUrl::toPercentEncoding(xInstanceName), xTokenClient, corpo);
        if (resposta.status == 201) return sucesso;
        gravarErro(resposta.status, resposta.corpo);
        return falha;
    } catch (const std::exception& erro) {
        return erroNaSolicitacao(erro);
    }
}

QString TWppEvolution::enviarText(const QString& phone, const QString& msg, const QString&) {
    if (phone.isEmpty()) throw ErroAplicacao(u"Informe o Celular"_s);
    if (msg.isEmpty()) throw ErroAplicacao(u"Informe a Mensagem"_s);
    Json corpo = Json::object();
    corpo["number"] = jsonDeTexto(phone);
    corpo["textMessage"] = {{"text", jsonDeTexto(msg)}};
    return enviarDireto(u"/message/sendText/"_s, jsonCompacto(corpo), u"Mensagem enviada."_s,
                        u"Mensagem não enviada."_s);
}

namespace {

QByteArray corpoMidiaDireta(const QString& phone, const char* tipoMidia, const QString& fileName,
                            const QString& titulo, const QString& base64) {
    Json mensagem = Json::object();
    mensagem["mediatype"] = tipoMidia;
    mensagem["fileName"] = jsonDeTexto(fileName);
    mensagem["caption"] = jsonDeTexto(titulo);
    mensagem["media"] = jsonDeTexto(base64);
    Json corpo = Json::object();
    corpo["number"] = jsonDeTexto(phone);
    corpo["mediaMessage"] = std::move(mensagem);
    return jsonCompacto(corpo);
}

} // namespace

QString TWppEvolution::enviarDocument(const QString& phone, const QString& fileName,
                                      const QString& base64, const QString& titulo,
                                      const QString&) {
    return enviarDireto(u"/message/sendMedia/"_s,
                        corpoMidiaDireta(phone, "document", fileName, titulo, base64),
                        u"Documento enviado."_s, u"Documento não enviada."_s);
}

QString TWppEvolution::enviarImagem(const QString& phone, const QString& base64,
                                    const QString& titulo, const QString&) {
    return enviarDireto(u"/message/sendMedia/"_s,
                        corpoMidiaDireta(phone, "image", QString(), titulo, base64),
                        u"Imagem enviada."_s, u"Imagem não enviada."_s);
}
