#include "SintegraFmt.h"

#include "SintegraTestSupport.h"
#include "Windows1252.h"

#include <QLocale>
#include <QRandomGenerator>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <locale>

using namespace Qt::StringLiterals;

namespace {

struct CasoCampo {
    const char* oque;
    std::function<QString()> obtido;
    QString esperado;
};

void esperarCampos(const std::vector<CasoCampo>& casos) {
    for (const CasoCampo& c : casos)
        EXPECT_EQ(c.obtido(), c.esperado) << c.oque;
}

// Compares a record line with one written out by hand, naming the first position (from 1)
// where they part.
void esperarLinha(const QString& obtido, const QString& esperado) {
    ASSERT_EQ(esperado.size(), 126) << "the expected line itself is miscounted";
    EXPECT_EQ(obtido.size(), 126);
    for (qsizetype i = 0; i < std::min(obtido.size(), esperado.size()); ++i) {
        if (obtido[i] != esperado[i]) {
            ADD_FAILURE() << "first difference at position " << i + 1 << ": got \""
                          << obtido.mid(i, 12).toStdString() << "\", expected \""
                          << esperado.mid(i, 12).toStdString() << '"';
            break;
        }
    }
    EXPECT_EQ(obtido, esperado);
}

// Field `largura` at `posicao` (from 1) of a line.
QString campoEm(const QString& linha, int posicao, int largura) {
    return linha.mid(posicao - 1, largura);
}

} // namespace

TEST(SintegraValor, ArredondaOValorDecimalComoEscritoMetadeParaLongeDoZero) {
    esperarCampos({
        {"zero", [] { return SintegraValor(0, 2, 13); }, u"0000000000000"_s},
        {"1.5", [] { return SintegraValor(1.5, 2, 4); }, u"0150"_s},
        {"negative: magnitude", [] { return SintegraValor(-1.5, 2, 4); }, u"0150"_s},
        {"three decimals", [] { return SintegraValor(12.3456, 3, 11); }, u"00000012346"_s},
        {"0.125", [] { return SintegraValor(0.125, 2, 4); }, u"0013"_s},
        // The binary doubles of these lie below the half; the written values do not.
        {"1.005", [] { return SintegraValor(1.005, 2, 5); }, u"00101"_s},
        {"2.675", [] { return SintegraValor(2.675, 2, 5); }, u"00268"_s},
        {"-0.005", [] { return SintegraValor(-0.005, 2, 5); }, u"00001"_s},
        {"1.0049 stays", [] { return SintegraValor(1.0049, 2, 5); }, u"00100"_s},
        {"2.0005 in thousandths", [] { return SintegraValor(2.0005, 3, 6); }, u"002001"_s},
        {"carry through nines", [] { return SintegraValor(9.995, 2, 5); }, u"01000"_s},
        {"carry adds a digit", [] { return SintegraValor(99.995, 2, 5); }, u"10000"_s},
        {"0.1 + 0.2", [] { return SintegraValor(0.1 + 0.2, 2, 4); }, u"0030"_s},
        {"below half a cent", [] { return SintegraValor(0.0049, 2, 4); }, u"0000"_s},
        {"tiny", [] { return SintegraValor(1e-300, 2, 4); }, u"0000"_s},
        {"exact thousandths", [] { return SintegraValor(1234567.891, 3, 11); }, u"01234567891"_s},
        {"Dec other than 3 is 2", [] { return SintegraValor(1.5, 0, 4); }, u"0150"_s},
        {"Dec 7 is 2", [] { return SintegraValor(1.5, 7, 5); }, u"00150"_s},
    });
}

// Amounts written with the field's decimals come out as written; one more decimal 5 rounds up,
// for amounts whose digits, that 5 included, stay within the 15 that a double keeps.
TEST(SintegraValor, ValoresEscritosESuasMetades) {
    QRandomGenerator aleatorio(57);
    for (int i = 0; i < 20000; ++i) {
        const int decimais = i % 2 ? 3 : 2;
        const quint64 unidades = aleatorio.bounded(quint64(1), quint64(10'000'000'000'000));
        const QString inteiros = QString::number(unidades / (decimais == 3 ? 1000 : 100));
        const QString fracao =
            QString::number(unidades % (decimais == 3 ? 1000 : 100)).rightJustified(decimais, u'0');
        const double exato = (inteiros + u'.' + fracao).toDouble();
        const double metade = (inteiros + u'.' + fracao + u'5').toDouble();
        const QString esperado = QString::number(unidades).rightJustified(16, u'0');
        const QString esperadoAcima = QString::number(unidades + 1).rightJustified(16, u'0');
        ASSERT_EQ(SintegraValor(exato, decimais, 16), esperado)
            << inteiros.toStdString() << '.' << fracao.toStdString();
        ASSERT_EQ(SintegraValor(-metade, decimais, 16), esperadoAcima)
            << inteiros.toStdString() << '.' << fracao.toStdString() << '5';
    }
}

TEST(SintegraValor, GuardaOsDigitosDaEsquerdaDeUmValorLargoDemais) {
    esperarCampos({
        {"14 digits in 13", [] { return SintegraValor(987654321098.76, 2, 13); },
         u"9876543210987"_s},
        {"1e20", [] { return SintegraValor(1e20, 2, 13); }, u"1000000000000"_s},
        {"largest double", [] { return SintegraValor(std::numeric_limits<double>::max(), 2, 13); },
         u"1797693134862"_s},
        // At least one digit before the point: 0.05 is "005" before it is cut.
        {"cut small value", [] { return SintegraValor(0.05, 2, 2); }, u"00"_s},
        {"cut 1.5", [] { return SintegraValor(1.5, 2, 2); }, u"15"_s},
        {"width 0", [] { return SintegraValor(1.5, 2, 0); }, QString()},
        {"negative width", [] { return SintegraValor(1.5, 2, -3); }, QString()},
    });
}

TEST(SintegraValor, NaoNumeroEInfinitoDaoZeros) {
    EXPECT_EQ(SintegraValor(std::nan(""), 2, 6), u"000000"_s);
    EXPECT_EQ(SintegraValor(std::numeric_limits<double>::infinity(), 3, 6), u"000000"_s);
    EXPECT_EQ(SintegraValor(-std::numeric_limits<double>::infinity(), 2, 4), u"0000"_s);
}

namespace {
struct DecimaisComVirgula : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};
} // namespace

TEST(SintegraValor, IgnoraALocalidadeDoUsuario) {
    const QLocale localeQtAntes;
    const std::locale localeCxxAntes;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    std::locale::global(std::locale(std::locale::classic(), new DecimaisComVirgula));

    const QString valor = SintegraValor(4321.5, 2, 13);
    const QString linha = FmtReg61R(u"032024"_s, u"X"_s, 1234.5, 4321.5, 0.125, 18);

    QLocale::setDefault(localeQtAntes);
    std::locale::global(localeCxxAntes);
    EXPECT_EQ(valor, u"0000000432150"_s);
    EXPECT_EQ(campoEm(linha, 24, 13), u"0000001234500"_s);
    EXPECT_EQ(campoEm(linha, 53, 16), u"0000000000000013"_s);
}

TEST(CamposSintegra, DigitosCorteEPreenchimento) {
    esperarCampos({
        {"SoDigitos", [] { return SintegraSoDigitos(u"a1-2.3/4 5x"_s); }, u"12345"_s},
        {"SoDigitos none", [] { return SintegraSoDigitos(u"ISENTO"_s); }, u""_s},
        {"StrZero CNPJ", [] { return SintegraStrZero(u"12.345.678/0001-95"_s, 14); },
         u"12345678000195"_s},
        {"StrZero short", [] { return SintegraStrZero(u"123"_s, 6); }, u"000123"_s},
        {"StrZero empty", [] { return SintegraStrZero(u""_s, 4); }, u"0000"_s},
        {"StrZero long", [] { return SintegraStrZero(u"1234567890123456"_s, 14); },
         u"12345678901234"_s},
        {"PadRight cut", [] { return SintegraPadRight(u"ABC"_s, 2); }, u"AB"_s},
        {"PadRight empty", [] { return SintegraPadRight(u""_s, 3); }, u"   "_s},
        {"PadRight width 0", [] { return SintegraPadRight(u"ABC"_s, 0); }, QString()},
        {"PadLeft fill", [] { return SintegraPadLeft(u"7"_s, 3, u'0'); }, u"007"_s},
        {"PadLeft cut keeps left", [] { return SintegraPadLeft(u"ABCD"_s, 2, u'*'); }, u"AB"_s},
        {"PadLeft width -1", [] { return SintegraPadLeft(u"ABCD"_s, -1, u'*'); }, QString()},
        {"IntZero", [] { return SintegraIntZero(42, 5); }, u"00042"_s},
        {"IntZero negative", [] { return SintegraIntZero(-5, 3); }, u"0-5"_s},
        {"IntZero cut", [] { return SintegraIntZero(123456, 3); }, u"123"_s},
        {"IntZero minimum", [] { return SintegraIntZero(INT_MIN, 4); }, u"-214"_s},
    });
}

TEST(CamposSintegra, LargurasContamCaracteresWindows1252) {
    esperarCampos({
        {"accented letters kept", [] { return SintegraPadRight(u"São João"_s, 10); },
         u"São João  "_s},
        {"euro sign kept", [] { return SintegraPadRight(u"5€"_s, 3); }, u"5€ "_s},
        {"emoji is one character", [] { return SintegraPadRight(u"😀abc"_s, 3); }, u"?ab"_s},
        {"emoji counted once on the left", [] { return SintegraPadLeft(u"😀"_s, 3, u'0'); },
         u"00?"_s},
        {"base letters", [] { return SintegraPadRight(u"Łódź Şişli ệ"_s, 12); }, u"?ódz Sisli e"_s},
        {"CJK", [] { return SintegraPadRight(u"中a"_s, 3); }, u"?a "_s},
        {"lone surrogate", [] { return SintegraPadRight(QString(QChar(0xD800)) + u'x', 2); },
         u"?x"_s},
        {"line breaks and tabs", [] { return SintegraPadRight(u"A\r\nB\tC"_s, 6); }, u"A  B C"_s},
        {"C1 control", [] { return SintegraPadRight(u"A\u0085B"_s, 3); }, u"A B"_s},
    });
}

TEST(RegistrosSintegra, CadaRegistroTemSeuLeiaute) {
    const QDate mar1(2024, 3, 1), mar5(2024, 3, 5), mar31(2024, 3, 31);
    const QString cnpj = u"12345678000195"_s;
    const QString ecf = u"BE091010100011211111"_s;

    esperarLinha(FmtReg10(u"12.345.678/0001-95"_s, u"123.456.789.110"_s,
                          u"Mercearia São José Ltda"_s, u"Ribeirão Preto"_s, u"SP"_s,
                          u"(16) 3333-4444"_s, u"3"_s, u"3"_s, u"1"_s, mar1, mar31),
                 u"10"_s + cnpj + u"123456789110"_s + brancos(2) + u"Mercearia São José Ltda"_s +
                     brancos(12) + u"Ribeirão Preto"_s + brancos(16) + u"SP"_s + u"1633334444"_s +
                     u"20240301"_s + u"20240331"_s + u"3"_s + u"3"_s + u"1"_s);

    esperarLinha(FmtReg11(u"Rua das Flores"_s, u"123-A"_s, u"Sala 2"_s, u"Centro"_s,
                          u"14.010-000"_s, u"Mercearia São José Ltda"_s, u"(16) 3333-4444"_s),
                 u"11"_s + u"Rua das Flores"_s + brancos(20) + u"00123"_s + u"Sala 2"_s +
                     brancos(16) + u"Centro"_s + brancos(9) + u"14010000"_s +
                     u"Mercearia São José Ltda"_s + brancos(5) + u"001633334444"_s);

    esperarLinha(
        FmtReg50(u"987.654.321-00"_s, u"ISENTO"_s, u"MG"_s, u"55"_s, u"1"_s, u"NF1234567"_s,
                 u"5.102"_s, u"P"_s, QDate(2024, 3, 15), 1234.56, 1000, 180, 0, 234.56, 18, u"N"_s),
        u"50"_s + u"00098765432100"_s + brancos(14) + u"20240315"_s + u"MG"_s + u"55"_s + u"1  "_s +
            u"234567"_s + u"5102"_s + u"P"_s + u"0000000123456"_s + u"0000000100000"_s +
            u"0000000018000"_s + u"0000000000000"_s + u"0000000023456"_s + u"1800"_s + u"N"_s);

    esperarLinha(FmtReg51(cnpj, u"0012345"_s, u"RS"_s, u"   "_s, u"42"_s, u"6.102"_s,
                          QDate(2024, 2, 29), 1500.5, 75.25, 0, 0, u"S"_s),
                 u"51"_s + cnpj + u"0012345"_s + brancos(7) + u"20240229"_s + u"RS"_s + u"   "_s +
                     u"000042"_s + u"6102"_s + u"0000000150050"_s + u"0000000007525"_s +
                     u"0000000000000"_s + u"0000000000000"_s + brancos(20) + u"S"_s);

    esperarLinha(FmtReg53(cnpj, u"ISENTO"_s, u"PR"_s, u"55"_s, u" 1 "_s, u"123"_s, u"5405"_s,
                          u"P"_s, QDate(2024, 1, 2), 500, 90, 0, u"N"_s, u" "_s),
                 u"53"_s + cnpj + brancos(14) + u"20240102"_s + u"PR"_s + u"55"_s + u"1  "_s +
                     u"000123"_s + u"5405"_s + u"P"_s + u"0000000050000"_s + u"0000000009000"_s +
                     u"0000000000000"_s + u"N"_s + u" "_s + brancos(29));

    esperarLinha(FmtReg54(u"12.345.678/0001-95"_s, u"55"_s, u"1"_s, u"000987"_s, u"5.102"_s,
                          u"00"_s, u"102"_s, u"3"_s, u"7891234567895"_s, 2.5, 25.9, 1.1, 25.9, 0, 0,
                          18),
                 u"54"_s + cnpj + u"55"_s + u"1  "_s + u"000987"_s + u"5102"_s + u"102"_s +
                     u"003"_s + u"7891234567895"_s + brancos(1) + u"00000002500"_s +
                     u"000000002590"_s + u"000000000110"_s + u"000000002590"_s + u"000000000000"_s +
                     u"000000000000"_s + u"1800"_s);

    esperarLinha(FmtReg60M(mar5, ecf, u"001"_s, u"2D"_s, 1234, 1300, 56, 1, 9876.54, 123456.78),
                 u"60M"_s + u"20240305"_s + ecf + u"001"_s + u"2D"_s + u"001234"_s + u"001300"_s +
                     u"000056"_s + u"001"_s + u"0000000000987654"_s + u"0000000012345678"_s +
                     brancos(37));

    esperarLinha(FmtReg60D(mar5, ecf, u"7891234567895"_s, u"T18"_s, 3, 29.7, 29.7, 5.35),
                 u"60D"_s + u"20240305"_s + ecf + u"7891234567895"_s + brancos(1) +
                     u"0000000003000"_s + u"0000000000002970"_s + u"0000000000002970"_s +
                     u"T18 "_s + u"0000000000535"_s + brancos(19));

    esperarLinha(FmtReg60R(u"03/2024"_s, u"ABC123"_s, u"F"_s, 10.5, 100, 100),
                 u"60R"_s + u"032024"_s + u"ABC123"_s + brancos(8) + u"0000000010500"_s +
                     u"0000000000010000"_s + u"0000000000010000"_s + u"F   "_s + brancos(54));

    esperarLinha(FmtReg61(QDate(2024, 3, 10), u"65"_s, u"D"_s, u""_s, 100, 150, 1500.75, 1200, 216,
                          0, 300.75, 18),
                 u"61"_s + brancos(28) + u"20240310"_s + u"65"_s + u"D  "_s + u"  "_s +
                     u"000100"_s + u"000150"_s + u"0000000150075"_s + u"0000000120000"_s +
                     u"000000021600"_s + u"0000000000000"_s + u"0000000030075"_s + u"1800"_s +
                     u" "_s);

    esperarLinha(FmtReg61R(u"032024"_s, u"7891234567895"_s, 12.345, 123.45, 100, 18),
                 u"61R"_s + u"032024"_s + u"7891234567895"_s + brancos(1) + u"0000000012345"_s +
                     u"0000000000012345"_s + u"0000000000010000"_s + u"1800"_s + brancos(54));

    esperarLinha(
        FmtReg70(u"12.345.678/0001-95"_s, u"123456789"_s, u"SP"_s, u"57"_s, u"1"_s, u"4567"_s,
                 u"5.353"_s, u"2"_s, u"N"_s, QDate(2024, 3, 20), 350, 350, 42, 10, 20),
        u"70"_s + cnpj + u"123456789"_s + brancos(5) + u"20240320"_s + u"SP"_s + u"57"_s +
            u"1  "_s + u"004567"_s + u"5353"_s + u"0000000035000"_s + u"00000000035000"_s +
            u"00000000004200"_s + u"00000000001000"_s + u"00000000002000"_s + u"2"_s + u"N"_s);

    esperarLinha(
        FmtReg74(QDate(2023, 12, 31), u"000123"_s, 10, 55.5, u"1"_s, cnpj, u"ISENTO"_s, u"SP"_s),
        u"74"_s + u"20231231"_s + u"000123"_s + brancos(8) + u"0000000010000"_s +
            u"0000000005550"_s + u"1"_s + cnpj + brancos(14) + u"SP"_s + brancos(45));

    esperarLinha(FmtReg75(mar1, mar31, u"7891234567895"_s, u"2202.10.00"_s,
                          u"  Refrigerante Guaraná 2L  "_s, u"UN"_s, 0, 18, 0, 0),
                 u"75"_s + u"20240301"_s + u"20240331"_s + u"7891234567895"_s + brancos(1) +
                     u"22021000"_s + u"Refrigerante Guaraná 2L"_s + brancos(30) + u"UN    "_s +
                     u"00000"_s + u"1800"_s + u"00000"_s + u"0000000000000"_s);

    esperarLinha(FmtReg88DV(cnpj, ecf, mar5, 1234, 2, u"7891234567895"_s, 1, 9.9, 9.9, 1.78,
                            QDate(2024, 2, 1), u"1"_s, 4567),
                 u"88DV"_s + cnpj + u"20240305"_s + ecf + u"001234"_s + u"002"_s +
                     u"7891234567895"_s + brancos(1) + u"0000001000"_s + u"0000000990"_s +
                     u"0000000990"_s + u"0000000178"_s + u"20240201"_s + u"1  "_s + u"004567"_s);

    esperarLinha(
        FmtReg90Linha(cnpj, u"123456789110"_s, u"5000000003540000001275000000049900000024"_s, 1),
        u"90"_s + cnpj + u"123456789110"_s + brancos(2) +
            u"5000000003540000001275000000049900000024"_s + brancos(55) + u"1"_s);
}

namespace {

// Every record function called with the same kind of argument everywhere.
std::vector<QString> todosRegistros(const QString& t, double v, int n, QDate d) {
    return {
        FmtReg10(t, t, t, t, t, t, t, t, t, d, d),
        FmtReg11(t, t, t, t, t, t, t),
        FmtReg50(t, t, t, t, t, t, t, t, d, v, v, v, v, v, v, t),
        FmtReg51(t, t, t, t, t, t, d, v, v, v, v, t),
        FmtReg53(t, t, t, t, t, t, t, t, d, v, v, v, t, t),
        FmtReg54(t, t, t, t, t, t, t, t, t, v, v, v, v, v, v, v),
        FmtReg60M(d, t, t, t, n, n, n, n, v, v),
        FmtReg60D(d, t, t, t, v, v, v, v),
        FmtReg60R(t, t, t, v, v, v),
        FmtReg61(d, t, t, t, n, n, v, v, v, v, v, v),
        FmtReg61R(t, t, v, v, v, v),
        FmtReg70(t, t, t, t, t, t, t, t, t, d, v, v, v, v, v),
        FmtReg74(d, t, v, v, t, t, t, t),
        FmtReg75(d, d, t, t, t, t, v, v, v, v),
        FmtReg88DV(t, t, d, n, n, t, v, v, v, v, d, t, n),
        FmtReg90Linha(t, t, t, n),
    };
}

} // namespace

TEST(RegistrosSintegra, TodaLinhaTem126CaracteresE126BytesQualquerQueSejaAEntrada) {
    const QString digitosELetras = QString(300, u'9') + u"ABC"_s;
    const QString foraDaPaginaDeCodigo = QString(200, u'中') + u"😀😀😀😀"_s.repeated(80);
    struct Entrada {
        const char* oque;
        QString texto;
        double valor;
        int inteiro;
        QDate date;
    };
    const Entrada entradas[] = {
        {"empty and zero", QString(), 0, 0, QDate()},
        {"overlong and too large", digitosELetras, 1e300, INT_MIN, QDate(2024, 1, 1)},
        {"negative", u"-1"_s, -123456789012345.678, -1, QDate(1, 1, 1)},
        {"outside the code page", foraDaPaginaDeCodigo, std::nan(""), INT_MAX, QDate(12000, 1, 1)},
        {"line breaks", u"\r\n\r\n\r\n\r\n"_s.repeated(40), 0.005, 991, QDate(1899, 12, 30)},
    };
    for (const Entrada& entrada : entradas) {
        const auto linhas =
            todosRegistros(entrada.texto, entrada.valor, entrada.inteiro, entrada.date);
        for (const QString& linha : linhas) {
            EXPECT_EQ(linha.size(), 126) << entrada.oque << ": " << linha.left(4).toStdString();
            EXPECT_EQ(Windows1252::codificar(linha).size(), 126) << entrada.oque;
            EXPECT_FALSE(linha.contains(u'\r') || linha.contains(u'\n')) << entrada.oque;
        }
    }
}

TEST(RegistrosSintegra, InscricaoEstadualIsentoFicaEmBranco) {
    const QDate d(2024, 3, 1);
    EXPECT_EQ(campoEm(FmtReg10(u"1"_s, u"ISENTO"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s,
                               d, d),
                      17, 14),
              brancos(14));
    EXPECT_EQ(campoEm(FmtReg50(u"1"_s, u"ISENTO"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, d, 0,
                               0, 0, 0, 0, 0, u""_s),
                      17, 14),
              brancos(14));
    EXPECT_EQ(campoEm(FmtReg70(u"1"_s, u"ISENTO"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s,
                               d, 0, 0, 0, 0, 0),
                      17, 14),
              brancos(14));
    EXPECT_EQ(campoEm(FmtReg74(d, u""_s, 0, 0, u"1"_s, u"1"_s, u"ISENTO"_s, u""_s), 66, 14),
              brancos(14));
    EXPECT_EQ(campoEm(FmtReg90Linha(u"1"_s, u"ISENTO"_s, u""_s, 1), 17, 14), brancos(14));
    EXPECT_EQ(campoEm(FmtReg90Linha(u"1"_s, u"12.345.678-9"_s, u""_s, 1), 17, 14),
              u"123456789     "_s);
}

TEST(RegistrosSintegra, NumerosDeDocumentoETelefones) {
    const QDate d(2024, 3, 1);
    const auto numero50 = [&](QStringView numero) {
        return campoEm(FmtReg50(u""_s, u""_s, u""_s, u""_s, u""_s, numero, u""_s, u""_s, d, 0, 0, 0,
                                0, 0, 0, u""_s),
                       46, 6);
    };
    EXPECT_EQ(numero50(u"NF1234567"_s), u"234567"_s);
    EXPECT_EQ(numero50(u"42"_s), u"000042"_s);
    EXPECT_EQ(numero50(u""_s), u"000000"_s);
    EXPECT_EQ(campoEm(FmtReg70(u""_s, u""_s, u""_s, u""_s, u""_s, u"CT-e 9876543"_s, u""_s, u""_s,
                               u""_s, d, 0, 0, 0, 0, 0),
                      46, 6),
              u"876543"_s);

    const QString foneLongo = u"+55 (16) 99876-5432"_s; // 13 digits
    EXPECT_EQ(
        campoEm(FmtReg10(u""_s, u""_s, u""_s, u""_s, u""_s, foneLongo, u""_s, u""_s, u""_s, d, d),
                98, 10),
        u"5516998765"_s);
    EXPECT_EQ(campoEm(FmtReg11(u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, foneLongo), 115, 12),
              u"551699876543"_s);
}

TEST(RegistrosSintegra, Registro54EscolheCstOuCsosnEDeixaEmBrancoOCodigoDosItensAcimaDe990) {
    struct Caso {
        const char* oque;
        QString cst, csosn, numItem;
        QString campoCst, campoItem, campoCodigo;
    };
    const QString codigo = u"7891234567895"_s;
    const Caso casos[] = {
        {"CSOSN of three", u"00"_s, u"102"_s, u"1"_s, u"102"_s, u"001"_s, codigo + u' '},
        {"no CSOSN", u"00"_s, u""_s, u"1"_s, u"00 "_s, u"001"_s, codigo + u' '},
        {"CSOSN of three once trimmed", u"00"_s, u" 102 "_s, u"1"_s, u" 10"_s, u"001"_s,
         codigo + u' '},
        {"CSOSN of four", u"060"_s, u"1020"_s, u"1"_s, u"060"_s, u"001"_s, codigo + u' '},
        {"item 990", u"00"_s, u""_s, u"990"_s, u"00 "_s, u"990"_s, codigo + u' '},
        {"item 991", u"00"_s, u""_s, u"991"_s, u"00 "_s, u"991"_s, brancos(14)},
        {"item 0991", u"00"_s, u""_s, u"0991"_s, u"00 "_s, u"991"_s, brancos(14)},
        {"item of four digits", u"00"_s, u""_s, u"1234"_s, u"00 "_s, u"123"_s, brancos(14)},
        {"item far too long", u"00"_s, u""_s, u"98765432109876543210"_s, u"00 "_s, u"987"_s,
         brancos(14)},
        {"item without digits", u"00"_s, u""_s, u"x"_s, u"00 "_s, u"000"_s, codigo + u' '},
    };
    for (const Caso& c : casos) {
        const QString linha = FmtReg54(u""_s, u""_s, u""_s, u""_s, u""_s, c.cst, c.csosn, c.numItem,
                                       codigo, 0, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(campoEm(linha, 32, 3), c.campoCst) << c.oque;
        EXPECT_EQ(campoEm(linha, 35, 3), c.campoItem) << c.oque;
        EXPECT_EQ(campoEm(linha, 38, 14), c.campoCodigo) << c.oque;
    }
}

TEST(RegistrosSintegra, RegrasDosCamposPequenos) {
    // The model of a 60M is its code as text, cut or blank-filled to two places.
    EXPECT_EQ(campoEm(FmtReg60M(QDate(2024, 3, 5), u""_s, u""_s, u"2D"_s, 0, 0, 0, 0, 0, 0), 35, 2),
              u"2D"_s);
    EXPECT_EQ(campoEm(FmtReg60M(QDate(2024, 3, 5), u""_s, u""_s, u"2"_s, 0, 0, 0, 0, 0, 0), 35, 2),
              u"2 "_s);
    // The sequence of a register 90 is one digit: the leftmost of 10.
    EXPECT_EQ(FmtReg90Linha(u""_s, u""_s, u""_s, 10).at(125), u'1');
    // Month and year of 60R and 61R are their digits.
    EXPECT_EQ(campoEm(FmtReg60R(u"3/2024"_s, u""_s, u""_s, 0, 0, 0), 4, 6), u"032024"_s);
    // Serie of register 53 is trimmed before it is cut; of register 50 it is not.
    EXPECT_EQ(campoEm(FmtReg53(u""_s, u""_s, u""_s, u""_s, u"  12"_s, u""_s, u""_s, u""_s, QDate(),
                               0, 0, 0, u""_s, u""_s),
                      43, 3),
              u"12 "_s);
    EXPECT_EQ(campoEm(FmtReg50(u""_s, u""_s, u""_s, u""_s, u"  12"_s, u""_s, u""_s, u""_s, QDate(),
                               0, 0, 0, 0, 0, 0, u""_s),
                      43, 3),
              u"  1"_s);
    // A description of register 75 is trimmed; its code is not.
    const QString r75 =
        FmtReg75(QDate(), QDate(), u" A1"_s, u""_s, u"\t Arroz \r\n"_s, u"KG"_s, 0, 0, 0, 0);
    EXPECT_EQ(campoEm(r75, 19, 14), u" A1"_s + brancos(11));
    EXPECT_EQ(campoEm(r75, 41, 53), u"Arroz"_s + brancos(48));
    // An NCM without digits is blank.
    EXPECT_EQ(campoEm(r75, 33, 8), brancos(8));
}

TEST(RegistrosSintegra, DatasQueOArquivoNaoComportaSaoADataOrigem) {
    const auto data10 = [](QDate d) {
        return campoEm(
            FmtReg10(u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, d, d), 108, 8);
    };
    EXPECT_EQ(data10(QDate(1899, 12, 30)), u"18991230"_s);
    EXPECT_EQ(data10(QDate()), u"18991230"_s);
    EXPECT_EQ(data10(QDate(10000, 1, 1)), u"18991230"_s);
    EXPECT_EQ(data10(QDate(1, 1, 1)), u"00010101"_s);
    EXPECT_EQ(data10(QDate(2024, 2, 29)), u"20240229"_s);
}
