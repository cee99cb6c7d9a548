// The demo-data generator: the same options give the same rows, and the rows look like a
// shop's (valid codes, recent purchases for the robot, an emitter with its logo).
#include "DemoData.h"

#include "BancoDados.h"
#include "BancosTeste.h"
#include "CatalogoDemo.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using BancoDados::executar;
using BancoDados::texto;

namespace {

// Every row of the tables the generator writes, as text, in key order.
QStringList dump(const QSqlDatabase& db) {
    const std::pair<const char*, const char*> tables[] = {
        {"tb_emitente", "id_emitente"},
        {"tb_parametro", "id_parametro"},
        {"tb_fornecedor", "id_fornec"},
        {"tb_estoque", "id_estoque"},
        {"tb_est_identificador", "id_identificador"},
        {"tb_est_produto", "id_identificador"},
        {"tb_est_tributos", "id_estoque"},
        {"tb_est_tributos_nfce", "id_estoque"},
        {"tb_nfcompra", "id_nfcompra"},
        {"tb_nfc_item", "id_nfcitem"},
        {"tb_nfvenda", "id_nfvenda"},
        {"tb_nfv_item", "id_nfvitem"},
    };
    QStringList rows;
    for (const auto& [table, key] : tables) {
        QSqlQuery q = executar(
            db, u"select * from %1 order by %2"_s.arg(QLatin1String(table), QLatin1String(key)));
        const int columns = q.record().count();
        while (q.next()) {
            QStringList values{QLatin1String(table)};
            for (int i = 0; i < columns; ++i)
                values << texto(q, i);
            rows << values.join(u'|');
        }
    }
    return rows;
}

int count(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q = executar(db, sql);
    return q.next() ? q.value(0).toInt() : -1;
}

DemoData::Options smallOptions(quint64 seed) {
    DemoData::Options options;
    options.products = 60;
    options.purchases = 8;
    options.sales = 15;
    options.seed = seed;
    options.today = QDate(2025, 3, 10);
    return options;
}

class DemoDataTest : public ApoioTeste::ErpTest {};

TEST_F(DemoDataTest, SameOptionsGiveTheSameRows) {
    DemoData::fillErp(banco(), smallOptions(7));
    ApoioTeste::BancoErp second;
    DemoData::fillErp(second.banco(), smallOptions(7));
    const QStringList first = dump(banco());
    EXPECT_GT(first.size(), 200);
    EXPECT_EQ(first, dump(second.banco()));

    ApoioTeste::BancoErp other;
    DemoData::fillErp(other.banco(), smallOptions(8));
    EXPECT_NE(first, dump(other.banco()));
}

TEST_F(DemoDataTest, FillsTheCountsAskedWithRecentPurchasesForTheRobot) {
    const DemoData::Summary summary = DemoData::fillErp(banco(), smallOptions(3));
    EXPECT_EQ(summary.products, 60);
    EXPECT_EQ(count(banco(), u"select count(*) from tb_estoque"_s), 60);
    EXPECT_EQ(count(banco(), u"select count(*) from tb_est_identificador"_s), summary.identifiers);
    EXPECT_EQ(count(banco(), u"select count(*) from tb_nfcompra"_s), 8);
    EXPECT_EQ(count(banco(), u"select count(*) from tb_nfvenda where nf_modelo = '65'"_s), 15);
    EXPECT_EQ(count(banco(), u"select count(*) from tb_nfc_item"_s), summary.purchaseItems);
    EXPECT_EQ(count(banco(), u"select count(*) from tb_nfv_item"_s), summary.saleItems);
    EXPECT_GT(count(banco(), u"select count(*) from tb_nfc_item i join tb_nfcompra n on "
                             u"n.id_nfcompra = i.id_nfcompra where i.consultar_imendes = 'S' and "
                             u"n.dt_entrada >= date '2025-03-10' - 10"_s),
              0);
    EXPECT_GT(count(banco(), u"select count(*) from tb_est_tributos"_s), 0);

    QSqlQuery emitter = executar(banco(), u"select logo, simples from tb_emitente"_s);
    ASSERT_TRUE(emitter.next());
    EXPECT_TRUE(emitter.value(0).toByteArray().startsWith("\x89PNG"));
    EXPECT_EQ(texto(emitter, 1), u"S"_s);
    EXPECT_EQ(count(banco(), u"select count(*) from tb_parametro where informacao = "
                             u"'Norvask_MSG_RODAPE_PED'"_s),
              1);
    // Sale totals are the sums of their items.
    EXPECT_EQ(count(banco(), u"select count(*) from tb_nfvenda v where v.vlr_total <> (select "
                             u"coalesce(sum(vlr_total - vlr_desc), 0) from tb_nfv_item i where "
                             u"i.id_nfvenda = v.id_nfvenda)"_s),
              0);
}

TEST_F(DemoDataTest, CodesCarryValidCheckDigits) {
    DemoData::fillErp(banco(), smallOptions(5));
    QSqlQuery barcodes = executar(banco(), u"select cod_barra from tb_est_identificador where "
                                           u"char_length(cod_barra) >= 13"_s);
    QSet<QString> seen;
    while (barcodes.next()) {
        const QString code = texto(barcodes, 0);
        EXPECT_EQ(code.right(1).toInt(), DemoData::gtinCheckDigit(code.chopped(1))) << code;
        EXPECT_FALSE(seen.contains(code)) << code;
        seen.insert(code);
    }
    EXPECT_GT(seen.size(), 40);
    QSqlQuery keys =
        executar(banco(), u"select nfe_origem from tb_nfcompra union all select id_nfe "
                          u"from tb_nfvenda"_s);
    while (keys.next()) {
        const QString key = texto(keys, 0);
        ASSERT_EQ(key.size(), 44) << key;
        EXPECT_EQ(key.right(1).toInt(), DemoData::accessKeyCheckDigit(key.chopped(1))) << key;
    }
}

TEST(DemoCatalogTest, CheckDigitsMatchPublishedExamples) {
    EXPECT_EQ(DemoData::gtinCheckDigit(u"400638133393"_s), 1); // EAN-13 4006381333931
    EXPECT_EQ(DemoData::cnpjFromBase(u"114447770001"_s), u"11.444.777/0001-61"_s);
}

TEST_F(DemoDataTest, FillingAgainAddsAfterTheRowsThere) {
    DemoData::fillErp(banco(), smallOptions(1));
    DemoData::Options more = smallOptions(2);
    more.products = 10;
    DemoData::fillErp(banco(), more);
    EXPECT_EQ(count(banco(), u"select count(*) from tb_estoque"_s), 70);
    EXPECT_EQ(count(banco(), u"select count(*) from tb_emitente"_s), 1);
    EXPECT_EQ(count(banco(), u"select count(*) from tb_nfcompra"_s), 16);
    // The ERP's own inserts go on after the demo rows.
    executar(banco(), u"insert into tb_estoque (descricao) values ('NOVO')"_s);
    EXPECT_EQ(count(banco(), u"select id_estoque from tb_estoque where descricao = 'NOVO'"_s), 71);
}

} // namespace
