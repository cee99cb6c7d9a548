// The stand-in ERP database made from db/erp: its objects, and the program's own statements
// running on it with the results they rely on.
#include "BancoDados.h"
#include "BancosTeste.h"
#include "Emitente.h"
#include "ErroAplicacao.h"
#include "SqlTributos.h"

#include <QDate>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using BancoDados::executar;
using BancoDados::texto;

namespace {

class ErpSchemaTest : public ApoioTeste::ErpTest {
protected:
    void exec(const QString& sql, const QVariantMap& params = {}) {
        executar(banco(), sql, params);
    }

    // Texts of one column over all rows of a statement.
    QStringList column(const QString& sql, const QString& field, const QVariantMap& params = {}) {
        QSqlQuery q = executar(banco(), sql, params);
        QStringList values;
        while (q.next())
            values << texto(q, field);
        return values;
    }

    void addEmitter(const QVariant& inscEstad) {
        exec(u"insert into tb_emitente (id_emitente, nome, nome_fanta, cnpj, insc_estad, "
             u"end_tipo, end_lograd, end_numero, end_comple, end_bairro, id_cidade, ddd_comer, "
             u"fone_comer, email_cont, logo, simples) values (1, 'MERCADO X LTDA', 'MERCADO X', "
             u"'11.444.777/0001-61', :ie, 'RUA', 'DAS FLORES', '12', 'SALA 2', 'CENTRO', 2, '19', "
             u"'3232-4455', 'a@b.com.br', :logo, 'S')"_s,
             {{u"ie"_s, inscEstad}, {u"logo"_s, QByteArray("\x89PNG\r\n\x00\x01", 8)}});
    }

    // Product 1 with four identifiers (13, 14 and 12 characters and none) and IBS/CBS rows;
    // product 2 without any identifier.
    void addProducts() {
        exec(u"insert into tb_estoque (id_estoque, descricao, id_cti, id_cti_cfe, pis, cofins, "
             u"cst_pis, cst_cofins, cfop, cfop_nf) values (1, 'ARROZ TIPO 1 5KG', 'T07', 'T07', "
             u"1.65, 7.6, '01', '01', '5102', '5102')"_s);
        exec(u"insert into tb_estoque (id_estoque, descricao) values (2, 'SACOLA')"_s);
        const QStringList barcodes{u"7891234567895"_s, u"17891234567892"_s, u"789123456789"_s};
        for (int i = 0; i <= barcodes.size(); ++i) {
            exec(u"insert into tb_est_identificador (id_identificador, id_estoque, cod_barra) "
                 u"values (:id, 1, :barra)"_s,
                 {{u"id"_s, 10 + i}, {u"barra"_s, i < barcodes.size() ? barcodes[i] : QVariant()}});
            exec(u"insert into tb_est_produto (id_identificador, cst, csosn, cst_cfe, csosn_cfe, "
                 u"cod_ncm, cod_cest) values (:id, '020', '102', '020', '102', '10063021', null)"_s,
                 {{u"id"_s, 10 + i}});
        }
        exec(u"insert into tb_est_tributos (id_estoque, id_class_trib, diferimento_cbs, "
             u"id_class_trib_regular) values (1, (select id_class_trib from tb_class_trib where "
             u"cod_class_trib = '000001'), 10.5, (select id_class_trib from tb_class_trib where "
             u"cod_class_trib = '200003'))"_s);
        exec(u"insert into tb_est_tributos_nfce (id_estoque, id_class_trib) values (1, (select "
             u"id_class_trib from tb_class_trib where cod_class_trib = '200003'))"_s);
    }

    // A purchase invoice entered `daysAgo` days before today with one item per identifier.
    void addPurchase(int invoice, int daysAgo, const QList<std::pair<int, const char*>>& items) {
        exec(u"insert into tb_nfcompra (id_nfcompra, dt_entrada, status) values (:id, :dia, "
             u"'F')"_s,
             {{u"id"_s, invoice}, {u"dia"_s, QDate::currentDate().addDays(-daysAgo)}});
        for (const auto& [identifier, consult] : items) {
            exec(u"insert into tb_nfc_item (id_nfcompra, id_identificador, consultar_imendes) "
                 u"values (:nf, :ident, :consultar)"_s,
                 {{u"nf"_s, invoice},
                  {u"ident"_s, identifier},
                  {u"consultar"_s, QString::fromLatin1(consult)}});
        }
    }
};

TEST_F(ErpSchemaTest, HoldsEveryTableAndViewTheProgramReads) {
    const QStringList names = column(
        u"select trim(rdb$relation_name) as nome from rdb$relations where rdb$system_flag = 0"_s,
        u"nome"_s);
    for (const char* name :
         {"TB_EMITENTE",          "TB_CIDADE_SIS",        "TB_PARAMETRO",   "V_ESTOQUE",
          "TB_ESTOQUE",           "TB_EST_IDENTIFICADOR", "TB_EST_PRODUTO", "TB_EST_TRIBUTOS",
          "TB_EST_TRIBUTOS_NFCE", "TB_CLASS_TRIB",        "TB_NFC_ITEM",    "TB_NFCOMPRA",
          "TB_TAXA_UF",           "TB_CST_SIS",           "TB_CSOSN_SIS",   "TB_CST_COFINS_SIS",
          "TB_CST_PIS_SIS",       "TB_CFOP_SIS",          "TB_NFVENDA",     "TB_NFV_ITEM",
          "TB_FORNECEDOR",        "TB_NAT_OPERACAO"}) {
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
    }
}

TEST_F(ErpSchemaTest, DatabaseIsDialectThreeInWindows1252) {
    QSqlQuery q =
        executar(banco(), u"select trim(rdb$character_set_name), (select mon$sql_dialect from "
                          u"mon$database) from rdb$database"_s);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(texto(q, 0), u"WIN1252"_s);
    EXPECT_EQ(texto(q, 1), u"3"_s);
    // Accented seed texts went in as UTF-8 and come back unchanged.
    EXPECT_EQ(column(u"select nome from tb_cidade_sis where id_cidade = 1"_s, u"nome"_s),
              QStringList{u"São Paulo"_s});
}

TEST_F(ErpSchemaTest, EmitterQueryGivesItsFieldsWithTheirWidths) {
    addEmitter(u"244.123.456.119"_s);
    exec(u"insert into tb_parametro (informacao, conteudo) values ('Norvask_MSG_RODAPE_PED', "
         u"'Volte sempre')"_s);
    QSqlQuery q = executar(banco(), Emitente::sql());
    ASSERT_TRUE(q.next());

    struct Field {
        const char* name;
        int width;
        QString value;
    };
    const Field fields[] = {
        {"CONTEUDO", 500, u"Volte sempre"_s},
        {"NOME", 40, u"MERCADO X"_s},
        {"ENDERECO", 119, u"RUA DAS FLORES - SALA 2, 12 - CENTRO"_s},
        {"CGC", 60, u"CNPJ: 11.444.777/0001-61 - Insc. Estadual:  244.123.456.119"_s},
        {"CIDADE", 35, u"Campinas - SP"_s},
        {"COMERCIAL", 17, u"(19)3232-4455"_s},
        {"CELULAR", 17, u""_s},
        {"EMAIL", 50, u"a@b.com.br"_s},
        {"UF", 2, u"SP"_s},
        {"CNPJ", 18, u"11.444.777/0001-61"_s},
        {"SIMPLES", 1, u"S"_s},
    };
    const QSqlRecord record = q.record();
    for (const Field& field : fields) {
        const QString name = QLatin1String(field.name);
        ASSERT_GE(record.indexOf(name), 0) << field.name;
        EXPECT_EQ(record.field(name).length() / 4, field.width) << field.name;
        EXPECT_EQ(texto(q, name), field.value) << field.name;
    }
    EXPECT_EQ(q.value(u"LOGO"_s).toByteArray(), QByteArray("\x89PNG\r\n\x00\x01", 8));
}

TEST_F(ErpSchemaTest, EmitterWithoutStateRegistrationShowsZero) {
    addEmitter(QVariant());
    QSqlQuery q = executar(banco(), Emitente::sql());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(texto(q, u"CGC"_s), u"CNPJ: 11.444.777/0001-610"_s);
    EXPECT_EQ(texto(q, u"CONTEUDO"_s), u""_s); // no footer row
}

TEST_F(ErpSchemaTest, UploadReadsProductsWithLongBarcodesUnderCloudNames) {
    addProducts();
    QSqlQuery q = executar(banco(), SqlTributos::produtosEnvio() + u" order by 1"_s);
    QStringList rows;
    while (q.next()) {
        rows << QStringList{texto(q, u"codbarra"_s),
                            texto(q, u"descricao"_s),
                            texto(q, u"taxaicms_iss_contrib"_s),
                            texto(q, u"ncm"_s),
                            texto(q, u"cest"_s),
                            texto(q, u"percpis"_s),
                            texto(q, u"perccofins"_s),
                            texto(q, u"class_trib_nfe"_s),
                            texto(q, u"class_trib_regular_nfe"_s),
                            texto(q, u"diferimento_cbs_nfe"_s),
                            texto(q, u"deduz_cred_presu_cbs_nfe"_s),
                            texto(q, u"class_trib_nfce"_s)}
                    .join(u'|');
    }
    const QString common = u"ARROZ TIPO 1 5KG|T07|10063021||1.65|7.6|000001|200003|10.5|N|200003"_s;
    EXPECT_EQ(rows, (QStringList{u"7891234567895|"_s + common, u"17891234567892|"_s + common}));
}

TEST_F(ErpSchemaTest, ManualApplyReadsEveryIdentifierAndProductsWithoutOne) {
    addProducts();
    QStringList barcodes = column(SqlTributos::produtosAplicacao(false), u"cod_barra"_s);
    barcodes.sort();
    EXPECT_EQ(barcodes, (QStringList{u"-1"_s, u"-1"_s, u"17891234567892"_s, u"789123456789"_s,
                                     u"7891234567895"_s}));
}

TEST_F(ErpSchemaTest, RobotReadsProductsWhoseLatestFlaggedPurchaseIsRecent) {
    addProducts();
    addPurchase(1, 3, {{10, "S"}, {11, "N"}}); // 10 recent and flagged; 11 not flagged
    addPurchase(2, 10, {{12, "S"}});           // the tenth day still counts
    addPurchase(3, 11, {{13, "S"}});           // the eleventh does not
    // 11: a recent flagged item, but its latest flagged item belongs to an old invoice.
    addPurchase(4, 1, {{11, "S"}});
    addPurchase(5, 40, {{11, "S"}});
    QStringList identifiers = column(SqlTributos::produtosAplicacao(true), u"id_identificador"_s);
    identifiers.sort();
    EXPECT_EQ(identifiers, (QStringList{u"10"_s, u"12"_s}));
}

TEST_F(ErpSchemaTest, ApplyStatementsWriteTheProductTables) {
    addProducts();
    exec(SqlTributos::atualizaEstoque(), {{u"id_cti"_s, u"T18"_s},
                                          {u"id_cti_cfe"_s, QVariant()},
                                          {u"cst_pis"_s, u"04"_s},
                                          {u"cst_cofins"_s, u"04"_s},
                                          {u"pis"_s, 0.0},
                                          {u"cofins"_s, 7.6},
                                          {u"cfop"_s, u"5405"_s},
                                          {u"cfop_nf"_s, u"5405"_s},
                                          {u"id_estoque"_s, 1}});
    exec(SqlTributos::atualizaProduto(), {{u"cst"_s, u"060"_s},
                                          {u"csosn"_s, u"500"_s},
                                          {u"cst_cfe"_s, u"060"_s},
                                          {u"csosn_cfe"_s, u"500"_s},
                                          {u"cod_ncm"_s, u"22021000"_s},
                                          {u"cod_cest"_s, u"0300700"_s},
                                          {u"id_identificador"_s, 10}});
    // NULL deduction flags become "N"; a class code the ERP does not know becomes NULL.
    QVariantMap nfe{{u"id_estoque"_s, 1},
                    {u"class_trib_nfe"_s, u"200034"_s},
                    {u"class_trib_regular_nfe"_s, u"XXXXXX"_s}};
    for (const char* name :
         {"diferimento_cbs_nfe", "cod_cred_presu_cbs_nfe", "aliq_cred_presu_cbs_nfe",
          "diferimento_ibs_uf_nfe", "diferimento_ibs_mun_nfe", "cod_cred_presu_ibs_nfe",
          "aliq_cred_presu_ibs_nfe", "deduz_cred_presu_cbs_nfe", "deduz_cred_presu_ibs_nfe",
          "ind_bem_movel_usado"}) {
        nfe.insert(QString::fromLatin1(name), QVariant());
    }
    nfe[u"diferimento_cbs_nfe"_s] = 2.5;
    exec(SqlTributos::gravaTributosNfe(), nfe);
    exec(SqlTributos::gravaTributosNfce(), {{u"id_estoque"_s, 2},
                                            {u"class_trib_nfce"_s, u"000001"_s},
                                            {u"diferimento_cbs_nfce"_s, QVariant()},
                                            {u"diferimento_ibs_uf_nfce"_s, 1.0},
                                            {u"diferimento_ibs_mun_nfce"_s, QVariant()}});

    QSqlQuery q = executar(banco(), SqlTributos::produtosAplicacao(false) +
                                        u"\nwhere ident.id_identificador = 10"_s);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(texto(q, u"id_cti"_s), u"T18"_s);
    EXPECT_EQ(texto(q, u"id_cti_cfe"_s), u""_s);
    EXPECT_EQ(texto(q, u"cofins"_s), u"7.6"_s);
    EXPECT_EQ(texto(q, u"cod_cest"_s), u"0300700"_s);
    EXPECT_EQ(texto(q, u"class_trib_nfe"_s), u"200034"_s);
    EXPECT_EQ(texto(q, u"class_trib_regular_nfe"_s), u""_s);
    EXPECT_EQ(texto(q, u"diferimento_cbs_nfe"_s), u"2.5"_s);
    EXPECT_EQ(texto(q, u"deduz_cred_presu_cbs_nfe"_s), u"N"_s);
    EXPECT_EQ(texto(q, u"deduz_cred_presu_ibs_nfe"_s), u"N"_s);
    EXPECT_EQ(column(u"select diferimento_ibs_uf from tb_est_tributos_nfce where id_estoque = 2"_s,
                     u"diferimento_ibs_uf"_s),
              QStringList{u"1"_s});

    exec(SqlTributos::apagaTributosNfe(), {{u"id_estoque"_s, 1}});
    exec(SqlTributos::apagaTributosNfce(), {{u"id_estoque"_s, 1}});
    EXPECT_EQ(column(u"select count(*) as n from tb_est_tributos"_s, u"n"_s), QStringList{u"0"_s});
    EXPECT_EQ(column(u"select count(*) as n from tb_est_tributos_nfce"_s, u"n"_s),
              QStringList{u"1"_s});
}

TEST_F(ErpSchemaTest, RejectsWhatTheErpWouldReject) {
    addProducts();
    struct Case {
        const char* what;
        QString sql;
        const char* constraint;
    };
    const Case cases[] = {
        {"unknown rate code", u"update tb_estoque set id_cti = 'T99' where id_estoque = 1"_s,
         "FK_TB_ESTOQUE_CTI"},
        {"deduction flag other than N or S",
         u"update tb_est_tributos set deduz_cred_presu_cbs = 'X' where id_estoque = 1"_s,
         "CK_TB_EST_TRIBUTOS_DEDUZ_CBS"},
        {"NCM longer than 8",
         u"update tb_est_produto set cod_ncm = '100630210' where "
         u"id_identificador = 10"_s,
         "string right truncation"},
    };
    for (const Case& c : cases) {
        try {
            exec(c.sql);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const ErroAplicacao& e) {
            EXPECT_TRUE(e.mensagem().contains(QLatin1String(c.constraint)))
                << c.what << ": " << e.what();
        }
    }
}

TEST_F(ErpSchemaTest, EditorCodeListsHoldTheShippedCodes) {
    QStringList lists{SqlTributos::listaTaxas()};
    for (const SqlTributos::ListaCodigos& list : SqlTributos::listasCodigos())
        lists << list.sql;
    for (const QString& sql : lists) {
        QSqlQuery q = executar(banco(), sql);
        EXPECT_TRUE(q.next()) << sql.toStdString();
    }
    const QStringList active = column(lists.last(), u"cod_class_trib"_s);
    EXPECT_TRUE(active.contains(u"000001"_s));
    EXPECT_FALSE(active.contains(u"999999"_s)); // inactive code
    // The rate list's key is fixed text of 3.
    EXPECT_EQ(column(lists.first() + u" where id_cti = 'T18'"_s, u"id_cti"_s),
              QStringList{u"T18"_s});
}

} // namespace
