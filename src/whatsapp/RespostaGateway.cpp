#include "RespostaGateway.h"

#include "AppError.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void respostaInesperada(const QString& detalhe) {
    throw AppError(u"Resposta inesperada do servidor do WhatsApp: %1."_s.arg(detalhe));
}

QString nomeDoMembro(const char* nome) {
    return u"\"%1\""_s.arg(QString::fromUtf8(nome));
}

const Json& exigirMembro(const Json& objeto, const char* nome) {
    const Json* valor = membroJson(objeto, nome);
    if (!valor) respostaInesperada(u"falta o campo %1"_s.arg(nomeDoMembro(nome)));
    return *valor;
}

} // namespace

QString textoJson(const Json& valor) {
    if (valor.is_object() || valor.is_array()) return {};
    return jsonValueText(valor);
}

const Json* membroJson(const Json& objeto, const char* nome) {
    if (!objeto.is_object()) return nullptr;
    const auto it = objeto.find(nome);
    return it == objeto.end() ? nullptr : &*it;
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
    const Json& valor = exigirMembro(objeto, nome);
    return valor.is_null() ? QString() : textoJson(valor);
}

const Json& objetoExigido(const Json& objeto, const char* nome) {
    const Json& valor = exigirMembro(objeto, nome);
    if (!valor.is_object())
        respostaInesperada(u"o campo %1 não é um objeto"_s.arg(nomeDoMembro(nome)));
    return valor;
}

const Json& arrayExigido(const Json& objeto, const char* nome) {
    const Json& valor = exigirMembro(objeto, nome);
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
    Json lido = parseJsonOrDiscard(resposta);
    exigirObjeto(lido);
    return lido;
}

Json arrayDaResposta(const QByteArray& resposta) {
    Json lido = parseJsonOrDiscard(resposta);
    exigirArray(lido);
    return lido;
}
