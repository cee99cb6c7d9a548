// Instance administration of the gateway client: create, settings, delete, logout, restart,
// connection state, QR code and the instance lists.
#include "ApiVaVodove.h"
#include "ErroAplicacao.h"
#include "RespostaGateway.h"
#include "VariantJson.h"

#include <QUrl>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

Json booleano(bool valor) {
    return VariantToJSON(QVariant(valor));
}

// The instance and its key from a creation reply; raises ErroAplicacao when either is missing.
TInstanceResponse lerCriacao(const QByteArray& resposta) {
    const Json lido = objetoDaResposta(resposta);
    const Json& instancia = objetoExigido(lido, "instance");
    TInstanceResponse r;
    r.InstanceName = textoExigido(instancia, "instanceName");
    r.Status = textoExigido(instancia, "status");
    if (const Json* id = membroJson(instancia, "instanceId")) r.InstanceId = textoJson(*id);
    const Json* hash = membroJson(lido, "hash");
    if (hash && hash->is_object())
        r.ApiKey = textoExigido(*hash, "apikey");
    else if (hash && hash->is_string())
        r.ApiKey = textoJson(*hash);
    else
        throw ErroAplicacao(
            u"A resposta do servidor do WhatsApp não traz a chave da nova instância."_s);
    return r;
}

// The settings error's own text: the first entry of "response"."message", else an excerpt of
// the reply. Raises nothing: it runs while another error is handled.
QString erroDasPropriedades(const QByteArray& corpo) {
    try {
        const Json lido = lerResposta(corpo);
        const Json* resposta = membroJson(lido, "response");
        const Json* mensagens = resposta ? membroJson(*resposta, "message") : nullptr;
        if (mensagens && mensagens->is_array() && !mensagens->empty())
            return textoJson(mensagens->front());
    } catch (const ErroAplicacao&) {
    }
    return trechoResposta(corpo);
}

// "_count" members: a number as its integer value, a text read as an integer, 0 otherwise.
int32_t contagem(const Json& objeto, const char* nome, int32_t atual) {
    const Json* valor = membroJson(objeto, nome);
    if (!valor) return atual;
    if (valor->is_number()) {
        const std::optional<int64_t> numero = inteiroJson(*valor);
        const bool cabe = numero && *numero >= std::numeric_limits<int32_t>::min() &&
                          *numero <= std::numeric_limits<int32_t>::max();
        return cabe ? static_cast<int32_t>(*numero) : 0;
    }
    bool ok = false;
    const int numero = textoJson(*valor).toInt(&ok);
    return ok ? numero : 0;
}

void lerBooleano(const Json& objeto, const char* nome, bool& campo) {
    if (const Json* valor = membroJson(objeto, nome); valor && valor->is_boolean())
        campo = valor->get<bool>();
}

void lerNaoNulo(const Json& objeto, const char* nome, QString& campo) {
    if (const Json* valor = membroJson(objeto, nome); valor && !valor->is_null())
        campo = textoJson(*valor);
}

// The first of the two members that is present, null included.
void lerUmOuOutro(const Json& objeto, const char* nome, const char* alternativo, QString& campo) {
    const Json* valor = membroJson(objeto, nome);
    if (!valor) valor = membroJson(objeto, alternativo);
    if (valor) campo = textoJson(*valor);
}

TInstanceDetail lerInstanciaDaLista(const Json& elemento) {
    const Json* aninhado = membroJson(elemento, "instance");
    const Json& fonte = aninhado && aninhado->is_object() ? *aninhado : elemento;

    TInstanceDetail d;
    lerUmOuOutro(fonte, "instanceId", "id", d.InstanceId);
    lerUmOuOutro(fonte, "instanceName", "name", d.InstanceName);
    lerUmOuOutro(fonte, "status", "connectionStatus", d.ConnectionStatus);
    lerNaoNulo(fonte, "clientName", d.ClientName);
    for (const char* nome : {"ownerJid", "owner"}) { // "owner" wins when both are there
        if (const Json* dono = membroJson(fonte, nome); dono && !dono->is_null()) {
            const QString texto = textoJson(*dono);
            const qsizetype arroba = texto.indexOf(u'@');
            d.PhoneNumber = arroba < 0 ? QString() : texto.left(arroba);
        }
    }
    lerUmOuOutro(fonte, "apikey", "token", d.ApiKey);
    lerNaoNulo(fonte, "profileName", d.Owner);
    lerNaoNulo(fonte, "profilePicUrl", d.ProfilePictureUrl);
    lerNaoNulo(fonte, "disconnectionReasonCode", d.DisconnectionReasonCode);
    lerNaoNulo(fonte, "disconnectionObject", d.DisconnectionObject);
    lerNaoNulo(fonte, "integration", d.Integration);

    const Json* ajustes = membroJson(fonte, "settings");
    if (!ajustes || !ajustes->is_object()) ajustes = membroJson(fonte, "Setting");
    if (ajustes && ajustes->is_object()) {
        TInstanceSettings& s = d.Settings;
        lerBooleano(*ajustes, "rejectCall", s.RejectCall);
        lerBooleano(*ajustes, "groupsIgnore", s.GroupsIgnore);
        lerBooleano(*ajustes, "alwaysOnline", s.AlwaysOnline);
        lerBooleano(*ajustes, "readMessages", s.ReadMessages);
        lerBooleano(*ajustes, "readStatus", s.ReadStatus);
        lerBooleano(*ajustes, "syncFullHistory", s.SyncFullHistory);
        lerNaoNulo(*ajustes, "msgCall", s.MsgCall);
        lerNaoNulo(*ajustes, "createdAt", s.CreatedAt);
        lerNaoNulo(*ajustes, "updatedAt", s.UpdatedAt);
    }
    if (const Json* c = membroJson(fonte, "_count"); c && c->is_object()) {
        d.Count.MessageCount = contagem(*c, "Message", d.Count.MessageCount);
        d.Count.ContactCount = contagem(*c, "Contact", d.Count.ContactCount);
        d.Count.ChatCount = contagem(*c, "Chat", d.Count.ChatCount);
    }
    return d;
}

// A member of the single-instance query: a null, an object or an array leaves the field empty.
void lerValor(const Json& objeto, const char* nome, QString& campo) {
    if (const Json* valor = membroJson(objeto, nome);
        valor && !valor->is_null() && !valor->is_structured())
        campo = textoJson(*valor);
}

} // namespace

bool TApiVaVodove::CriarInstancia(QString& ErrorMsg) {
    ErrorMsg.clear();
    if (NomeInstancia.isEmpty()) {
        ErrorMsg = u"Informe o nome da instância."_s;
        return false;
    }
    try {
        Json corpo = Json::object();
        corpo["instanceName"] = jsonDeTexto(NomeInstancia);
        corpo["token"] = jsonDeTexto(ChaveApi);
        corpo["integration"] = "WHATSAPP-BAILEYS";
        corpo["qrcode"] = true;
        corpo["reject_call"] = booleano(false);
        corpo["groupsIgnore"] = booleano(true);
        corpo["alwaysOnline"] = booleano(false);
        corpo["readMessages"] = booleano(false);
        corpo["readStatus"] = booleano(false);
        corpo["syncFullHistory"] = booleano(false);
        if (!UrlTypeBot.isEmpty() && !NomeTypeBot.isEmpty()) {
            corpo["typebot_url"] = jsonDeTexto(UrlTypeBot);
            corpo["typebot"] = jsonDeTexto(NomeTypeBot);
            corpo["typebot_expire"] = 60;
            corpo["typebot_keyword_finish"] = "#SAIR";
            corpo["typebot_delay_message"] = 1000;
            corpo["typebot_unknown_message"] = jsonDeTexto(MensagemNaoReconhecida);
            corpo["typebot_listening_from_me"] = false;
        }
        const TInstanceResponse criada = lerCriacao(
            Requisitar("POST", EvolutionApiURL + u"/instance/create"_s, &corpo, true).corpo);
        ChaveApi = criada.ApiKey;
        DoCriarInstancia(criada);
        return true;
    } catch (const std::exception& erro) {
        ErrorMsg = MensagemDoErro(erro);
        return false;
    }
}

bool TApiVaVodove::AlterarPropriedadesInstancia(bool rejeitarLigacao, bool ignorarGrupos,
                                                bool sempreOnline, bool lerMensagens,
                                                bool lerStatus,
                                                const QString& mensagemRejeitaLigacao,
                                                QString& ErrorMsg) {
    ErrorMsg.clear();
    try {
        Json corpo = Json::object();
        corpo["reject_call"] = booleano(rejeitarLigacao);
        corpo["groups_ignore"] = booleano(ignorarGrupos);
        corpo["always_online"] = booleano(sempreOnline);
        corpo["read_messages"] = booleano(lerMensagens);
        corpo["read_status"] = booleano(lerStatus);
        corpo["sync_full_history"] = false;
        corpo["msg_call"] = jsonDeTexto(mensagemRejeitaLigacao);
        const RespostaHttp resposta =
            Requisitar("POST", UrlDaInstancia(u"/settings/set/"_s), &corpo, true);
        if (lerResposta(resposta.corpo).is_object()) return true;
        ErrorMsg = u"Resposta JSON inválida recebida."_s;
    } catch (const ErroHttpGateway& erro) {
        ErrorMsg = erroDasPropriedades(erro.corpo());
    } catch (const std::exception& erro) {
        ErrorMsg = u"Erro ao criar a instância: "_s + MensagemDoErro(erro);
    }
    return false;
}

bool TApiVaVodove::StatusFinal200(const QByteArray& metodo, const QString& url, const Json* corpo,
                                  bool chaveGlobal) {
    try {
        return Requisitar(metodo, url, corpo, chaveGlobal).status == 200;
    } catch (const std::exception&) {
        return false;
    }
}

bool TApiVaVodove::DeletarInstancia(const QString& nomeInstancia) {
    const QString url = EvolutionApiURL + u"/instance/delete/"_s +
                        QString::fromLatin1(QUrl::toPercentEncoding(nomeInstancia));
    return StatusFinal200("DELETE", url, nullptr, true);
}

bool TApiVaVodove::DeslogarInstancia() {
    return StatusFinal200("DELETE", UrlDaInstancia(u"/instance/logout/"_s), nullptr, true);
}

bool TApiVaVodove::ReiniciarInstancia() {
    const QByteArray metodo = VersionAPI == TVersionOption::V1 ? "PUT" : "POST";
    return StatusFinal200(metodo, UrlDaInstancia(u"/instance/restart/"_s), nullptr, true);
}

TInstanceStatus TApiVaVodove::StatusInstancia() {
    TInstanceStatus status;
    try {
        const Json lido = objetoDaResposta(
            Requisitar("GET", UrlDaInstancia(u"/instance/connectionState/"_s), nullptr).corpo);
        const Json& instancia = objetoExigido(lido, "instance");
        status.InstanceName = textoExigido(instancia, "instanceName");
        status.State = textoExigido(instancia, "state");
    } catch (const ErroHttpGateway& erro) {
        status = {NomeInstancia, u"Erro HTTP %1: %2"_s.arg(QString::number(erro.status()),
                                                           trechoResposta(erro.corpo()))};
    } catch (const std::exception& erro) {
        status = {NomeInstancia, u"Erro: "_s + MensagemDoErro(erro)};
    }
    DoStatusInstancia(status);
    return status;
}

void TApiVaVodove::ObterQrCode() {
    const PedidoHttp pedido = MontarPedido("GET", UrlDaInstancia(u"/instance/connect/"_s), nullptr);
    RodarEmTrabalhador([pedido] {
        const QString qr = textoExigido(objetoDaResposta(Executar(pedido).corpo), "base64");
        return Entrega([qr](TApiVaVodove& api) { api.DoObterQrCode(qr); });
    });
}

void TApiVaVodove::obterInstancias() {
    const TInstances instancias = lerListaDeObjetos<TInstanceDetail>(
        Requisitar("GET", EvolutionApiURL + u"/instance/fetchInstances"_s, nullptr, true).corpo,
        lerInstanciaDaLista);
    if (OnObterInstancias) OnObterInstancias(this, instancias);
}

void TApiVaVodove::obterDadosInstancia() {
    const QString url = EvolutionApiURL + u"/instance/fetchInstances?instanceName="_s +
                        QString::fromLatin1(QUrl::toPercentEncoding(NomeInstancia));
    const Json lido = objetoDaResposta(Requisitar("GET", url, nullptr, true).corpo);
    const Json* instancia = membroJson(lido, "instance");
    if (!instancia || !instancia->is_object()) return;

    TInstanceDetail d;
    lerValor(*instancia, "instanceName", d.InstanceName);
    lerValor(*instancia, "instanceId", d.InstanceId);
    lerValor(*instancia, "owner", d.Owner);
    lerValor(*instancia, "profileName", d.ProfileName);
    lerValor(*instancia, "profilePictureUrl", d.ProfilePictureUrl);
    lerValor(*instancia, "profileStatus", d.ProfileStatus);
    lerValor(*instancia, "status", d.Status);
    lerValor(*instancia, "serverUrl", d.ServerUrl);
    lerValor(*instancia, "apikey", d.ApiKey);
    if (const Json* integracao = membroJson(*instancia, "integration");
        integracao && integracao->is_object())
        lerValor(*integracao, "webhook_wa_business", d.WebhookWaBusiness);
    if (OnObterInstancias) OnObterInstancias(this, TInstances{d});
}
