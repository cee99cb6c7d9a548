#pragma once

#include "TextoJson.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// Reading the gateway's JSON replies. The text of a member follows one rule everywhere: a
// string as it is, a number or a Boolean as written ("true"), "null" for a null, an empty text
// for an object or an array. Nothing here recurses over a reply's depth, and a reply nested
// deeper than ProfundidadeMaximaResposta is refused before it becomes a document, so no reply
// can exhaust the stack of whatever copies or compares it later. Messages never quote a whole
// reply: at most trechoResposta of it, since replies can be megabytes long and carry instance
// keys.

constexpr int ProfundidadeMaximaResposta = 100;

// The reply parsed; a discarded value (is_discarded()) when it is not JSON. Raises ErroAplicacao
// when arrays and objects are nested more than ProfundidadeMaximaResposta deep.
Json lerResposta(const QByteArray& resposta);
// A short excerpt of a reply for a message: its first characters with line breaks as blanks,
// the text value of every member whose name speaks of a key, token, hash, secret or password
// replaced by "***", and "…" where it was cut.
QString trechoResposta(const QByteArray& resposta);

QString textoJson(const Json& valor);
// The member, or nullptr when it is absent or `objeto` is no object.
const Json* membroJson(const Json& objeto, const char* nome);
// A member the reply must carry; raises ErroAplicacao when absent.
const Json& membroExigido(const Json& objeto, const char* nome);
// The member's text when it is present and not null; otherwise an empty text.
QString textoNaoNulo(const Json& objeto, const char* nome);
// A JSON number's integer value (a fraction cut off); nothing for another kind of value or a
// number outside the 64-bit range.
std::optional<int64_t> inteiroJson(const Json& valor);
// A member the reply must carry; a null reads as an empty text. Raises ErroAplicacao when absent.
QString textoExigido(const Json& objeto, const char* nome);
// A member that must hold an object (an array); raises ErroAplicacao otherwise.
const Json& objetoExigido(const Json& objeto, const char* nome);
const Json& arrayExigido(const Json& objeto, const char* nome);

// `lido` itself when it is JSON of the kind asked for; raises ErroAplicacao otherwise.
const Json& exigirObjeto(const Json& lido);
const Json& exigirArray(const Json& lido);
// The reply parsed, when it is JSON of the kind asked for; raises ErroAplicacao otherwise.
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

// The replies of the sends. Each raises ErroAplicacao for a reply it cannot read.
// The message identifier, "key"."id": empty when the reply is not JSON or has no object "key";
// an error when it is JSON but no object, or when "key" has no "id".
QString LerIdMensagem(const QByteArray& resposta);
// The call offer's top-level "id": empty when the reply is not JSON or has none; an error when
// it is JSON but no object.
QString LerIdLigacao(const QByteArray& resposta);
// The "status" of the last element of a JSON array: empty for an empty array or a last element
// that is no object; an error when the reply is no array or that object has no "status".
QString LerStatusMensagem(const QByteArray& resposta);
