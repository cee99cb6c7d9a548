#include "CurlTls.h"

#include <curl/curl.h>
#include <mutex>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace {

// Adds the extra CA file to the store curl has already filled with the system's certificates.
CURLcode adicionarCaExtra(CURL*, void* contextoSsl, void* arquivo) {
    X509_STORE* armazem = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(contextoSsl));
    if (X509_STORE_load_file(armazem, static_cast<const char*>(arquivo)) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

} // namespace

namespace CurlTls {

void iniciar() {
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void verificarCertificados(void* curl, long versaoMinima, const QByteArray& caExtra) {
    CURL* h = static_cast<CURL*>(curl);
    curl_easy_setopt(h, CURLOPT_SSLVERSION, versaoMinima);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caExtra.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, adicionarCaExtra);
        curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, caExtra.constData());
    }
}

} // namespace CurlTls
