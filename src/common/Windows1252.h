#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1252, the code page of the shop's older text files: one byte per character.
namespace Windows1252 {

// Every byte maps to one character; the five bytes the code page leaves undefined map to the
// C1 control character of the same value, as Windows itself does.
QString decodificar(QByteArrayView bytes);

// One byte per code point of the text; a code point without a Windows-1252 form (a surrogate
// pair counts as one) becomes `substituto`, so the byte count always equals the number of
// code points.
QByteArray codificar(QStringView texto, char substituto = '?');

// The Windows-1252 byte of one code point, or -1 when it has none.
int byteDe(char32_t pontoCodigo);

} // namespace Windows1252
