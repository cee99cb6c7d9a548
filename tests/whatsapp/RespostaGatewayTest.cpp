// The readers of the gateway's replies on their own: the one text rule, the nesting bound and
// the excerpt that messages quote.
#include "RespostaGateway.h"

#include "ErroAplicacao.h"
#include "ImpressaoQt.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray aninhado(int niveis, const QByteArray& dentro = {}) {
    return QByteArray(niveis, '[') + dentro + QByteArray(niveis, ']');
}

TEST(RespostaGateway, TextoDeCadaTipoDeValor) {
    const std::pair<const char*, QString> casos[] = {
        {R"("Olá")", u"Olá"_s}, {"42", u"42"_s},   {"-1.5", u"-1.5"_s}, {"true", u"true"_s},
        {"null", u"null"_s},    {"{\"a\":1}", {}}, {"[1,2]", {}},       {"[]", {}},
    };
    for (const auto& [json, esperado] : casos) {
        SCOPED_TRACE(json);
        EXPECT_EQ(textoJson(Json::parse(json)), esperado);
    }
}

// The bound counts arrays and objects alike, brackets inside strings not at all; a reply past
// it is refused before it becomes a document, whatever its size.
TEST(RespostaGateway, AninhamentoAlemDoLimiteERecusado) {
    const int limite = ProfundidadeMaximaResposta;
    EXPECT_TRUE(lerResposta(aninhado(limite)).is_array());
    EXPECT_TRUE(lerResposta(aninhado(limite - 1, "{\"a\":\"[[[[{{{{\\\"\"}")).is_array());
    EXPECT_TRUE(lerResposta("nada disso").is_discarded());
    EXPECT_TRUE(lerResposta("]]]" + aninhado(limite + 1)).is_discarded()) << "not JSON at all";

    const QString mensagem = u"Resposta inesperada do servidor do WhatsApp: JSON aninhado em "
                             u"mais de 100 níveis."_s;
    for (const QByteArray& resposta :
         {aninhado(limite + 1), "{\"a\":" + aninhado(limite) + "}", aninhado(1'000'000)}) {
        try {
            lerResposta(resposta);
            ADD_FAILURE() << "no error at " << resposta.size() << " bytes";
        } catch (const ErroAplicacao& erro) {
            EXPECT_EQ(erro.mensagem(), mensagem);
        }
    }
}

TEST(RespostaGateway, TrechoCurtoSemChavesNemQuebras) {
    struct Caso {
        const char* nome;
        QByteArray resposta;
        QString esperado;
    };
    const QByteArray longa = R"({"error":")" + QByteArray(3'000'000, 'x') + R"("})";
    const Caso casos[] = {
        {"short reply as it came", R"({"status":404,"error":"Not Found"})",
         uR"({"status":404,"error":"Not Found"})"_s},
        {"line breaks", "linha 1\r\nlinha 2\ttab", u"linha 1  linha 2 tab"_s},
        {"keys in any form",
         R"({"hash":{"apikey":"S1"},"token":"S2","instance":{"apiKey" : "S3\"x"},)"
         R"("Hash":"S4","senha":"S5","id":"ok"})",
         uR"({"hash":{"apikey":"***"},"token":"***","instance":{"apiKey" : "***"},)"
         uR"("Hash":"***","senha":"***","id":"ok"})"_s},
        {"megabytes", longa, uR"({"error":")"_s + QString(190, u'x') + u'…'},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(trechoResposta(c.resposta), c.esperado);
    }

    // A key whose value runs past what is looked at, or past the excerpt, shows no part of it.
    for (const int antes : {150, 1590, 1598}) {
        SCOPED_TRACE(antes);
        const QByteArray resposta = R"({"a":")" + QByteArray(antes, 'a') + R"(","apikey":")" +
                                    QByteArray(5000, 'K') + "\"}";
        const QString trecho = trechoResposta(resposta);
        EXPECT_FALSE(trecho.contains(u'K')) << trecho;
        EXPECT_LE(trecho.size(), 201);
    }
}

// The send replies: what they read, and that an error quotes only an excerpt.
TEST(RespostaGateway, RespostasDosEnvios) {
    EXPECT_EQ(LerIdMensagem(R"({"key":{"id":"ABC"}})"), u"ABC"_s);
    EXPECT_EQ(LerIdMensagem(R"({"key":{"id":[1,[2]]}})"), QString());
    EXPECT_EQ(LerIdLigacao(R"({"id":{"a":1}})"), QString());
    EXPECT_EQ(LerIdLigacao(R"({"id":7})"), u"7"_s);
    EXPECT_EQ(LerStatusMensagem(R"([{"status":"READ"},{"status":"DELIVERY_ACK"}])"),
              u"DELIVERY_ACK"_s);
    EXPECT_EQ(LerStatusMensagem(R"([{"status":["x"]}])"), QString());
    try {
        LerIdMensagem(R"({"key":{"apikey":"SEGREDO"}})" + QByteArray(1'000'000, ' '));
        ADD_FAILURE() << "no error";
    } catch (const ErroAplicacao& erro) {
        EXPECT_FALSE(erro.mensagem().contains(u"SEGREDO"_s)) << erro.mensagem();
        EXPECT_LT(erro.mensagem().size(), 400);
    }
}

} // namespace
