#include "InstancesUnit.h"

#include "ErroAplicacao.h"
#include "RespostaGateway.h"

using namespace Qt::StringLiterals;

namespace {

QString normalizado(QStringView nome) {
    return nome.toString().remove(u'_').toLower();
}

// The member of `objeto` whose name matches `nome`, or nullptr.
const Json* membro(const Json& objeto, QStringView nome) {
    if (!objeto.is_object()) return nullptr;
    const QString procurado = normalizado(nome);
    for (auto it = objeto.begin(); it != objeto.end(); ++it)
        if (normalizado(QString::fromStdString(it.key())) == procurado) return &it.value();
    return nullptr;
}

void ler(const Json& objeto, QStringView nome, QString& campo) {
    if (const Json* valor = membro(objeto, nome); valor && !valor->is_null())
        campo = textoJson(*valor);
}

void ler(const Json& objeto, QStringView nome, bool& campo) {
    if (const Json* valor = membro(objeto, nome); valor && valor->is_boolean())
        campo = valor->get<bool>();
}

const Json& parte(const Json& objeto, QStringView nome) {
    static const Json vazio = Json::object();
    const Json* valor = membro(objeto, nome);
    return valor ? *valor : vazio;
}

} // namespace

TInstances TInstances::DeJson(const QByteArray& resposta) {
    const Json lido = lerResposta(resposta);
    if (!lido.is_object())
        throw ErroAplicacao(u"Resposta inválida do servidor ao criar a instância: %1"_s.arg(
            trechoResposta(resposta)));

    TInstances r;
    const Json& instancia = parte(lido, u"Instance");
    ler(instancia, u"InstanceName", r.Instance.InstanceName);
    ler(instancia, u"Status", r.Instance.Status);
    ler(parte(lido, u"Hash"), u"Apikey", r.Hash.Apikey);
    ler(parte(lido, u"Typebot"), u"Enabled", r.Typebot.Enabled);
    const Json& ajustes = parte(lido, u"Settings");
    ler(ajustes, u"AlwaysOnline", r.Settings.AlwaysOnline);
    ler(ajustes, u"GroupsIgnore", r.Settings.GroupsIgnore);
    ler(ajustes, u"MsgCall", r.Settings.MsgCall);
    ler(ajustes, u"ReadMessages", r.Settings.ReadMessages);
    ler(ajustes, u"ReadStatus", r.Settings.ReadStatus);
    ler(ajustes, u"RejectCall", r.Settings.RejectCall);
    const Json& qrcode = parte(lido, u"Qrcode");
    ler(qrcode, u"Base64", r.Qrcode.Base64);
    ler(qrcode, u"Code", r.Qrcode.Code);
    return r;
}
