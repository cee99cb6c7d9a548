#pragma once

#include <QDateTime>
#include <QString>

// Texts as the shop reads them: Brazilian Portuguese, whatever the machine's locale.
namespace FormatosLoja {

// "dd/MM/yyyy - HH:mm:ss", the moment stamp of the memo lines.
QString dataHora(const QDateTime& momento = QDateTime::currentDateTime());

// A percentage with at most two decimals (the nearer one), no trailing zeros, no separator
// when there are no decimals, no zero before the separator, a decimal comma and a "%":
// 33.333 → "33,33%", 100 → "100%", 0.25 → ",25%".
QString percentual(double valor);

} // namespace FormatosLoja
