#include "FalhaCurl.h"

#include <curl/curl.h>

using namespace Qt::StringLiterals;

QString DetalheFalhaCurl(int codigo, const char* textoErro) {
    return QString::fromUtf8(
        textoErro && *textoErro ? textoErro : curl_easy_strerror(static_cast<CURLcode>(codigo)));
}

QString MensagemFalhaCurl(int codigo, const QString& detalhe, const DestinoCurl& destino) {
    const QString& nome = destino.nome;
    switch (codigo) {
    case CURLE_COULDNT_RESOLVE_HOST: {
        QString inicio = nome;
        if (!inicio.isEmpty()) inicio[0] = inicio[0].toUpper();
        return u"%1 não encontrado: %2 (%3)."_s.arg(inicio, destino.host, detalhe);
    }
    case CURLE_COULDNT_CONNECT:
        return u"Não foi possível conectar ao %1 %2 (%3)."_s.arg(nome, destino.servidor, detalhe);
    case CURLE_OPERATION_TIMEDOUT:
        return u"Tempo esgotado na comunicação com o %1 %2 (%3)."_s.arg(nome, destino.servidor,
                                                                        detalhe);
    case CURLE_PEER_FAILED_VERIFICATION:
        return u"O certificado do %1 %2 não é confiável (%3)."_s.arg(nome, destino.servidor,
                                                                     detalhe);
    case CURLE_SSL_CONNECT_ERROR:
        return u"Falha na conexão segura (TLS) com o %1 %2 (%3)."_s.arg(nome, destino.servidor,
                                                                        detalhe);
    case CURLE_SSL_CACERT_BADFILE:
        return u"Não foi possível ler os certificados de \"%1\" (%2)."_s.arg(destino.caCertificados,
                                                                             detalhe);
    default:
        return {};
    }
}
