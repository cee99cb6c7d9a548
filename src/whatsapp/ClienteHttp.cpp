#include "ClienteHttp.h"

#include "CurlTls.h"
#include "ErroAplicacao.h"
#include "FalhaCurl.h"

#include <QUrl>
#include <curl/curl.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

size_t acrescentarAoCorpo(char* dados, size_t tamanho, size_t quantidade, void* alvo) {
    static_cast<QByteArray*>(alvo)->append(dados, static_cast<qsizetype>(tamanho * quantidade));
    return tamanho * quantidade;
}

bool temQuebraDeLinha(const QByteArray& texto) {
    return texto.contains('\r') || texto.contains('\n') || texto.contains('\0');
}

QString servidorDe(const QString& url) {
    const QUrl lida(url);
    if (lida.host().isEmpty()) return url;
    return lida.port() < 0 ? lida.host() : u"%1:%2"_s.arg(lida.host()).arg(lida.port());
}

[[noreturn]] void falhaTransferencia(CURLcode codigo, const char* textoCurl, const QString& url,
                                     const QString& caCertificados) {
    const QString detalhe = DetalheFalhaCurl(codigo, textoCurl);
    const QString servidor = servidorDe(url);
    const QString comum =
        MensagemFalhaCurl(codigo, detalhe, {u"servidor"_s, servidor, servidor, caCertificados});
    if (!comum.isEmpty()) throw ErroAplicacao(comum);
    switch (codigo) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        throw ErroAplicacao(u"Endereço de servidor inválido: \"%1\"."_s.arg(url));
    default:
        throw ErroAplicacao(
            u"Falha na comunicação com o servidor %1 (%2)."_s.arg(servidor, detalhe));
    }
}

struct CurlLivre {
    void operator()(CURL* sessao) const { curl_easy_cleanup(sessao); }
};
struct ListaLivre {
    void operator()(curl_slist* lista) const { curl_slist_free_all(lista); }
};

} // namespace

RespostaHttp enviarPedidoHttp(const PedidoHttp& pedido) {
    CurlTls::iniciar();

    bool temTipoDeConteudo = false;
    std::unique_ptr<curl_slist, ListaLivre> cabecalhos;
    auto acrescentarCabecalho = [&cabecalhos](const QByteArray& linha) {
        // Appending keeps the head of a non-empty list; on failure the list stays as it was.
        curl_slist* inicio = curl_slist_append(cabecalhos.get(), linha.constData());
        if (!inicio) throw ErroAplicacao(u"Memória insuficiente para montar a requisição."_s);
        if (!cabecalhos) cabecalhos.reset(inicio);
    };
    for (const auto& [nome, valor] : pedido.cabecalhos) {
        if (nome.isEmpty() || temQuebraDeLinha(nome) || temQuebraDeLinha(valor) ||
            nome.contains(':'))
            throw ErroAplicacao(
                u"O cabeçalho \"%1\" da requisição contém caracteres inválidos."_s.arg(
                    QString::fromLatin1(nome).simplified()));
        temTipoDeConteudo |= nome.compare("Content-Type", Qt::CaseInsensitive) == 0;
        // "Name;" sends a header with an empty value; "Name:" would remove it instead.
        acrescentarCabecalho(valor.isEmpty() ? nome + ';' : nome + ": " + valor);
    }
    // curl would add a form content type to a POST and wait for "100 Continue" on large bodies.
    if (!temTipoDeConteudo) acrescentarCabecalho("Content-Type:");
    acrescentarCabecalho("Expect:");

    std::unique_ptr<CURL, CurlLivre> curl(curl_easy_init());
    if (!curl) throw ErroAplicacao(u"Não foi possível iniciar a comunicação HTTP."_s);
    CURL* h = curl.get();

    const QByteArray url = pedido.url.toUtf8();
    const QByteArray caCertificados = pedido.caCertificados.toLocal8Bit();
    char detalhe[CURL_ERROR_SIZE] = {};
    RespostaHttp resposta;

    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROXY, ""); // never a proxy, not even one named by the environment
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detalhe);
    CurlTls::verificarCertificados(h, CURL_SSLVERSION_TLSv1_0, caCertificados);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, pedido.segundosParaConectar);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, pedido.segundosSemProgresso);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, acrescentarAoCorpo);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &resposta.corpo);

    const QByteArray metodo = pedido.metodo.toUpper();
    if (metodo == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (metodo == "POST" || metodo == "PUT") {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(pedido.corpo.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, pedido.corpo.constData());
        if (metodo == "PUT") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT");
    } else {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, metodo.constData());
    }

    const CURLcode resultado = curl_easy_perform(h);
    if (resultado != CURLE_OK)
        falhaTransferencia(resultado, detalhe, pedido.url, pedido.caCertificados);

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    resposta.status = static_cast<int>(status);
    return resposta;
}
