// The rules that turn the ERP's values into Sintegra fields: series, situation letters,
// exempt and other values, CFOP digits, freight mode, ICMS rates of products and the totals of
// register 90.
#include "SintegraRegras.h"

#include "SintegraFmt.h"
#include "SintegraTestSupport.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

TEST(SintegraRegras, SerieDeUmDocumento) {
    struct Caso {
        const char16_t* serie;
        const char16_t* modelo;
        bool saida;
        bool vendaSemSerie;
        bool compraSemSerie;
        QString esperado;
    };
    const Caso casos[] = {
        {u"1", u"65", true, false, false, u"D"_s},    {u"", u" 65 ", false, true, true, u"D"_s},
        {u"", u"55", true, true, true, u"1"_s}, // options never touch model 55
        {u" 3 ", u"55", false, false, true, u"3"_s},  {u"7", u"01", true, true, false, u"   "_s},
        {u"7", u"01", true, false, true, u"7"_s},     {u"7", u"01", false, false, true, u"   "_s},
        {u"7", u"01", false, true, false, u"7"_s},    {u"  ", u"01", false, false, false, u"1"_s},
        {u"U2", u"1A", false, false, false, u"U2"_s},
    };
    for (const Caso& c : casos) {
        TSintegraOpcoes op;
        op.NfVendaSemSeriacao = c.vendaSemSerie;
        op.NfCompraSemSeriacao = c.compraSemSerie;
        EXPECT_EQ(SintegraSerieDoc(c.serie, c.modelo, c.saida, op), c.esperado)
            << QStringView(c.serie).toString().toStdString() << "/"
            << QStringView(c.modelo).toString().toStdString();
    }
}

TEST(SintegraRegras, LetrasDeSituacao) {
    const std::pair<const char16_t*, const char16_t*> casos[] = {
        {u"", u"N"},  {u"N", u"N"}, {u"E", u"N"},  {u"I", u"N"}, {u"S", u"S"},  {u"C", u"S"},
        {u"X", u"S"}, {u"n", u"n"}, {u"CA", u"C"}, {u"2", u"2"}, {u" S", u" "}, {u"100", u"1"},
    };
    for (const auto& [status, letra] : casos)
        EXPECT_EQ(SintegraSituacaoNF(status), QStringView(letra).toString())
            << QStringView(status).toString().toStdString();
}

TEST(SintegraRegras, IsentasOuOutrasSemBaseDeIcms) {
    struct Caso {
        double base;
        bool isentas;
        double esperadoIsentas;
        double esperadoOutras;
    };
    const Caso casos[] = {
        {0, false, 0, 80},   {0, true, 80, 0},   {0.009, false, 0, 80}, {0.009, true, 80, 0},
        {0.01, false, 0, 0}, {0.01, true, 0, 0}, {-5, false, 0, 80},    {50, true, 0, 0},
    };
    for (const Caso& c : casos) {
        TSintegraOpcoes op;
        op.EntradaSemIcmsIsentas = c.isentas;
        const TSintegraRateio r = SintegraRateioValores(80, c.base, op);
        EXPECT_EQ(r.Isentas, c.esperadoIsentas) << c.base << " " << c.isentas;
        EXPECT_EQ(r.Outras, c.esperadoOutras) << c.base << " " << c.isentas;
    }
}

TEST(SintegraRegras, DigitosDoCfop) {
    EXPECT_EQ(SintegraCfop(u"5.102"), u"5102"_s);
    EXPECT_EQ(SintegraCfop(u"05102"), u"5102"_s);
    EXPECT_EQ(SintegraCfop(u"5102"), u"5102"_s);
    EXPECT_EQ(SintegraCfop(u"1"), u"1"_s);
    EXPECT_EQ(SintegraCfop(u"x"), u""_s);
}

TEST(SintegraRegras, ModalidadeDoFretePeloTomadorDoServico) {
    // CT-e taker codes: 0 sender, 1 dispatcher, 2 receiver, 3 recipient, 4 other.
    const std::pair<const char16_t*, const char16_t*> casos[] = {
        {u"0", u"1"}, {u" 0", u"1"}, {u"3", u"2"}, {u"1", u"0"},  {u"2", u"0"},
        {u"4", u"0"}, {u"", u"0"},   {u"9", u"0"}, {u"30", u"0"},
    };
    for (const auto& [tomador, modalidade] : casos)
        EXPECT_EQ(SintegraModalidadeFrete(tomador), QStringView(modalidade).toString())
            << QStringView(tomador).toString().toStdString();
}

TEST(SintegraRegras, AliquotaDeIcmsDoCodigoDeAliquotaDoProduto) {
    EXPECT_EQ(SintegraAliquotaIcms(u"T18", 18), 18);
    EXPECT_EQ(SintegraAliquotaIcms(u"F00", 0), 0);
    EXPECT_EQ(SintegraAliquotaIcms(u"S05", 5), 0); // a rate of ISS is no rate of ICMS
    EXPECT_EQ(SintegraAliquotaIcms(u" s02", 2), 0);
    EXPECT_EQ(SintegraAliquotaIcms(u"", 0), 0);
}

TEST(SintegraRegras, ValorDoInventarioArredondaOProdutoDecimalExato) {
    struct Caso {
        const char16_t* qtd;
        const char16_t* custo;
        double valor;
    };
    const Caso casos[] = {
        {u"10", u"2.5", 25},
        {u"1.5", u"3.333", 5},
        {u"3", u"1.005", 3.02},  // 3.015: 3.0149999… in binary floating point
        {u"-1.5", u"3.333", -5}, // halves away from zero
        {u"-7", u"0.285", -2},
        {u"8786494.0378", u"3375", 29654417377.58},
        {u"0.5", u"0.01", 0.01},                  // 0.005
        {u"0.0049999", u"1", 0},                  // below the half
        {u"-0.001", u"1", 0},                     // no negative zero
        {u"99999999999.995", u"1", 100000000000}, // the carry adds a digit
        {u"2", u"-3", -6},
        {u".5", u"4", 2},
        {u" 2 ", u"+3", 6},
        {u"12345678901234567890", u"0.1", 1234567890123456789.0},
    };
    for (const Caso& c : casos) {
        const double v = SintegraValorInventario(c.qtd, c.custo);
        EXPECT_EQ(v, c.valor) << QStringView(c.qtd).toString().toStdString() << " x "
                              << QStringView(c.custo).toString().toStdString();
        EXPECT_FALSE(std::signbit(v) && v == 0);
    }
    // No decimal: NaN, which the field writes as zeros.
    for (const char16_t* texto : {u"", u"-", u"1.2.3", u"1,5", u"1e3", u"abc"})
        EXPECT_TRUE(std::isnan(SintegraValorInventario(texto, u"1")))
            << QStringView(texto).toString().toStdString();
    EXPECT_EQ(SintegraValor(SintegraValorInventario(u"x", u"1"), 2, 13), QString(13, u'0'));
}

TEST(SintegraRegras, TotaisDoRegistro90) {
    const QString cnpj = u"11444777000161"_s;
    const QString ie = u"244123456119"_s;
    const auto linha = [&](const QString& totais, int seq) {
        return u"90"_s + cnpj + ie + brancos(2) + totais + brancos(95 - int(totais.size())) +
               QString::number(seq);
    };

    // No document at all: the closing block counts 10, 11 and the 90 itself.
    EXPECT_EQ(SintegraLinhas90({{u"10"_s, 1}, {u"11"_s, 1}}, 2, u"11.444.777/0001-61", ie),
              QStringList{linha(u"9900000003"_s, 1)});

    // 60 and 61 and 88 sum their kinds; keys nobody writes still count; 10 and 11 never do.
    const QHash<QString, int> contagem{
        {u"10"_s, 1}, {u"11"_s, 1},  {u"60M"_s, 2},  {u"60A"_s, 1},   {u"60D"_s, 3}, {u"60R"_s, 4},
        {u"61"_s, 1}, {u"61R"_s, 2}, {u"88DV"_s, 1}, {u"88EAN"_s, 2}, {u"71"_s, 1}};
    EXPECT_EQ(SintegraLinhas90(contagem, 19, cnpj, ie),
              QStringList{linha(u"6000000010610000000371000000018800000003990000002"
                                u"0"_s,
                                1)});

    // Nine types with lines and the closing block: two lines, both numbered 2.
    QHash<QString, int> nove;
    for (const char* k : {"50", "51", "53", "54", "60R", "61", "70", "74", "75"})
        nove.insert(QLatin1String(k), 1);
    const QStringList duas = SintegraLinhas90(nove, 11, cnpj, ie);
    ASSERT_EQ(duas.size(), 2);
    EXPECT_EQ(duas[0].mid(30, 90), u"500000000151000000015300000001540000000160000000016100000001"
                                   u"700000000174000000017500000001"_s);
    EXPECT_EQ(duas[0].right(1), u"2"_s);
    EXPECT_EQ(duas[1], linha(u"9900000013"_s, 2));
}

} // namespace
