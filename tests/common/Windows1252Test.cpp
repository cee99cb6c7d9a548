#include "Windows1252.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Windows1252, IdaEVoltaDeCadaByte) {
    QByteArray todos;
    for (int b = 0; b < 256; ++b)
        todos.append(char(b));
    const QString texto = Windows1252::decodificar(todos);
    ASSERT_EQ(texto.size(), 256);
    EXPECT_EQ(texto[0x80], QChar(0x20AC)); // euro sign
    EXPECT_EQ(texto[0xE7], u'ç');
    EXPECT_EQ(Windows1252::codificar(texto), todos);
}

TEST(Windows1252, CaracteresSemFormaOcupamUmByteCada) {
    // A CJK letter, an emoji (two UTF-16 units) and a Greek letter: one '?' each.
    EXPECT_EQ(Windows1252::codificar(u"a中😀Ωç"_s), QByteArray("a???\xE7"));
    EXPECT_EQ(Windows1252::codificar(u"—“x”"_s), QByteArray("\x97\x93x\x94"));
}
