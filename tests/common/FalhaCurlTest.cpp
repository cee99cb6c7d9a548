#include "FalhaCurl.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The messages the e-mail and the gateway share, each naming its own server.
TEST(FalhaCurl, MensagensComunsNomeiamOServidor) {
    const DestinoCurl smtp{u"servidor SMTP"_s, u"smtp.loja"_s, u"smtp.loja:465"_s, u"/ca.pem"_s};
    const DestinoCurl gateway{u"servidor"_s, u"api.loja:8443"_s, u"api.loja:8443"_s, u"/ca.pem"_s};
    struct Caso {
        CURLcode codigo;
        const char16_t* smtp;
        const char16_t* gateway;
    } casos[] = {
        {CURLE_COULDNT_RESOLVE_HOST, u"Servidor SMTP não encontrado: smtp.loja (d).",
         u"Servidor não encontrado: api.loja:8443 (d)."},
        {CURLE_COULDNT_CONNECT, u"Não foi possível conectar ao servidor SMTP smtp.loja:465 (d).",
         u"Não foi possível conectar ao servidor api.loja:8443 (d)."},
        {CURLE_OPERATION_TIMEDOUT,
         u"Tempo esgotado na comunicação com o servidor SMTP smtp.loja:465 (d).",
         u"Tempo esgotado na comunicação com o servidor api.loja:8443 (d)."},
        {CURLE_PEER_FAILED_VERIFICATION,
         u"O certificado do servidor SMTP smtp.loja:465 não é confiável (d).",
         u"O certificado do servidor api.loja:8443 não é confiável (d)."},
        {CURLE_SSL_CONNECT_ERROR,
         u"Falha na conexão segura (TLS) com o servidor SMTP smtp.loja:465 (d).",
         u"Falha na conexão segura (TLS) com o servidor api.loja:8443 (d)."},
        {CURLE_SSL_CACERT_BADFILE, u"Não foi possível ler os certificados de \"/ca.pem\" (d).",
         u"Não foi possível ler os certificados de \"/ca.pem\" (d)."},
        {CURLE_LOGIN_DENIED, u"", u""}, // worded by the caller
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(MensagemFalhaCurl(c.codigo, u"d"_s, smtp), QString::fromUtf16(c.smtp));
        EXPECT_EQ(MensagemFalhaCurl(c.codigo, u"d"_s, gateway), QString::fromUtf16(c.gateway));
    }
}

TEST(FalhaCurl, DetalheDoBufferOuDoCodigo) {
    EXPECT_EQ(DetalheFalhaCurl(CURLE_COULDNT_CONNECT, "Connection refused"),
              u"Connection refused"_s);
    EXPECT_EQ(DetalheFalhaCurl(CURLE_COULDNT_CONNECT, ""),
              QString::fromUtf8(curl_easy_strerror(CURLE_COULDNT_CONNECT)));
}

} // namespace
