#include "Windows1252.h"

namespace {

// Bytes 0x80..0x9F; the other bytes are their own code point.
constexpr char16_t kFaixaAlta[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

namespace Windows1252 {

QString decodificar(QByteArrayView bytes) {
    QString texto(bytes.size(), Qt::Uninitialized);
    QChar* saida = texto.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *saida++ = QChar(b >= 0x80 && b < 0xA0 ? kFaixaAlta[b - 0x80] : char16_t(b));
    }
    return texto;
}

int byteDe(char32_t pontoCodigo) {
    if (pontoCodigo < 0x80 || (pontoCodigo >= 0xA0 && pontoCodigo <= 0xFF)) return int(pontoCodigo);
    for (int i = 0; i < 32; ++i)
        if (kFaixaAlta[i] == pontoCodigo) return 0x80 + i;
    return -1;
}

QByteArray codificar(QStringView texto, char substituto) {
    // Never more bytes than UTF-16 units: filled in place, then cut to the code points seen.
    QByteArray bytes(texto.size(), Qt::Uninitialized);
    char* saida = bytes.data();
    const QChar* entrada = texto.data();
    const QChar* const fim = entrada + texto.size();
    while (entrada < fim) {
        char32_t ponto = entrada->unicode();
        if (ponto < 0x80) {
            *saida++ = char(ponto);
            ++entrada;
            continue;
        }
        if (entrada->isHighSurrogate() && entrada + 1 < fim && entrada[1].isLowSurrogate()) {
            ponto = QChar::surrogateToUcs4(entrada[0], entrada[1]);
            ++entrada;
        }
        ++entrada;
        const int b = byteDe(ponto);
        *saida++ = b < 0 ? substituto : char(b);
    }
    bytes.truncate(saida - bytes.data());
    return bytes;
}

} // namespace Windows1252
