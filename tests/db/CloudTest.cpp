// The cloud side on the test MariaDB server: the table of db/nuvem.sql, the QMYSQL habits
// the helpers undo, connections, and the demo rows of the reseller.
#include "BancoDados.h"
#include "BancosTeste.h"
#include "DemoData.h"
#include "ErroAplicacao.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using BancoDados::executar;
using BancoDados::texto;

namespace {

class CloudTableTest : public ApoioTeste::NuvemTest {
protected:
    void insertRow(const QString& simples, const QString& codbarra, const QString& descricao) {
        executar(bancoNuvem(),
                 u"insert into tributos (cnpjrevenda, simples, codbarra, descricao) "
                 u"values ('11444777000161', :s, :c, :d)"_s,
                 {{u"s"_s, simples}, {u"c"_s, codbarra}, {u"d"_s, descricao}});
    }
    int count(const QString& sql) {
        QSqlQuery q = executar(bancoNuvem(), sql);
        return q.next() ? q.value(0).toInt() : -1;
    }
};

TEST_F(CloudTableTest, UniqueKeyRejectsASecondRowOfTheSameResellerRegimeAndBarcode) {
    insertRow(u"S"_s, u"7891234567895"_s, u"ARROZ"_s);
    insertRow(u"N"_s, u"7891234567895"_s, u"ARROZ"_s);  // other regime
    insertRow(u"S"_s, u"7891234567896"_s, u"FEIJÃO"_s); // other barcode
    try {
        insertRow(u"S"_s, u"7891234567895"_s, u"ARROZ DE NOVO"_s);
        ADD_FAILURE() << "duplicate accepted";
    } catch (const ErroAplicacao& e) {
        EXPECT_TRUE(e.mensagem().contains(u"Duplicate entry"_s)) << e.what();
    }
    // What the upload relies on: inserting the same key again updates the row.
    executar(bancoNuvem(),
             u"insert into tributos (cnpjrevenda, simples, codbarra, descricao) values "
             u"('11444777000161', 'S', '7891234567895', 'ARROZ 5KG') on duplicate key "
             u"update descricao = values(descricao)"_s);
    EXPECT_EQ(count(u"select count(*) from tributos"_s), 3);
    EXPECT_EQ(count(u"select id from tributos where descricao = 'ARROZ 5KG'"_s), 1);
}

TEST_F(CloudTableTest, TextsGoThroughAsUtf8mb4) {
    const QString description = u"AÇÚCAR CRISTAL ÚNICO 🍬 1KG"_s;
    insertRow(u"S"_s, u"1"_s, description);
    QSqlQuery q = executar(bancoNuvem(), u"select descricao from tributos"_s);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(texto(q, 0), description);
}

TEST_F(CloudTableTest, NullDecimalsAndFlagsReadAsTheyAre) {
    executar(bancoNuvem(),
             u"alter table tributos add column ibs_cbs_sincronizado TINYINT(1) NOT NULL "
             u"DEFAULT 0, add column diferimento_cbs_nfe DECIMAL(18,4) NULL"_s);
    insertRow(u"S"_s, u"1"_s, u"A"_s);
    executar(bancoNuvem(),
             u"insert into tributos (cnpjrevenda, simples, codbarra, ibs_cbs_sincronizado, "
             u"diferimento_cbs_nfe) values ('x', 'S', '2', 1, 7.6)"_s);
    QSqlQuery q =
        executar(bancoNuvem(), u"select ibs_cbs_sincronizado, diferimento_cbs_nfe, cest from "
                               u"tributos order by codbarra"_s);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), u"0"_s); // the driver's typed NULL prints as 0 ...
    EXPECT_EQ(texto(q, 1), u""_s);            // ... texto() knows it is NULL
    EXPECT_EQ(texto(q, 0), u"0"_s);
    EXPECT_EQ(texto(q, u"cest"_s), u""_s);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(texto(q, 0), u"1"_s);
    EXPECT_EQ(texto(q, u"DIFERIMENTO_CBS_NFE"_s), u"7.6"_s);
}

TEST_F(CloudTableTest, LostConnectionIsReopenedByTheNextStatement) {
    QSqlQuery id = executar(bancoNuvem(), u"select connection_id()"_s);
    ASSERT_TRUE(id.next());
    const QString first = texto(id, 0);
    id.finish();
    {
        const QSqlDatabase other = m_nuvem->abrir(u"matador"_s);
        executar(other, u"kill connection "_s + first);
    }
    BancoDados::fechar(u"matador"_s);
    QSqlQuery after;
    // The first statement after the loss may fail while the client notices it; the next one
    // must work on a new connection.
    for (int attempt = 0; attempt < 2 && !after.isActive(); ++attempt) {
        try {
            after = executar(bancoNuvem(), u"select connection_id()"_s);
        } catch (const ErroAplicacao&) {
        }
    }
    ASSERT_TRUE(after.isActive());
    ASSERT_TRUE(after.next());
    EXPECT_NE(texto(after, 0), first);
}

TEST(CloudOpenTest, WrongPasswordIsAnErrorWithTheServersTextAndNoConnectionLeft) {
    if (!ApoioTeste::BancoNuvem::configurado()) GTEST_SKIP() << "sem servidor MariaDB";
    ApoioTeste::garantirAplicacao();
    using ApoioTeste::BancoNuvem;
    try {
        BancoDados::abrirMySql(u"errada"_s, BancoNuvem::servidor(), BancoNuvem::porta(),
                               u"quarvel"_s, BancoNuvem::usuario(), u"senha errada"_s);
        ADD_FAILURE() << "opened with a wrong password";
    } catch (const ErroAplicacao& e) {
        EXPECT_TRUE(e.mensagem().startsWith(u"Não foi possível conectar ao servidor MySQL"_s));
        EXPECT_TRUE(e.mensagem().contains(u"Access denied"_s)) << e.what();
    }
    EXPECT_FALSE(QSqlDatabase::contains(u"errada"_s));
}

class DemoCloudTest : public CloudTableTest {
protected:
    ApoioTeste::BancoErp erp;

    QStringList rows() {
        QSqlQuery q = executar(bancoNuvem(), u"select * from tributos order by codbarra"_s);
        QStringList all;
        while (q.next()) {
            QStringList values;
            for (int i = 1; i < q.record().count(); ++i)
                values << texto(q, i); // all but id
            all << values.join(u'|');
        }
        return all;
    }
};

TEST_F(DemoCloudTest, WritesTheResellersRowsOnceWithDecimalCommas) {
    DemoData::Options options;
    options.products = 80;
    options.purchases = 0;
    options.sales = 0;
    options.seed = 11;
    DemoData::fillErp(erp.banco(), options);

    const int written =
        DemoData::fillCloud(erp.banco(), bancoNuvem(), options, u"99888777000166"_s);
    EXPECT_GT(written, 30);
    EXPECT_EQ(count(u"select count(*) from tributos"_s), written);
    EXPECT_EQ(count(u"select count(*) from tributos where cnpjrevenda = '99888777000166' and "
                    u"simples = 'S' and char_length(codbarra) >= 13"_s),
              written);
    EXPECT_EQ(count(u"select count(*) from tributos where perccofins like '%.%' or percpis like "
                    u"'%.%'"_s),
              0);
    EXPECT_GT(count(u"select count(*) from tributos where perccofins = '7,6'"_s), 0);

    // Again: the same rows, updated in place.
    const QStringList before = rows();
    DemoData::fillCloud(erp.banco(), bancoNuvem(), options, u"99888777000166"_s);
    EXPECT_EQ(rows(), before);
}

TEST_F(DemoCloudTest, FillsTheIbsCbsColumnsWhenTheTableHasThem) {
    executar(bancoNuvem(),
             u"alter table tributos add column ibs_cbs_sincronizado TINYINT(1) NOT NULL "
             u"DEFAULT 0, add column class_trib_nfe VARCHAR(6) NULL, add column "
             u"diferimento_cbs_nfe DECIMAL(18,4) NULL, add column cod_cred_presu_cbs_nfe "
             u"VARCHAR(8) NULL, add column aliq_cred_presu_cbs_nfe DECIMAL(18,4) NULL, add "
             u"column diferimento_ibs_uf_nfe DECIMAL(18,4) NULL, add column "
             u"diferimento_ibs_mun_nfe DECIMAL(18,4) NULL, add column "
             u"cod_cred_presu_ibs_nfe VARCHAR(8) NULL, add column aliq_cred_presu_ibs_nfe "
             u"DECIMAL(18,4) NULL, add column class_trib_regular_nfe VARCHAR(6) NULL, add "
             u"column deduz_cred_presu_cbs_nfe CHAR(1) NULL, add column "
             u"deduz_cred_presu_ibs_nfe CHAR(1) NULL, add column ind_bem_movel_usado "
             u"CHAR(1) NULL, add column class_trib_nfce VARCHAR(6) NULL, add column "
             u"diferimento_cbs_nfce DECIMAL(18,4) NULL, add column diferimento_ibs_uf_nfce "
             u"DECIMAL(18,4) NULL, add column diferimento_ibs_mun_nfce DECIMAL(18,4) NULL"_s);
    DemoData::Options options;
    options.products = 60;
    options.purchases = 0;
    options.sales = 0;
    DemoData::fillErp(erp.banco(), options);
    DemoData::fillCloud(erp.banco(), bancoNuvem(), options, u"1"_s);
    EXPECT_GT(count(u"select count(*) from tributos where ibs_cbs_sincronizado = 1"_s), 0);
    EXPECT_GT(count(u"select count(*) from tributos where ibs_cbs_sincronizado = 0"_s), 0);
    EXPECT_EQ(count(u"select count(*) from tributos where class_trib_nfe is null"_s), 0);
}

} // namespace
