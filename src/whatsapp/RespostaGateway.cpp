#include "RespostaGateway.h"

#include "ErroAplicacao.h"

#include <QRegularExpression>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Characters of a reply that a message quotes, and bytes of it that are looked at for them.
constexpr qsizetype TamanhoTrecho = 200;
constexpr qsizetype BytesExaminados = TamanhoTrecho * 8;

[[noreturn]] void respostaInesperada(const QString& detalhe) {
    throw ErroAplicacao(u"Resposta inesperada do servidor do WhatsApp: %1."_s.arg(detalhe));
}

QString nomeDoMembro(const char* nome) {
    return u"\"%1\""_s.arg(QString::fromUtf8(nome));
}

// Whether arrays and objects nest at most `limite` deep, counted over the text in one pass:
// brackets inside strings do not count. Text that is no JSON may pass; the parser refuses it.
bool aninhamentoAte(const QByteArray& texto, int limite) {
    int nivel = 0;
    bool emTexto = false;
    bool escapado = false;
    for (const char c : texto) {
        if (emTexto) {
            if (escapado)
                escapado = false;
            else if (c == '\\')
                escapado = true;
            else if (c == '"')
                emTexto = false;
        } else if (c == '"') {
            emTexto = true;
        } else if (c == '[' || c == '{') {
            if (++nivel > limite) return false;
        } else if (c == ']' || c == '}') {
            if (--nivel < 0) return true; // no JSON: nothing more is counted
        }
    }
    return true;
}

} // namespace

Json lerResposta(const QByteArray& resposta) {
    if (!aninhamentoAte(resposta, ProfundidadeMaximaResposta))
        respostaInesperada(u"JSON aninhado em mais de %1 níveis"_s.arg(ProfundidadeMaximaResposta));
    return Json::parse(resposta.constBegin(), resposta.constEnd(), nullptr, false);
}

QString trechoResposta(const QByteArray& resposta) {
    // Only the start is decoded and searched, so a reply of megabytes costs no more than a
    // short one. A secret's value cut off at the end is still found ("$" in place of its quote).
    QString texto = QString::fromUtf8(resposta.left(BytesExaminados));
    static const QRegularExpression segredo(
        uR"re(("[^"\\]*(?:key|token|hash|secret|password|senha|chave)[^"\\]*"\s*:\s*))re"
        uR"re("(?:[^"\\]|\\.)*(?:"|$))re"_s,
        QRegularExpression::CaseInsensitiveOption);
    texto.replace(segredo, u"\\1\"***\""_s);
    for (QChar& c : texto)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = u' ';
    if (texto.size() <= TamanhoTrecho && resposta.size() <= BytesExaminados) return texto;
    qsizetype corte = qMin(texto.size(), TamanhoTrecho);
    if (corte > 0 && texto.at(corte - 1).isHighSurrogate()) --corte;
    return texto.left(corte) + u'…';
}

QString textoJson(const Json& valor) {
    if (valor.is_string()) return QString::fromStdString(valor.get<std::string>());
    if (valor.is_structured()) return {};
    return QString::fromStdString(valor.dump()); // a number, a Boolean or null: no recursion
}

const Json* membroJson(const Json& objeto, const char* nome) {
    if (!objeto.is_object()) return nullptr;
    const auto it = objeto.find(nome);
    return it == objeto.end() ? nullptr : &*it;
}

const Json& membroExigido(const Json& objeto, const char* nome) {
    const Json* valor = membroJson(objeto, nome);
    if (!valor) respostaInesperada(u"falta o campo %1"_s.arg(nomeDoMembro(nome)));
    return *valor;
}

QString textoNaoNulo(const Json& objeto, const char* nome) {
    const Json* valor = membroJson(objeto, nome);
    return valor && !valor->is_null() ? textoJson(*valor) : QString();
}

std::optional<int64_t> inteiroJson(const Json& valor) {
    if (valor.is_number_unsigned()) {
        const auto numero = valor.get<uint64_t>();
        if (numero > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return {};
        return static_cast<int64_t>(numero);
    }
    if (valor.is_number_integer()) return valor.get<int64_t>();
    if (valor.is_number_float()) {
        const double numero = valor.get<double>();
        // 2^63 is exact as a double; the lower bound -2^63 is a valid value itself.
        if (!(numero >= -9223372036854775808.0 && numero < 9223372036854775808.0)) return {};
        return static_cast<int64_t>(numero);
    }
    return {};
}

QString textoExigido(const Json& objeto, const char* nome) {
    const Json& valor = membroExigido(objeto, nome);
    return valor.is_null() ? QString() : textoJson(valor);
}

const Json& objetoExigido(const Json& objeto, const char* nome) {
    const Json& valor = membroExigido(objeto, nome);
    if (!valor.is_object())
        respostaInesperada(u"o campo %1 não é um objeto"_s.arg(nomeDoMembro(nome)));
    return valor;
}

const Json& arrayExigido(const Json& objeto, const char* nome) {
    const Json& valor = membroExigido(objeto, nome);
    if (!valor.is_array())
        respostaInesperada(u"o campo %1 não é uma lista"_s.arg(nomeDoMembro(nome)));
    return valor;
}

const Json& exigirObjeto(const Json& lido) {
    if (!lido.is_object()) respostaInesperada(u"esperava-se um objeto JSON"_s);
    return lido;
}

const Json& exigirArray(const Json& lido) {
    if (!lido.is_array()) respostaInesperada(u"esperava-se uma lista JSON"_s);
    return lido;
}

Json objetoDaResposta(const QByteArray& resposta) {
    Json lido = lerResposta(resposta);
    exigirObjeto(lido);
    return lido;
}

Json arrayDaResposta(const QByteArray& resposta) {
    Json lido = lerResposta(resposta);
    exigirArray(lido);
    return lido;
}

QString LerIdMensagem(const QByteArray& resposta) {
    const Json lido = lerResposta(resposta);
    if (lido.is_discarded()) return {};
    if (!lido.is_object()) respostaInesperada(trechoResposta(resposta));
    const Json* chave = membroJson(lido, "key");
    if (!chave || !chave->is_object()) return {};
    const Json* id = membroJson(*chave, "id");
    if (!id)
        throw ErroAplicacao(u"A resposta do servidor do WhatsApp não traz o identificador (\"id\") "
                            u"da mensagem: %1"_s.arg(trechoResposta(resposta)));
    return textoJson(*id);
}

QString LerIdLigacao(const QByteArray& resposta) {
    const Json lido = lerResposta(resposta);
    if (lido.is_discarded()) return {};
    if (!lido.is_object()) respostaInesperada(trechoResposta(resposta));
    const Json* id = membroJson(lido, "id");
    return id ? textoJson(*id) : QString();
}

QString LerStatusMensagem(const QByteArray& resposta) {
    const Json lido = lerResposta(resposta);
    if (!lido.is_array()) respostaInesperada(trechoResposta(resposta));
    if (lido.empty() || !lido.back().is_object()) return {};
    const Json* status = membroJson(lido.back(), "status");
    if (!status)
        throw ErroAplicacao(
            u"A resposta do servidor do WhatsApp não traz o status da mensagem: %1"_s.arg(
                trechoResposta(resposta)));
    return textoJson(*status);
}
