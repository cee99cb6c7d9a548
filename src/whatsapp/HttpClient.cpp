#include "HttpClient.h"

#include "AppError.h"
#include "CurlTls.h"
#include "FalhaCurl.h"

#include <QUrl>
#include <curl/curl.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

size_t appendToBody(char* data, size_t size, size_t count, void* target) {
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

bool hasLineBreak(const QByteArray& text) {
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

QString serverOf(const QString& url) {
    const QUrl parsed(url);
    if (parsed.host().isEmpty()) return url;
    return parsed.port() < 0 ? parsed.host() : u"%1:%2"_s.arg(parsed.host()).arg(parsed.port());
}

[[noreturn]] void raiseTransferError(CURLcode code, const char* detailBuffer, const QString& url,
                                     const QString& caFile) {
    const QString detail = DetalheFalhaCurl(code, detailBuffer);
    const QString server = serverOf(url);
    const QString comum = MensagemFalhaCurl(code, detail, {u"servidor"_s, server, server, caFile});
    if (!comum.isEmpty()) throw AppError(comum);
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        throw AppError(u"Endereço de servidor inválido: \"%1\"."_s.arg(url));
    default:
        throw AppError(u"Falha na comunicação com o servidor %1 (%2)."_s.arg(server, detail));
    }
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

HttpResponse performHttpRequest(const HttpRequest& request) {
    CurlTls::iniciar();

    bool hasContentType = false;
    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    auto addHeader = [&headers](const QByteArray& line) {
        // Appending keeps the head of a non-empty list; on failure the list stays as it was.
        curl_slist* head = curl_slist_append(headers.get(), line.constData());
        if (!head) throw AppError(u"Memória insuficiente para montar a requisição."_s);
        if (!headers) headers.reset(head);
    };
    for (const auto& [name, value] : request.headers) {
        if (name.isEmpty() || hasLineBreak(name) || hasLineBreak(value) || name.contains(':'))
            throw AppError(u"O cabeçalho \"%1\" da requisição contém caracteres inválidos."_s.arg(
                QString::fromLatin1(name).simplified()));
        hasContentType |= name.compare("Content-Type", Qt::CaseInsensitive) == 0;
        // "Name;" sends a header with an empty value; "Name:" would remove it instead.
        addHeader(value.isEmpty() ? name + ';' : name + ": " + value);
    }
    // curl would add a form content type to a POST and wait for "100 Continue" on large bodies.
    if (!hasContentType) addHeader("Content-Type:");
    addHeader("Expect:");

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) throw AppError(u"Não foi possível iniciar a comunicação HTTP."_s);
    CURL* h = curl.get();

    const QByteArray url = request.url.toUtf8();
    const QByteArray caFile = request.extraCaFile.toLocal8Bit();
    char detail[CURL_ERROR_SIZE] = {};
    HttpResponse response;

    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROXY, ""); // never a proxy, not even one named by the environment
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
    CurlTls::verificarCertificados(h, CURL_SSLVERSION_TLSv1_0, caFile);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, request.stalledSeconds);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendToBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &response.body);

    const QByteArray method = request.method.toUpper();
    if (method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (method == "POST" || method == "PUT") {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.constData());
        if (method == "PUT") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT");
    } else {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.constData());
    }

    const CURLcode result = curl_easy_perform(h);
    if (result != CURLE_OK) raiseTransferError(result, detail, request.url, request.extraCaFile);

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    return response;
}
