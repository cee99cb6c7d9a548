#pragma once

#include <QLocale>

// The shop reads dates, times, month names and numbers in Brazilian Portuguese (day/month/year,
// decimal comma), whatever the machine's own locale is.
inline const QLocale& localeBrasil() {
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}
