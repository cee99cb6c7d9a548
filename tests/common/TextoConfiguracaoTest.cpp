#include "CnpjRevenda.h"
#include "Embaralhamento.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
const QString kChave = u"315062948"_s; // the key of the shops' existing files

QString CriptografarNumero(const QString& texto) {
    return ::CriptografarNumero(texto, kChave);
}
QString DescriptografarNumero(const QString& g) {
    return ::DescriptografarNumero(g, kChave);
}
} // namespace

TEST(Embaralhamento, FormasConhecidasEIdaEVolta) {
    EXPECT_EQ(CriptografarNumero(QString()), QString());
    EXPECT_EQ(CriptografarNumero(u"1"_s), u"Ag=="_s); // '1' ^ '3' = 0x02
    const QString senhas[] = {u"senha123"_s,      u"çãõ€ 😀"_s,
                              QString(57, u'x'),  QString(58, u'x'),
                              QString(200, u'k'), u"315062948"_s /* XORs to NUL units */};
    for (const QString& s : senhas) {
        const QString guardada = CriptografarNumero(s);
        EXPECT_EQ(DescriptografarNumero(guardada), s) << s.toStdString();
        EXPECT_EQ(CriptografarNumero(s), guardada); // the same password, the same text
    }
}

TEST(Embaralhamento, QuebraDeLinhaACada76CaracteresTambemNoFim) {
    const QString de57 = CriptografarNumero(QString(57, u'a'));
    EXPECT_EQ(de57.size(), 78);
    EXPECT_TRUE(de57.endsWith(u"\r\n"_s));
    EXPECT_FALSE(de57.left(76).contains(u'\n'));

    const QString de58 = CriptografarNumero(QString(58, u'a'));
    EXPECT_EQ(de58.indexOf(u"\r\n"_s), 76);
    EXPECT_EQ(de58.size(), 76 + 2 + 4);
}

TEST(Embaralhamento, QualquerTextoGravadoDesembaralhaSemErro) {
    // Line breaks and characters outside the alphabet are skipped; broken UTF-8 gives U+FFFD.
    EXPECT_EQ(DescriptografarNumero(u"A\r\ng=\n="_s), u"1"_s);
    EXPECT_EQ(DescriptografarNumero(u"/w=="_s), QString(QChar(0xFFFD ^ u'3')));
    EXPECT_NO_THROW(DescriptografarNumero(u"!!! não é base64 ###"_s));
}

TEST(Embaralhamento, OutraChaveOutraFormaEChaveVaziaNaoMudaNada) {
    EXPECT_NE(::CriptografarNumero(u"senha"_s, u"7"_s), CriptografarNumero(u"senha"_s));
    EXPECT_EQ(::DescriptografarNumero(::CriptografarNumero(u"senha"_s, u"7"_s), u"7"_s),
              u"senha"_s);
    EXPECT_EQ(::CriptografarNumero(u"1"_s, QString()), u"MQ=="_s);
}

TEST(CnpjRevenda, RemovePontuacaoEMoedaSemDistinguirMaiusculas) {
    struct Caso {
        QString digitado, limpo;
    } casos[] = {
        {u"12.345.678/0001-90"_s, u"12345678000190"_s},
        {u"R$ 12"_s, u"12"_s},
        {u"r$12"_s, u"12"_s},
        {u"R.$5"_s, u"5"_s}, // the point goes first, then "R$"
        {u"[1](2)´3;4:5»6\\7,8"_s, u"12345678"_s},
        {u"RR$"_s, u"R"_s},
        {u"Loja-R"_s, u"LojaR"_s},
        {u" .-/ "_s, QString()},
        {u"abc#1"_s, u"abc#1"_s},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(removechr2(c.digitado), c.limpo) << c.digitado.toStdString();
}
