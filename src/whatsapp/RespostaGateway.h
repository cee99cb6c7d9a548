#pragma once

#include "JsonText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// Reading the gateway's JSON replies. The text of a member follows one rule everywhere: a
// string as it is, a number or a Boolean as written ("true"), "null" for a null, an empty text
// for an object or an array. Messages never quote a whole reply: some carry instance keys.

QString textoJson(const Json& valor);
// The member, or nullptr when it is absent or `objeto` is no object.
const Json* membroJson(const Json& objeto, const char* nome);
// The member's text when it is present and not null; otherwise an empty text.
QString textoNaoNulo(const Json& objeto, const char* nome);
// A JSON number's integer value (a fraction cut off); nothing for another kind of value or a
// number outside the 64-bit range.
std::optional<int64_t> inteiroJson(const Json& valor);
// A member the reply must carry; a null reads as an empty text. Raises AppError when absent.
QString textoExigido(const Json& objeto, const char* nome);
// A member that must hold an object (an array); raises AppError otherwise.
const Json& objetoExigido(const Json& objeto, const char* nome);
const Json& arrayExigido(const Json& objeto, const char* nome);

// `lido` itself when it is JSON of the kind asked for; raises AppError otherwise.
const Json& exigirObjeto(const Json& lido);
const Json& exigirArray(const Json& lido);
// The reply parsed, when it is JSON of the kind asked for; raises AppError otherwise.
Json objetoDaResposta(const QByteArray& resposta);
Json arrayDaResposta(const QByteArray& resposta);

// A reply that must be a list of objects, each read by `ler` in order.
template <class Registro, class Leitor>
QList<Registro> lerListaDeObjetos(const QByteArray& resposta, Leitor ler) {
    const Json lista = arrayDaResposta(resposta);
    QList<Registro> registros;
    registros.reserve(static_cast<qsizetype>(lista.size()));
    for (const Json& elemento : lista)
        registros.append(ler(exigirObjeto(elemento)));
    return registros;
}
