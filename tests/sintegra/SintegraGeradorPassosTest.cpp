// The Sintegra generator's steps that depend on how the ERP keeps its data: the month of the
// 60R summaries, the inventory sources, the CT-e parties, and what happens when a table or
// view is missing or a row cannot be read.
#include "ErroAplicacao.h"
#include "SintegraErpFixture.h"
#include "SintegraFmt.h"

#include <QDirIterator>

using namespace Qt::StringLiterals;
using namespace SintegraTeste;

namespace {

// Only the registers a test looks at, besides 10, 11 and 90.
TSintegraOpcoes apenas(const std::function<void(TSintegraOpcoes&)>& liga) {
    TSintegraOpcoes op;
    op.Tipo50 = op.Tipo51 = op.Tipo53 = op.Tipo54 = op.Tipo60R = op.Tipo61 = false;
    op.Tipo70 = op.Tipo88DV = false;
    liga(op);
    return op;
}

class SintegraPassosTest : public ErpSintegraTest {
protected:
    void SetUp() override {
        emitente();
        produto(10, u"ARROZ 5KG"_s, u"10063021"_s, 20.5, 7);
        produto(20, u"FEIJAO 1KG"_s, u"07133319"_s, 8, 0);
        produto(30, u"OLEO 900ML"_s, u"15079011"_s, 6, -2);
    }

    QStringList arquivoDaPasta() const {
        QStringList nomes;
        for (QDirIterator it(m_pasta.path(), QDir::Files | QDir::Hidden); it.hasNext();)
            nomes << QFileInfo(it.next()).fileName();
        nomes.sort();
        return nomes;
    }
};

TEST_F(SintegraPassosTest, MesDosResumos60R) {
    // Coupons of January, February and March 2024 and of January 2023.
    int id = 0;
    for (const QDate d : {dia(15, 1), dia(3, 2), dia(20, 3), dia(10, 1, 2023)}) {
        ++id;
        cupom(id, id, d);
        itemCupom(id, id, 1, 10 * id, id, 1);
    }
    const auto codigos = [&](QDate di, QDate df) {
        QStringList saida;
        for (const QString& l : comChave(gerar(TSintegraOpcoes(), di, df).linhas, u"60R"_s))
            saida << l.mid(3, 6) + u':' + l.mid(9, 14).trimmed();
        saida.sort();
        return saida;
    };
    // January alone: Firebird would read "01/2/2024" as 2 January; February stays out.
    EXPECT_EQ(codigos(dia(1, 1), dia(31, 1)), QStringList{u"012024:10"_s});
    // Two months: both, written with the month of the last day.
    EXPECT_EQ(codigos(dia(1, 1), dia(29, 2)), (QStringList{u"022024:10"_s, u"022024:20"_s}));
    // A period inside a month still gets its month.
    EXPECT_EQ(codigos(dia(10), dia(12)), QStringList{u"032024:30"_s});
}

TEST_F(SintegraPassosTest, VisaoCujoMesNaoPodeSerLidoRecaiNoAno) {
    executar(u"drop view V_SINTEGRA_60R"_s);
    executar(
        u"create view V_SINTEGRA_60R (MES_ANO, IDENTIFICADOR, COD_TOTALP, QTIDADE, VLR_TOTAL, "
        u"VLR_ICM) as select '022024', '10', 'F', 1, 2, 0 from rdb$database union all select "
        u"'032024', '20', 'F', 1, 3, 0 from rdb$database union all select '032023', '30', 'F', "
        u"1, 4, 0 from rdb$database"_s);
    const QStringList r60 = comChave(gerar(TSintegraOpcoes()).linhas, u"60R"_s);
    EXPECT_EQ(r60, (QStringList{FmtReg60R(u"032024", u"10", u"F", 1, 2, 2),
                                FmtReg60R(u"032024", u"20", u"F", 1, 3, 3)}));
}

TEST_F(SintegraPassosTest, FontesDoInventario) {
    executar(u"insert into tb_inventario (id_inventario, id_identificador, data_base, qtd_atual, "
             u"prc_custo, prc_medio) values (1, 10, '2023-12-31', 5, 2.5, 3)"_s);
    executar(u"insert into tb_inventario (id_inventario, id_identificador, data_base, qtd_atual, "
             u"prc_custo, prc_medio) values (2, 20, '2023-12-31', null, null, 4)"_s);
    executar(u"insert into tb_inventario (id_inventario, id_identificador, data_base, qtd_atual, "
             u"prc_custo, prc_medio) values (3, 10, '2024-06-30', 9, 2, 2)"_s);
    executar(u"insert into tb_inventario (id_inventario, id_identificador, data_base, qtd_atual, "
             u"prc_custo, prc_medio) values (4, 30, '2024-03-15', 1, 1, 1)"_s);
    // Product 10 kept in two places; 20 has none and no stock; 30 none and -2.
    executar(
        u"insert into tb_estoque_locais (id_estoque, id_local, qtd_atual) values (10, 1, 3)"_s);
    executar(
        u"insert into tb_estoque_locais (id_estoque, id_local, qtd_atual) values (10, 2, 1.5)"_s);

    const QString cnpj = u"11.444.777/0001-61"_s, ie = u"244.123.456.119"_s;
    // `valor`: the line's total, quantity times unit cost.
    const auto r74 = [&](QDate data, const char16_t* codigo, double qtd, double valor) {
        return FmtReg74(data, codigo, qtd, valor, u"1", cnpj, ie, u"SP");
    };
    struct Caso {
        const char* nome;
        int modo;
        QDate di, df;
        QStringList linhas;
        QString registro;
    };
    const Caso casos[] = {
        {"latest inventory up to the end",
         0,
         dia(1),
         dia(10),
         {r74(dia(31, 12, 2023), u"10", 5, 12.5), r74(dia(31, 12, 2023), u"20", 0, 0)},
         u"Tipo 74: 2 registro(s)."_s},
        {"an inventory on the last day", 0, dia(1), dia(15), {r74(dia(15), u"30", 1, 1)}, {}},
        {"none yet", 0, dia(1, 11, 2023), dia(30, 11, 2023), {}, u"Tipo 74: 0 registro(s)."_s},
        {"a mode outside the three: latest inventory, dated the last day",
         7,
         dia(1),
         dia(10),
         {r74(dia(10), u"10", 5, 12.5), r74(dia(10), u"20", 0, 0)},
         {}},
        {"inventories of the period", 2, dia(1), dia(31), {r74(dia(31), u"30", 1, 1)}, {}},
        {"current stock",
         1,
         dia(1),
         dia(31),
         {r74(dia(31), u"10", 4.5, 92.25), r74(dia(31), u"30", -2, -12)},
         {}},
    };
    for (const Caso& c : casos) {
        TSintegraOpcoes op = apenas([&](TSintegraOpcoes& o) { o.Tipo74 = true; });
        op.InventarioModo = TSintegraInventarioModo(c.modo);
        const Gerado g = gerar(op, c.di, c.df);
        QStringList linhas = comChave(g.linhas, u"74"_s);
        linhas.sort();
        EXPECT_EQ(linhas, c.linhas) << c.nome;
        ASSERT_GE(g.registro.size(), 3) << c.nome;
        EXPECT_EQ(g.registro[1], u"Gerando tipo 74 (inventário)..."_s) << c.nome;
        if (!c.registro.isEmpty()) {
            EXPECT_EQ(g.registro[2], c.registro) << c.nome;
        }
    }
}

TEST_F(SintegraPassosTest, ValorDoInventarioEhQuantidadeVezesCustoArredondadaAoCentavo) {
    // Each case is a product of its own (code 100 + its index) with its stock, its places and
    // its inventory of the month; amounts as the database stores them, 4 decimals.
    struct Caso {
        const char* qtd;
        const char* custo;
        QStringList locais; // quantities per stock place, whose sum is `qtd`
        QString valor;      // positions 38 to 50
    };
    const Caso casos[] = {
        {"10", "2.5", {}, u"0000000002500"_s},
        {"1.5", "3.333", {u"1"_s, u"0.5"_s}, u"0000000000500"_s}, // 4,9995: a half, upwards
        {"3", "0.005", {}, u"0000000000002"_s},                   // 0,015
        // Halves that the binary product misses: 3,0149999…, 1,9949999…, 12,344999…
        {"3", "1.005", {}, u"0000000000302"_s},
        {"7", "0.285", {u"4"_s, u"3"_s}, u"0000000000200"_s},
        {"10", "1.2345", {}, u"0000000001235"_s},
        {"1", "0.0049", {}, u"0000000000000"_s},
        {"0.0001", "0.0001", {}, u"0000000000000"_s},
        {"7", "0", {}, u"0000000000000"_s},
        {"4444444.4445", "10", {}, u"0004444444445"_s},   // 44.444.444,445
        {"8786494.0378", "3375", {}, u"2965441737758"_s}, // 29.654.417.377,575
        {"9999999.9999", "9999.9999", {}, u"9999999899900"_s},
        {"9999999999.999", "10", {}, u"9999999999999"_s}, // the largest value the field holds
        // Negative stock: the magnitude, as the quantity is written; a half away from zero.
        {"-2", "6", {}, u"0000000001200"_s},
        {"-1.5", "3.333", {u"-2"_s, u"0.5"_s}, u"0000000000500"_s},
        {"-7", "0.285", {}, u"0000000000200"_s},
    };
    int indice = 0;
    for (const Caso& c : casos) {
        const int id = 100 + indice;
        executar(u"insert into tb_estoque (id_estoque, descricao, prc_custo, qtd_atual) values "
                 u"(%1, 'PRODUTO', %2, %3)"_s.arg(id)
                     .arg(QLatin1String(c.custo), QLatin1String(c.qtd)));
        executar(u"insert into tb_est_identificador (id_identificador, id_estoque) values (%1, "
                 u"%1)"_s.arg(id));
        for (qsizetype local = 0; local < c.locais.size(); ++local) {
            executar(u"insert into tb_estoque_locais (id_estoque, id_local, qtd_atual) values "
                     u"(%1, %2, %3)"_s.arg(id)
                         .arg(local + 1)
                         .arg(c.locais[local]));
        }
        executar(u"insert into tb_inventario (id_inventario, id_identificador, data_base, "
                 u"qtd_atual, prc_custo) values (%1, %1, '2024-03-31', %2, %3)"_s.arg(id)
                     .arg(QLatin1String(c.qtd), QLatin1String(c.custo)));
        ++indice;
    }

    for (const auto modo :
         {TSintegraInventarioModo::simPadrao, TSintegraInventarioModo::simEstoqueAtual,
          TSintegraInventarioModo::simTabelaInterna}) {
        TSintegraOpcoes op = apenas([](TSintegraOpcoes& o) { o.Tipo74 = true; });
        op.InventarioModo = modo;
        const Gerado g = gerar(op);
        QMap<QString, QString> valores;
        for (const QString& l : comChave(g.linhas, u"74"_s))
            valores.insert(l.mid(10, 14).trimmed(), l.mid(37, 13));
        for (int i = 0; i < indice; ++i) {
            EXPECT_EQ(valores.value(QString::number(100 + i)), casos[i].valor)
                << "mode " << int(modo) << ": " << casos[i].qtd << " x " << casos[i].custo;
        }
        EXPECT_TRUE(SintegraValidarArquivo(g.caminho).Ok) << "mode " << int(modo);
    }
}

TEST_F(SintegraPassosTest, PartesDoConhecimentoDeTransporte) {
    clientePJ(1, u"22.333.444/0001-05"_s, u" "_s, 4);
    clientePJ(2, u"55.666.777/0001-99"_s, u"123.456"_s, 8);
    clientePF(3, u"123.456.789-09"_s, u"12.345.678-9"_s, 12);
    cte(1, 101, dia(2), {}, 1, 2, 3);        // the taker, without state registration
    cte(2, 102, dia(3), u"C"_s, {}, 2, 3);   // the recipient
    cte(3, 103, dia(4), u"N"_s, {}, {}, 3);  // the sender, a person
    cte(4, 104, dia(5), u"X"_s, 99, {}, {}); // a party that does not exist
    const QStringList r70 =
        comChave(gerar(apenas([](TSintegraOpcoes& o) { o.Tipo70 = true; })).linhas, u"70"_s);
    QStringList partes;
    for (const QString& l : r70)
        partes << l.mid(2, 28) + u'|' + l.mid(38, 2) + u'|' + l.mid(45, 6) + u'|' + l.right(1);
    partes.sort();
    EXPECT_EQ(partes, (QStringList{u"00000000000000              |  |000104|S"_s,
                                   u"00012345678909123456789     |RS|000103|N"_s,
                                   u"22333444000105              |RJ|000101|N"_s,
                                   u"55666777000199123456        |PR|000102|S"_s}));
}

TEST_F(SintegraPassosTest, PassosQueSobrevivemAosPropriosErros) {
    clientePJ(1, u"22.333.444/0001-05"_s, u"1"_s, 4);
    cte(1, 101, dia(2), {}, 1, {}, {});
    struct Caso {
        const char* ddl;
        QString mensagem;
        QString chaveAusente;
    };
    const Caso casos[] = {
        {"drop table tb_cte", u"Tipo 70 ignorado (estrutura CT-e incompatível): "_s, u"70"_s},
        {"drop table tb_inventario", u"Tipo 74 ignorado: "_s, u"74"_s},
        {"drop view V_SINTEGRA_88DV", u"Tipo 88DV ignorado: "_s, u"88DV"_s},
        {"drop view V_SINTEGRA_61_75", u"Tipo 75 das NFC-e ignorado: "_s, u"75"_s},
    };
    venda(1, u"65"_s, u"1"_s, 5, dia(3));
    itemVenda({.id = 1, .documento = 1, .ident = 10, .num = 1, .total = 1});
    for (const Caso& c : casos) {
        executar(QString::fromLatin1(c.ddl));
        TSintegraOpcoes op;
        op.Tipo74 = true;
        const Gerado g = gerar(op);
        const QStringList erros = g.registro.filter(c.mensagem);
        ASSERT_EQ(erros.size(), 1) << c.ddl << g.registro;
        EXPECT_GT(erros[0].size(), c.mensagem.size()) << "the database's own words follow";
        EXPECT_FALSE(chaves(g.linhas).contains(c.chaveAusente)) << c.ddl;
        EXPECT_TRUE(g.registro.last().startsWith(u"Arquivo gerado: "_s)) << c.ddl;
        EXPECT_TRUE(SintegraValidarArquivo(g.caminho).Ok) << c.ddl;
    }
}

TEST_F(SintegraPassosTest, NenhumArquivoQuandoAGeracaoFalha) {
    const QString caminho = m_pasta.filePath(u"SINTEGRA_202403.txt"_s);
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("anterior") == 8);
    }
    const auto falha = [&](const QDateTime& di, const QDateTime& df, const QString& mensagem) {
        TSintegraGerador gerador(banco());
        QStringList registro;
        gerador.definirOnProgresso([&](const QString& m) { registro << m; });
        try {
            gerador.Gerar(TSintegraOpcoes(), di, df, caminho);
            ADD_FAILURE() << "no error for " << mensagem.toStdString();
        } catch (const ErroAplicacao& e) {
            EXPECT_TRUE(e.mensagem().startsWith(mensagem)) << e.mensagem().toStdString();
        }
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("anterior")) << mensagem.toStdString();
        EXPECT_EQ(arquivoDaPasta(), QStringList{u"SINTEGRA_202403.txt"_s});
        return registro;
    };

    const QDateTime di = inicio(dia(1)), df = inicio(dia(31));
    EXPECT_EQ(falha(QDateTime(dia(5), QTime(10, 0)), QDateTime(dia(5), QTime(9, 0)),
                    u"Data final menor que a inicial."_s),
              QStringList());

    // A step of the invoices fails half-way: its view is gone.
    executar(u"drop view V_SINTEGRA_50_53"_s);
    const QStringList registro = falha(di, df, u"Erro ao preparar a instrução SQL: "_s);
    EXPECT_EQ(registro.last(), u"Gerando tipos 50/51/53..."_s);

    executar(u"delete from tb_emitente"_s);
    falha(di, df, u"Emitente não encontrado em TB_EMITENTE."_s);
}

TEST_F(SintegraPassosTest, ErroDoRetornoDeProgressoEncerraAGeracao) {
    // Also from a step that survives its own errors: the caller's error is not the step's.
    const QString caminho = m_pasta.filePath(u"SINTEGRA.txt"_s);
    TSintegraGerador gerador(banco());
    gerador.definirOnProgresso([](const QString& m) {
        if (m.startsWith(u"Tipo 70:"_s)) throw ErroAplicacao(u"Cancelado."_s);
    });
    try {
        gerador.Gerar(TSintegraOpcoes(), inicio(dia(1)), inicio(dia(31)), caminho);
        ADD_FAILURE() << "no error";
    } catch (const ErroAplicacao& e) {
        EXPECT_EQ(e.mensagem(), u"Cancelado."_s);
    }
    EXPECT_FALSE(QFile::exists(caminho));
}

TEST_F(SintegraPassosTest, LinhaQueNaoPodeSerLidaEhErroNaoOFimDasLinhas) {
    // The second day's printer number is no number: Firebird finds out while fetching.
    executar(u"drop view V_SINTEGRA_60M"_s);
    executar(u"create view V_SINTEGRA_60M (DT_MOVTO, FABRICACAO, CAIXA, COO_INICIAL, COO_FINAL, "
             u"CRZ, CRO, TOT_BRUTO, VLR_TOTALF) as select dt_movto, fabricacao, caixa, "
             u"cast(caixa as integer), 0, 0, 0, 0, 0 from tb_ecf_reducaoz"_s);
    executar(u"insert into tb_ecf_reducaoz (id_reducaoz, fabricacao, caixa, dt_movto) values "
             u"(1, 'BE0101', '001', '2024-03-01')"_s);
    executar(u"insert into tb_ecf_reducaoz (id_reducaoz, fabricacao, caixa, dt_movto) values "
             u"(2, 'BE0101', 'A01', '2024-03-02')"_s);
    TSintegraGerador gerador(banco());
    const QString caminho = m_pasta.filePath(u"x.txt"_s);
    EXPECT_THROW(gerador.Gerar(apenas([](TSintegraOpcoes& o) { o.Tipo60M = true; }), inicio(dia(1)),
                               inicio(dia(31)), caminho),
                 ErroAplicacao);
    EXPECT_FALSE(QFile::exists(caminho));
}

TEST_F(SintegraPassosTest, AlternativasDoEmitenteEUmCaminhoSemPasta) {
    executar(u"delete from tb_emitente"_s);
    emitente(u"   "_s, u"  "_s);
    const Gerado g = gerar(apenas([](TSintegraOpcoes&) {}));
    EXPECT_EQ(g.linhas[0].mid(16, 49), QString(14, u' ') + u"MERCADO X"_s + QString(26, u' '));
    EXPECT_EQ(g.linhas.last().mid(16, 14), QString(14, u' ')); // ISENTO in register 90 too

    TSintegraGerador gerador(banco());
    for (const QString& caminho : {u"SINTEGRA.txt"_s, QString(), m_pasta.path() + u"/"_s}) {
        EXPECT_THROW(gerador.Gerar(TSintegraOpcoes(), inicio(dia(1)), inicio(dia(31)), caminho),
                     ErroAplicacao)
            << caminho.toStdString();
    }
    // Missing folders are made.
    const QString funda = m_pasta.filePath(u"a/b/SINTEGRA.txt"_s);
    EXPECT_EQ(gerador.Gerar(TSintegraOpcoes(), inicio(dia(1)), inicio(dia(31)), funda), funda);
    EXPECT_TRUE(QFile::exists(funda));
}

} // namespace
