#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// Lets GoogleTest print Qt texts in failure messages ("<< text" and EXPECT_EQ on QString).
inline std::ostream& operator<<(std::ostream& os, const QString& text) {
    return os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << text;
}

inline std::ostream& operator<<(std::ostream& os, const QStringList& texts) {
    os << '{';
    for (qsizetype i = 0; i < texts.size(); ++i)
        os << (i ? ", " : "") << texts[i];
    return os << '}';
}

inline void PrintTo(const QStringList& texts, std::ostream* os) {
    *os << texts;
}
