#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// Lets GoogleTest print Qt texts in failure messages ("<< text" and EXPECT_EQ on QString).
inline std::ostream& operator<<(std::ostream& os, const QString& texto) {
    return os << '"' << texto.toStdString() << '"';
}

inline void PrintTo(const QString& texto, std::ostream* os) {
    *os << texto;
}

inline std::ostream& operator<<(std::ostream& os, const QStringList& textos) {
    os << '{';
    for (qsizetype i = 0; i < textos.size(); ++i)
        os << (i ? ", " : "") << textos[i];
    return os << '}';
}

inline void PrintTo(const QStringList& textos, std::ostream* os) {
    *os << textos;
}
