#pragma once

#include <QByteArray>

// What every libcurl transfer of the program shares: curl started once per process, and the
// TLS checks — certificates and host names always verified, the extra CA file of the
// configuration trusted beside the system's certificates (CURLOPT_CAINFO would replace them).
namespace CurlTls {

void iniciar();

// `curl` is the easy handle; `versaoMinima` a CURL_SSLVERSION_* value; `caExtra` a PEM file
// path that must outlive the transfer, or empty.
void verificarCertificados(void* curl, long versaoMinima, const QByteArray& caExtra);

} // namespace CurlTls
