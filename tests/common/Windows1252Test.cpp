#include "Windows1252.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Windows1252, RoundTripOfEveryByte) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = Windows1252::decode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x80], QChar(0x20AC)); // euro sign
    EXPECT_EQ(text[0xE7], u'ç');
    EXPECT_EQ(Windows1252::encode(text), all);
}

TEST(Windows1252, CharactersWithoutAFormTakeOneByteEach) {
    // A CJK letter, an emoji (two UTF-16 units) and a Greek letter: one '?' each.
    EXPECT_EQ(Windows1252::encode(u"a中😀Ωç"_s), QByteArray("a???\xE7"));
    EXPECT_EQ(Windows1252::encode(u"—“x”"_s), QByteArray("\x97\x93x\x94"));
}
