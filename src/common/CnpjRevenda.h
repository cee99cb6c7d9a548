#pragma once

#include <QString>

// The reseller CNPJ that keys the cloud rows: the CNPJ setting with blanks, punctuation,
// currency signs and brackets taken out, without regard to case (so "r$" goes as "R$" does).
// Letters, digits and every other character stay.
QString removechr2(const QString& texto);
