#pragma once

#include <QString>
#include <gtest/gtest.h>
#include <ostream>

// Lets GoogleTest show texts in its failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

inline QString blanks(int n) {
    return QString(n, u' ');
}
