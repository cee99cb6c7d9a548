// Text and interactive sends of the gateway client, and the phone number formatting they share.
#include "ApiVaVodove.h"
#include "ClienteHttp.h"
#include "ErroAplicacao.h"
#include "RespostaGateway.h"

using namespace Qt::StringLiterals;

namespace {

// A text read as a decimal integer; 0 when it is not one.
int comoNumero(const QString& texto) {
    bool ok = false;
    const int valor = texto.toInt(&ok);
    return ok ? valor : 0;
}

Json opcoesPadrao() {
    return {{"delay", 1200}, {"presence", "composing"}};
}

// The first generation nests the content under `membroV1`, after the options; any other shape
// puts its members beside "number".
Json corpoPorVersao(TVersionOption versao, const QString& numero, const char* membroV1,
                    Json conteudo) {
    Json corpo = Json::object();
    corpo["number"] = jsonDeTexto(numero);
    if (versao == TVersionOption::V1) {
        corpo["options"] = opcoesPadrao();
        corpo[membroV1] = std::move(conteudo);
    } else {
        corpo.update(conteudo);
    }
    return corpo;
}

} // namespace

QString TApiVaVodove::SoNumeros(const QString& ATexto) {
    QString digitos;
    for (const QChar c : ATexto)
        if (c >= u'0' && c <= u'9') digitos.append(c);
    return digitos;
}

QString TApiVaVodove::FormatPhoneNumber(const QString& numero) const {
    if (numero.contains(SufixoGrupo)) return numero;
    const QString digitos = SoNumeros(numero);

    // Area codes below 35 have nine-digit mobile numbers: a number typed with eight gets its 9.
    auto comNove = [](const QString& ddd, const QString& local) {
        return comoNumero(ddd) < 35 ? u"9"_s + local : local;
    };
    QString ddd = DDDPadrao;
    QString local;
    switch (digitos.size()) {
    case 8:
        local = digitos;
        break;
    case 9:
        local = comoNumero(DDDPadrao) > 35 ? digitos.mid(1) : digitos;
        break;
    case 10:
        ddd = digitos.left(2);
        local = comNove(ddd, digitos.mid(2));
        break;
    case 11:
        ddd = digitos.left(2);
        local = digitos.mid(2);
        break;
    case 12:
        ddd = digitos.mid(2, 2);
        local = comNove(ddd, digitos.mid(4));
        break;
    case 13:
        ddd = digitos.mid(2, 2);
        local = digitos.mid(4);
        break;
    default:
        break;
    }
    return local.isEmpty() ? digitos : CodigoPais + ddd + local;
}

QString TApiVaVodove::EnviarMensagemDeTexto(const QString& NumeroTelefone,
                                            const QString& Mensagem) {
    if (VersionAPI == TVersionOption::Unknown) return {};
    const QString numero = FormatPhoneNumber(NumeroTelefone);
    Json corpo = Json::object();
    corpo["number"] = jsonDeTexto(numero);
    if (VersionAPI == TVersionOption::V1) {
        corpo["textMessage"] = {{"text", jsonDeTexto(Mensagem)}};
        corpo["options"] = {{"delay", 1200}};
    } else {
        corpo["text"] = jsonDeTexto(Mensagem);
        corpo["delay"] = 1200;
    }
    return LerIdMensagem(Requisitar("POST", UrlDaInstancia(u"/message/sendText/"_s), &corpo).corpo);
}

QString TApiVaVodove::EnviarLocalizacao(const QString& NumeroTelefone, const QString& Nome,
                                        const QString& Endereco, double Latitude,
                                        double Longitude) {
    if (VersionAPI == TVersionOption::Unknown) return {};
    Json local = Json::object();
    local["name"] = jsonDeTexto(Nome);
    local["address"] = jsonDeTexto(Endereco);
    local["latitude"] = Latitude;
    local["longitude"] = Longitude;

    const Json corpo = corpoPorVersao(VersionAPI, FormatPhoneNumber(NumeroTelefone),
                                      "locationMessage", std::move(local));
    return LerIdMensagem(
        Requisitar("POST", UrlDaInstancia(u"/message/sendLocation/"_s), &corpo).corpo);
}

QString TApiVaVodove::EnviarContato(const QString& NumeroTelefone, const Json& Contatos) {
    // Without a body shape there is nothing sensible to send, as with the text send.
    if (VersionAPI == TVersionOption::Unknown) return {};
    Json corpo = Json::object();
    corpo["number"] = jsonDeTexto(FormatPhoneNumber(NumeroTelefone));
    if (VersionAPI == TVersionOption::V1) {
        corpo["options"] = opcoesPadrao();
        corpo["contactMessage"] = Contatos;
    } else {
        corpo["contact"] = Contatos;
    }
    return LerIdMensagem(
        Requisitar("POST", UrlDaInstancia(u"/message/sendContact/"_s), &corpo).corpo);
}

void TApiVaVodove::EnviarBotao(const QString& NumeroDestinatario, const QString& TituloBotao,
                               const QString& DescricaoBotao, const QString& thumburl,
                               const QString& RodapeBotao, const QList<TButtonTipo>& Botoes) {
    Json botoes = Json::array();
    for (const TButtonTipo& b : Botoes) {
        Json botao = Json::object();
        botao["type"] = jsonDeTexto(b.Tipo);
        botao["displayText"] = jsonDeTexto(b.Texto);
        const QString tipo = b.Tipo.toLower();
        if (tipo == u"reply")
            botao["id"] = jsonDeTexto(b.Id);
        else if (tipo == u"copy")
            botao["copyCode"] = jsonDeTexto(b.Codigo);
        else if (tipo == u"url")
            botao["url"] = jsonDeTexto(b.Url);
        else if (tipo == u"call")
            botao["phoneNumber"] = jsonDeTexto(b.PhoneNumber);
        botoes.push_back(std::move(botao));
    }
    Json corpo = Json::object();
    corpo["number"] = jsonDeTexto(FormatPhoneNumber(NumeroDestinatario));
    corpo["title"] = jsonDeTexto(TituloBotao);
    corpo["description"] = jsonDeTexto(DescricaoBotao);
    corpo["thumbnailUrl"] = jsonDeTexto(thumburl);
    corpo["footer"] = jsonDeTexto(RodapeBotao);
    corpo["buttons"] = std::move(botoes);
    corpo["options"] = {{"delay", 1200}};
    Requisitar("POST", UrlDaInstancia(u"/message/sendButtons/"_s), &corpo);
}

bool TApiVaVodove::EnviarLista(const QString& NumeroTelefone, const QString& Titulo,
                               const QString& Descricao, const QString& TextoBotao,
                               const QString& TextoRodape, const Json& Secoes) {
    Json lista = Json::object();
    lista["title"] = jsonDeTexto(Titulo);
    lista["description"] = jsonDeTexto(Descricao);
    lista["buttonText"] = jsonDeTexto(TextoBotao);
    lista["footerText"] = jsonDeTexto(TextoRodape);
    lista["sections"] = Secoes;

    const Json corpo = corpoPorVersao(VersionAPI, FormatPhoneNumber(NumeroTelefone), "listMessage",
                                      std::move(lista));
    return Requisitar("POST", UrlDaInstancia(u"/message/sendList/"_s), &corpo).status == 201;
}

bool TApiVaVodove::SendMessageGhostMentionToGroup(const QString& GroupID,
                                                  const QString& MessageText, QString& ErroMsg) {
    ErroMsg.clear();
    Json opcoes = opcoesPadrao();
    opcoes["mentions"] = {{"everyOne", true}};
    Json corpo = Json::object();
    corpo["number"] = jsonDeTexto(GroupID);
    corpo["options"] = std::move(opcoes);
    corpo["textMessage"] = {{"text", jsonDeTexto(MessageText)}};
    Requisitar("POST", UrlDaInstancia(u"/message/sendText/"_s), &corpo);
    return true;
}

QString TApiVaVodove::ChamarFluxoTypebot(const QString& RemoteJid, const QString& TypebotName,
                                         const QList<std::pair<QString, QString>>& Variaveis,
                                         bool StartSession) {
    Json variaveis = Json::array();
    for (const auto& [nome, valor] : Variaveis) {
        Json variavel = Json::object();
        variavel["name"] = jsonDeTexto(nome);
        variavel["value"] = jsonDeTexto(valor);
        variaveis.push_back(std::move(variavel));
    }
    Json corpo = Json::object();
    corpo["url"] = jsonDeTexto(UrlVisualizadorTypebot);
    corpo["typebot"] = jsonDeTexto(TypebotName);
    corpo["remoteJid"] = jsonDeTexto(FormatPhoneNumber(RemoteJid) + SufixoContato);
    corpo["startSession"] = StartSession;
    corpo["variables"] = std::move(variaveis);
    return QString::fromUtf8(
        Requisitar("POST", UrlDaInstancia(u"/typebot/start/"_s), &corpo).corpo);
}

QString TApiVaVodove::FazerLigacao(const QString& NumeroTelefone, int Duracao) {
    if (VersionAPI != TVersionOption::V2) return {};
    Json corpo = Json::object();
    corpo["number"] = jsonDeTexto(FormatPhoneNumber(NumeroTelefone));
    corpo["callDuration"] = Duracao;
    return LerIdLigacao(Requisitar("POST", UrlDaInstancia(u"/call/offer/"_s), &corpo).corpo);
}

QString TApiVaVodove::StatusDaMensagem(const QString& idMensagem, const QString& NumeroContato) {
    Json onde = Json::object();
    onde["remoteJid"] = jsonDeTexto(FormatPhoneNumber(NumeroContato) + SufixoContato);
    onde["id"] = jsonDeTexto(idMensagem);
    Json corpo = Json::object();
    corpo["where"] = std::move(onde);
    corpo["page"] = 1;
    corpo["offset"] = 10;
    return LerStatusMensagem(
        Requisitar("POST", UrlDaInstancia(u"/chat/findStatusMessage/"_s), &corpo).corpo);
}
