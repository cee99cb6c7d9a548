#include "Windows1252.h"

namespace {

// Bytes 0x80..0x9F; the other bytes are their own code point.
constexpr char16_t kHighRow[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

namespace Windows1252 {

QString decode(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? kHighRow[b - 0x80] : char16_t(b));
    }
    return text;
}

int byteOf(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return int(codePoint);
    for (int i = 0; i < 32; ++i)
        if (kHighRow[i] == codePoint) return 0x80 + i;
    return -1;
}

QByteArray encode(QStringView text, char replacement) {
    // Never more bytes than UTF-16 units: filled in place, then cut to the code points seen.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    const QChar* in = text.data();
    const QChar* const end = in + text.size();
    while (in < end) {
        char32_t cp = in->unicode();
        if (cp < 0x80) {
            *out++ = char(cp);
            ++in;
            continue;
        }
        if (in->isHighSurrogate() && in + 1 < end && in[1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(in[0], in[1]);
            ++in;
        }
        ++in;
        const int b = byteOf(cp);
        *out++ = b < 0 ? replacement : char(b);
    }
    bytes.truncate(out - bytes.data());
    return bytes;
}

} // namespace Windows1252
