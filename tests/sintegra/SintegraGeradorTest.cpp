// The Sintegra generator over a real embedded ERP database: the whole file of a small
// period, the options, the once-per-product register 75, the period's edges, the steps that
// survive their own errors and the file that is never written half.
#include "ErroAplicacao.h"
#include "SintegraErpFixture.h"
#include "SintegraFmt.h"

#include <QDirIterator>

using namespace Qt::StringLiterals;
using namespace SintegraTeste;

namespace {

// March 2024's invoices and coupon (notasDeMarco), a cancelled NFC-e, and a CT-e whose only
// party is its sender.
class SintegraGeradorTest : public ErpSintegraTest {
protected:
    void SetUp() override {
        notasDeMarco();
        venda(3, u"65"_s, u"1"_s, 901, dia(10), {}, 101);
        itemVenda({.id = 4, .documento = 3, .ident = 20, .num = 1, .total = 9, .aliq = 18});

        cte(1, 77, dia(15), {}, {}, {}, 1, 0); // the sender pays
    }
};

TEST_F(SintegraGeradorTest, GravaOArquivoInteiroDeUmPeriodo) {
    const Gerado g = gerar(TSintegraOpcoes());
    const QDate d1 = dia(1), d31 = dia(31);
    const QString fone = u"1932324455"_s;

    const QStringList esperado{
        FmtReg10(u"11.444.777/0001-61", u"244.123.456.119", u"MERCADÃO X LTDA", u"Campinas", u"SP",
                 fone, u"3", u"3", u"1", d1, d31),
        FmtReg11(u"DAS FLORES", u"12", u"SALA 2", u"CENTRO", u"13010-050", u"MERCADÃO X LTDA",
                 fone),
        // The types in ascending order; the invoices dated by their entry and authorisation,
        // the purchase first.
        FmtReg50(cnpjFornecedor, ieFornecedor, u"PR", u"01", u"2", u"4567", u"2102", u"T", dia(4),
                 100, 0, 0, 0, 100, 0, u"N"),
        FmtReg50(cnpjCliente, ieCliente, u"RJ", u"55", u"1", u"123", u"6102", u"P", dia(5), 80, 80,
                 9.6, 0, 0, 12, u"N"),
        FmtReg51(cnpjCliente, ieCliente, u"RJ", u"1", u"123", u"6102", dia(5), 80, 5, 0, 0, u"N"),
        FmtReg53(cnpjCliente, ieCliente, u"RJ", u"55", u"1", u"123", u"6102", u"P", dia(5), 40, 2,
                 0, u"N", u" "),
        FmtReg54(cnpjCliente, u"55", u"1", u"123", u"6102", u"00", u"", u"1", u"10", 2, 50, 0, 50,
                 0, 5, 12),
        FmtReg54(cnpjCliente, u"55", u"1", u"123", u"6102", u"00", u"", u"2", u"20", 1, 30, 0, 30,
                 40, 0, 12),
        FmtReg54(cnpjFornecedor, u"01", u"2", u"4567", u"2102", u"90", u"", u"1", u"10", 10, 100, 0,
                 0, 0, 0, 0),
        FmtReg60R(u"032024", u"10", u"1800", 1, 25, 25),
        FmtReg61(dia(10), u"65", u"D", u"", 900, 900, 15, 15, 2.7, 0, 0, 18),
        FmtReg70(cnpjCliente, ieCliente, u"RJ", u"57", u"1", u"77", u"1353", u"1", u"N", dia(15),
                 120, 120, 14.4, 0, 0),
        // The product table after the documents, each product as its first item described it.
        FmtReg75(d1, d31, u"10", u"10063021", u"ARROZ 5KG", u"UN", 10, 12, 0, 0),
        FmtReg75(d1, d31, u"20", u"07133319", u"FEIJAO 1KG", u"UN", 0, 12, 0, 0),
        FmtReg75(d1, d31, u"30", u"22021000", u"REFRIGERANTE 2L", u"UN", 0, 18, 0, 0),
        FmtReg88DV(u"11.444.777/0001-61", u"BE0101", dia(12), 55, 1, u"10", 1, 25, 25, 4.5, dia(20),
                   u"1", 88),
        // Nine blocks of types and the closing block: two lines, both numbered 2.
        FmtReg90Linha(u"11444777000161", u"244123456119",
                      u"5000000002510000000153000000015400000003600000000161000000017000000001"
                      u"75000000038800000001",
                      2),
        FmtReg90Linha(u"11444777000161", u"244123456119", u"9900000018", 2),
    };
    ASSERT_EQ(g.linhas.size(), esperado.size()) << g.linhas;
    for (qsizetype i = 0; i < esperado.size(); ++i)
        EXPECT_EQ(g.linhas[i], esperado[i]) << "linha " << i + 1;

    // Windows-1252, one byte per character, no signature, CR LF after every line.
    EXPECT_FALSE(g.bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(g.bytes.contains("MERCAD\xC3O X LTDA"));
    EXPECT_EQ(g.bytes.size(), 18 * 128);
    EXPECT_EQ(g.bytes.count("\r\n"), 18);

    const TSintegraValidacao v = SintegraValidarArquivo(g.caminho);
    EXPECT_TRUE(v.Ok) << v.Erros;

    EXPECT_EQ(g.registro, (QStringList{u"Carregando emitente..."_s, u"Gerando tipos 50/51/53..."_s,
                                       u"Gerando tipo 54 (itens)..."_s, u"Gerando tipo 60R..."_s,
                                       u"Gerando tipo 61 (NFC-e / série D)..."_s,
                                       u"Gerando tipo 70 (CT-e)..."_s, u"Tipo 70: 1 registro(s)."_s,
                                       u"Gerando tipo 88DV..."_s,
                                       u"Arquivo gerado: "_s + g.caminho + u" (18 linhas)"_s}));
}

TEST_F(SintegraGeradorTest, OpcoesLigamEDesligamRegistros) {
    struct Caso {
        const char* nome;
        std::function<void(TSintegraOpcoes&)> ajuste;
        QStringList chaves;
    };
    const auto nenhum = [](TSintegraOpcoes& op) {
        op.Tipo50 = op.Tipo51 = op.Tipo53 = op.Tipo54 = op.Tipo60R = op.Tipo61 = false;
        op.Tipo70 = op.Tipo88DV = false;
    };
    const Caso casos[] = {
        {"nothing", nenhum, {u"10"_s, u"11"_s, u"90"_s}},
        {"53 without its 50",
         [&](TSintegraOpcoes& op) {
             nenhum(op);
             op.Tipo53 = true;
         },
         {u"10"_s, u"11"_s, u"53"_s, u"90"_s}},
        {"51 and 53 without 50",
         [&](TSintegraOpcoes& op) {
             nenhum(op);
             op.Tipo51 = op.Tipo53 = true;
         },
         {u"10"_s, u"11"_s, u"51"_s, u"53"_s, u"90"_s}},
        {"61R needs 61",
         [&](TSintegraOpcoes& op) {
             nenhum(op);
             op.Tipo61R = true;
         },
         {u"10"_s, u"11"_s, u"90"_s}},
        {"61 with 61R and the consumer documents' 75",
         [&](TSintegraOpcoes& op) {
             nenhum(op);
             op.Tipo61 = op.Tipo61R = true;
         },
         // Products of the cancelled NFC-e also get their 75, as the view lists them.
         {u"10"_s, u"11"_s, u"61"_s, u"61R"_s, u"75"_s, u"75"_s, u"90"_s}},
        {"fiscal printer days and items, with the items' product table",
         [&](TSintegraOpcoes& op) {
             nenhum(op);
             op.Tipo60M = op.Tipo60D = true;
         },
         {u"10"_s, u"11"_s, u"60D"_s, u"75"_s, u"90"_s}},
        {"inventory and returns",
         [&](TSintegraOpcoes& op) {
             nenhum(op);
             op.Tipo74 = op.Tipo88DV = true;
         },
         {u"10"_s, u"11"_s, u"88DV"_s, u"90"_s}},
    };
    for (const Caso& c : casos) {
        TSintegraOpcoes op;
        c.ajuste(op);
        EXPECT_EQ(chaves(gerar(op).linhas), c.chaves) << c.nome;
    }
}

TEST_F(SintegraGeradorTest, UmRegistro75PorProdutoComOsDadosDoSeuPrimeiroItem) {
    // Product 20 sold again with another rate; product 30 sold in an NF-e before its NFC-e.
    venda(4, u"55"_s, u"1"_s, 124, dia(6), QDateTime(dia(6), QTime(9, 0)), 100, 1);
    itemVenda(
        {.id = 5, .documento = 4, .ident = 20, .num = 1, .total = 10, .aliq = 7, .aliqIpi = 5});
    itemVenda({.id = 6, .documento = 4, .ident = 30, .num = 2, .total = 10, .aliq = 7});

    const QStringList r75 = comChave(gerar(TSintegraOpcoes()).linhas, u"75"_s);
    ASSERT_EQ(r75.size(), 3) << r75;
    EXPECT_EQ(r75[0].mid(18, 14), u"10            "_s);
    EXPECT_EQ(r75[1].mid(18, 14), u"20            "_s);
    EXPECT_EQ(r75[1].mid(99, 9), u"00000"
                                 u"1200"_s); // IPI 0 and ICMS 12 of its first item
    // 30 came first in an invoice item (rate 7), before the NFC-e (rate 18, IPI 0).
    EXPECT_EQ(r75[2].mid(18, 14), u"30            "_s);
    EXPECT_EQ(r75[2].mid(99, 9), u"00000"
                                 u"0700"_s);
}

TEST_F(SintegraGeradorTest, SeriesESituacoesDosDocumentos) {
    // A purchase of model 01 with NfCompraSemSeriacao; an own invoice of model 01 (series
    // blank with NfVendaSemSeriacao, the default); NF-e 55 with an empty series; a cancelled
    // NF-e.
    compra(3, 1, u"01"_s, u"7"_s, 10, dia(8), dia(8), u"C"_s);
    itemCompra({.id = 2, .documento = 3, .ident = 20, .num = 1, .cfop = u"1102"_s, .total = 1});
    venda(5, u"01"_s, u"3"_s, 11, dia(8), {}, 100, 1);
    itemVenda({.id = 7, .documento = 5, .ident = 20, .num = 1, .total = 1});
    venda(6, u"55"_s, u" "_s, 12, dia(8), {}, 135, 1);
    itemVenda({.id = 8, .documento = 6, .ident = 20, .num = 1, .total = 1});

    TSintegraOpcoes op;
    op.NfCompraSemSeriacao = true;
    QStringList serieSituacao;
    for (const QString& l : comChave(gerar(op, dia(8), dia(8)).linhas, u"50"_s))
        serieSituacao << l.mid(45, 6) + u'|' + l.mid(42, 3) + u'|' + l.mid(125, 1);
    EXPECT_EQ(serieSituacao,
              (QStringList{u"000010|   |S"_s, u"000011|   |N"_s, u"000012|1  |S"_s}));
}

TEST_F(SintegraGeradorTest, ValoresDasNotasSeguemAsOpcoes) {
    // A purchase without ICMS base and a sale with IPI, under both settings of the options.
    struct Caso {
        bool somarIpi;
        bool isentas;
        QString compra50; // value, exempt and other of the purchase's register 50
        QString venda51;  // value and IPI of the sale's register 51
    };
    const QString zero = u"0000000000000"_s;
    const Caso casos[] = {
        {false, false, u"0000000010000"_s + zero + u"0000000010000"_s,
         u"0000000008000"_s + u"0000000000500"_s},
        {true, true, u"0000000010000"_s + u"0000000010000"_s + zero,
         u"0000000008500"_s + u"0000000000500"_s},
    };
    for (const Caso& c : casos) {
        TSintegraOpcoes op;
        op.SomarIpiTotal = c.somarIpi;
        op.EntradaSemIcmsIsentas = c.isentas;
        const Gerado g = gerar(op);
        const QStringList r50 = comChave(g.linhas, u"50"_s);
        ASSERT_EQ(r50.size(), 2);
        EXPECT_EQ(r50[0].mid(56, 13) + r50[0].mid(95, 26), c.compra50);
        EXPECT_EQ(r50[1].mid(56, 13), c.venda51.left(13));
        const QStringList r51 = comChave(g.linhas, u"51"_s);
        ASSERT_EQ(r51.size(), 1);
        EXPECT_EQ(r51[0].mid(53, 26), c.venda51);
    }
}

TEST_F(SintegraGeradorTest, ItensSemCfopOuNumero) {
    // The row of CFOP "1" gives no register 50, 51 or 53 (its IPI and ST go with it), while
    // its item still gives its 54; the item without number gives no 54, but its document's
    // row of CFOP 5102 gives its 50.
    venda(4, u"55"_s, u"1"_s, 200, dia(7), QDateTime(dia(7), QTime(8, 0)), 100, 1);
    itemVenda({.id = 5,
               .documento = 4,
               .ident = 20,
               .num = 1,
               .cfop = u"1"_s,
               .total = 10,
               .ipi = 1,
               .baseSt = 5});
    itemVenda({.id = 6, .documento = 4, .ident = 30, .num = {}, .cfop = u"5102"_s, .total = 10});

    const Gerado g = gerar(TSintegraOpcoes());
    QStringList numeros50;
    for (const QString& l :
         comChave(g.linhas, u"50"_s) + comChave(g.linhas, u"51"_s) + comChave(g.linhas, u"53"_s))
        numeros50 << l.mid(l.startsWith(u"51") ? 43 : 45, 6);
    EXPECT_EQ(numeros50,
              (QStringList{u"004567"_s, u"000123"_s, u"000200"_s, u"000123"_s, u"000123"_s}));
    QStringList itens54;
    for (const QString& l : comChave(g.linhas, u"54"_s))
        itens54 << l.mid(21, 6) + u'|' + l.mid(27, 4) + u'|' + l.mid(34, 3);
    EXPECT_EQ(itens54, (QStringList{u"000123|6102|001"_s, u"000123|6102|002"_s,
                                    u"000200|1   |001"_s, u"004567|2102|001"_s}));
}

TEST_F(SintegraGeradorTest, DataDeAutorizacaoSelecionaEDataAsNotas) {
    // Issued on the last day, authorised on the next; issued in the period, never authorised.
    venda(4, u"55"_s, u"1"_s, 300, dia(31), QDateTime(dia(1, 4), QTime(0, 5)), 100, 1);
    itemVenda({.id = 5, .documento = 4, .ident = 20, .num = 1, .total = 10});
    venda(5, u"55"_s, u"1"_s, 301, dia(20), {}, 100, 1);
    itemVenda({.id = 6, .documento = 5, .ident = 20, .num = 1, .total = 10});

    const auto datas = [&](bool autorizacao, QDate di, QDate df) {
        TSintegraOpcoes op;
        op.FiltrarPorAutorizacao = autorizacao;
        QStringList saida;
        const Gerado g = gerar(op, di, df);
        for (const QString& l : comChave(g.linhas, u"50"_s))
            saida << l.mid(45, 6) + u'@' + l.mid(30, 8);
        saida << QString::number(comChave(g.linhas, u"54"_s).size());
        return saida;
    };
    EXPECT_EQ(datas(true, dia(1), dia(31)), (QStringList{u"004567@20240304"_s, u"000123@20240305"_s,
                                                         u"000301@20240320"_s, u"4"_s}));
    EXPECT_EQ(datas(true, dia(1, 4), dia(30, 4)), (QStringList{u"000300@20240401"_s, u"1"_s}));
    EXPECT_EQ(datas(false, dia(1), dia(31)),
              (QStringList{u"004567@20240302"_s, u"000123@20240305"_s, u"000301@20240320"_s,
                           u"000300@20240331"_s, u"5"_s}));
}

TEST_F(SintegraGeradorTest, PeriodoPegaSeuPrimeiroEUltimoDiaQuaisquerQueSejamAsHoras) {
    // The same documents a day before and a day after the period, and on its edges.
    for (const auto& [id, d] : {std::pair{10, dia(29, 2)}, std::pair{11, dia(1)},
                                std::pair{12, dia(31)}, std::pair{13, dia(1, 4)}}) {
        venda(id, u"55"_s, u"1"_s, id, d, QDateTime(d, QTime(23, 59, 59)), 100, 1);
        itemVenda({.id = id, .documento = id, .ident = 20, .num = 1, .total = 1});
        venda(id + 10, u"65"_s, u"1"_s, id, d);
        itemVenda({.id = id + 10, .documento = id + 10, .ident = 20, .num = 1, .total = 1});
        cupom(id, id, d);
        itemCupom(id, id, 1, 20, 1, 1);
        executar(u"insert into tb_cupom_item_dev (id_cupomitem, qtd_item) values (:id, 1)"_s,
                 {{u"id"_s, id}});
        cte(id, id, d, {}, {}, 1, {});
        executar(u"insert into tb_ecf_reducaoz (id_reducaoz, fabricacao, dt_movto, coo_inicial) "
                 u"values (:id, 'BE0101', :d, :id)"_s,
                 {{u"id"_s, id}, {u"d"_s, d}});
    }
    TSintegraOpcoes op;
    op.Tipo60M = op.Tipo60D = true;
    op.Tipo60R = false;

    const auto numeros = [](const Gerado& g) {
        QStringList saida;
        for (const QString& l : g.linhas) {
            const QString k = chave(l);
            if (k == u"50" || k == u"54" || k == u"70")
                saida << k + u':' + l.mid(k == u"54" ? 21 : 45, 6);
            if (k == u"61") saida << k + u':' + l.mid(45, 12);
            if (k == u"60M") saida << k + u':' + l.mid(36, 6);
            if (k == u"60D" || k == u"88DV") saida << k + u':' + l.mid(k == u"60D" ? 3 : 18, 8);
        }
        saida.sort();
        return saida;
    };
    QStringList esperado{
        u"50:004567"_s,     u"50:000123"_s,       u"50:000011"_s,       u"50:000012"_s,
        u"54:000123"_s,     u"54:000123"_s,       u"54:004567"_s,       u"54:000011"_s,
        u"54:000012"_s,     u"61:000011000011"_s, u"61:000012000012"_s, u"61:000900000900"_s,
        u"60M:000011"_s,    u"60M:000012"_s,      u"60D:20240301"_s,    u"60D:20240312"_s,
        u"60D:20240331"_s,  u"70:000011"_s,       u"70:000012"_s,       u"70:000077"_s,
        u"88DV:20240301"_s, u"88DV:20240312"_s,   u"88DV:20240331"_s};
    esperado.sort();
    const Gerado semHoras = gerar(op);
    EXPECT_EQ(numeros(semHoras), esperado);
    // Times of day on both ends change nothing but the check that the period is in order.
    const Gerado comHoras =
        gerar(op, QDateTime(dia(1), QTime(18, 0)), QDateTime(dia(31), QTime(6, 30)));
    EXPECT_EQ(comHoras.linhas, semHoras.linhas);
}

} // namespace
