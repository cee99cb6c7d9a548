// What the connected instance knows: contacts, groups and their members, labels, a contact's
// profile, which numbers have WhatsApp, and the server's version.
#include "ApiVaVodove.h"
#include "ErroAplicacao.h"
#include "RespostaGateway.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// `prefixo` followed by an excerpt of the reply for an HTTP error, by the error's message
// otherwise.
QString textoDoErro(const QString& prefixo, const std::exception& erro) {
    if (const auto* http = dynamic_cast<const ErroHttpGateway*>(&erro))
        return prefixo + trechoResposta(http->corpo());
    return prefixo + MensagemDoErro(erro);
}

TContato lerContato(const Json& elemento, const QString& sufixo) {
    TContato c;
    for (const char* nome : {"remoteJid", "jid", "number", "id"}) {
        if (const Json* valor = membroJson(elemento, nome)) {
            if (!valor->is_null()) c.fone = textoJson(*valor);
            break; // the first present member decides, also when it is null
        }
    }
    if (c.fone.endsWith(sufixo)) c.fone.remove(sufixo);
    c.Nome = membroJson(elemento, "pushName") ? textoNaoNulo(elemento, "pushName")
                                              : textoNaoNulo(elemento, "name");
    c.foto = membroJson(elemento, "profilePicUrl") ? textoNaoNulo(elemento, "profilePicUrl")
                                                   : textoNaoNulo(elemento, "profilePictureUrl");
    return c;
}

TGrupo lerGrupo(const Json& elemento) {
    TGrupo g;
    auto texto = [&](const char* nome, QString& campo) {
        if (const Json* valor = membroJson(elemento, nome)) campo = textoJson(*valor);
    };
    auto inteiro = [&](const char* nome, int64_t& campo) {
        if (const Json* valor = membroJson(elemento, nome))
            campo = inteiroJson(*valor).value_or(campo);
    };
    auto booleano = [&](const char* nome, bool& campo) {
        if (const Json* valor = membroJson(elemento, nome); valor && valor->is_boolean())
            campo = valor->get<bool>();
    };
    texto("id", g.ID);
    texto("subject", g.Subject);
    texto("subjectOwner", g.SubjectOwner);
    inteiro("subjectTime", g.SubjectTime);
    inteiro("creation", g.Creation);
    texto("owner", g.Owner);
    texto("desc", g.Desc);
    texto("descId", g.DescId);
    booleano("restrict", g.Restrict);
    booleano("announce", g.Announce);
    return g;
}

TEtiqueta lerEtiqueta(const Json& elemento) {
    return {textoNaoNulo(elemento, "id"), textoNaoNulo(elemento, "name"),
            textoNaoNulo(elemento, "color"), textoNaoNulo(elemento, "predefinedId")};
}

} // namespace

void TApiVaVodove::ObterContatos() {
    Json corpo = Json::object();
    corpo["where"] = Json::object();
    const QByteArray resposta =
        Requisitar("POST", UrlDaInstancia(u"/chat/findContacts/"_s), &corpo).corpo;
    DoObterContatos(lerListaDeObjetos<TContato>(
        resposta, [](const Json& elemento) { return lerContato(elemento, SufixoContato); }));
}

TGrupoMembros TApiVaVodove::ObterMembrosGrupo(const QString& GroupJid, QString& ErroMsg) {
    ErroMsg.clear();
    TGrupoMembros membros;
    try {
        const QString url = UrlDaInstancia(u"/group/participants/"_s) + u"?groupJid="_s +
                            QString::fromLatin1(QUrl::toPercentEncoding(GroupJid));
        const Json lido = lerResposta(Requisitar("GET", url, nullptr).corpo);
        if (lido.is_discarded()) return membros;
        const Json& participantes = arrayExigido(exigirObjeto(lido), "participants");
        membros.resize(static_cast<qsizetype>(participantes.size()));
        qsizetype i = 0;
        for (const Json& p : participantes) {
            membros[i].ID = textoExigido(p, "id");
            membros[i].Admin = !textoExigido(p, "admin").isEmpty();
            ++i;
        }
    } catch (const std::exception& erro) {
        ErroMsg = textoDoErro(u"Erro ao obter membros do grupo: "_s, erro);
    }
    return membros;
}

void TApiVaVodove::ObterGrupos() {
    PedidoHttp pedido = MontarPedido(
        "GET", UrlDaInstancia(u"/group/fetchAllGroups/"_s) + u"?getParticipants=false"_s, nullptr);
    pedido.segundosParaConectar = 3'000; // the gateway may take long to gather every group
    pedido.segundosSemProgresso = 120'000;
    RodarEmTrabalhador([pedido] {
        const TGrupos grupos = lerListaDeObjetos<TGrupo>(Executar(pedido).corpo, lerGrupo);
        return Entrega([grupos](TApiVaVodove& api) { api.DoObterGrupos(grupos); });
    });
}

void TApiVaVodove::ObterEtiquetas() {
    const PedidoHttp pedido = MontarPedido("GET", UrlDaInstancia(u"/label/findLabels/"_s), nullptr);
    RodarEmTrabalhador([pedido] {
        const TEtiquetas etiquetas =
            lerListaDeObjetos<TEtiqueta>(Executar(pedido).corpo, lerEtiqueta);
        return Entrega([etiquetas](TApiVaVodove& api) { api.DoObterEtiquetas(etiquetas); });
    });
}

bool TApiVaVodove::ManipularEtiquetaDoContato(const QString& NumeroContato, const QString& LabelID,
                                              const QString& acao) {
    Json corpo = Json::object();
    corpo["number"] = jsonDeTexto(SoNumeros(NumeroContato));
    corpo["labelId"] = jsonDeTexto(LabelID);
    corpo["action"] = jsonDeTexto(acao);
    return StatusFinal200("POST", UrlDaInstancia(u"/label/handleLabel/"_s), &corpo, false);
}

bool TApiVaVodove::AdicionarEtiquetaAoContato(const QString& NumeroContato,
                                              const QString& LabelID) {
    return ManipularEtiquetaDoContato(NumeroContato, LabelID, u"add"_s);
}

bool TApiVaVodove::RemoverEtiquetaAoContato(const QString& NumeroContato, const QString& LabelID) {
    return ManipularEtiquetaDoContato(NumeroContato, LabelID, u"remove"_s);
}

TContato TApiVaVodove::ObterDadosContato(const QString& ContactID, QString& ErroMsg) {
    ErroMsg.clear();
    TContato contato;
    try {
        Json corpo = Json::object();
        corpo["number"] = jsonDeTexto(FormatPhoneNumber(ContactID) + SufixoContato);
        const PedidoHttp pedido =
            MontarPedido("POST", UrlDaInstancia(u"/chat/fetchProfile/"_s), &corpo, false,
                         {CabecalhoHttp("User-Agent", "insomnia/2023.5.8")});
        const Json lido = lerResposta(Executar(pedido).corpo);
        if (lido.is_discarded() || (lido.is_object() && lido.empty())) return contato;
        exigirObjeto(lido);
        contato.fone = textoExigido(lido, "wuid");
        contato.foto = textoExigido(lido, "picture");
        if (membroJson(lido, "name")) contato.Nome = textoExigido(lido, "name");
    } catch (const std::exception& erro) {
        ErroMsg = textoDoErro(u"Erro ao obter dados do contato: "_s, erro);
    }
    return contato;
}

std::optional<Json> TApiVaVodove::ExistWhats(const QString& Numeros, QString& ErroMsg) {
    ErroMsg.clear();
    std::optional<Json> resultado;
    try {
        Json numeros = Json::array();
        for (const QString& numero : Numeros.split(u','))
            numeros.push_back(jsonDeTexto(FormatPhoneNumber(numero)));
        Json corpo = Json::object();
        corpo["numbers"] = std::move(numeros);
        const Json lido = lerResposta(
            Requisitar("POST", UrlDaInstancia(u"/chat/whatsappNumbers/"_s), &corpo).corpo);
        if (lido.is_discarded()) {
            ErroMsg = u"Resposta inválida do servidor."_s;
            return resultado;
        }
        exigirArray(lido);
        resultado = Json::array();
        for (const Json& elemento : lido)
            resultado->push_back(exigirObjeto(elemento));
    } catch (const std::exception& erro) {
        ErroMsg = textoDoErro(u"Erro ao verificar número: "_s, erro);
    }
    return resultado;
}

QString TApiVaVodove::ObterVersaoServidor() {
    try {
        const Json lido = lerResposta(Requisitar("GET", EvolutionApiURL, nullptr).corpo);
        if (lido.is_discarded()) return {};
        const QString versao = textoExigido(exigirObjeto(lido), "version");
        if (versao.startsWith(u'2')) {
            VersionAPI = TVersionOption::V2;
            return versao;
        }
        if (versao.startsWith(u'1')) {
            VersionAPI = TVersionOption::V1;
            return versao;
        }
        VersionAPI = TVersionOption::Unknown;
        return u"Versão desconhecida: "_s + versao;
    } catch (const std::exception& erro) {
        VersionAPI = TVersionOption::Unknown;
        return u"Erro: "_s + MensagemDoErro(erro);
    }
}
