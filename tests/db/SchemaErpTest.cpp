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

class SchemaErpTest : public ApoioTeste::ErpTest {
protected:
    void executarSql(const QString& sql, const QVariantMap& parametros = {}) {
        executar(banco(), sql, parametros);
    }

    // Texts of one column over all rows of a statement.
    QStringList coluna(const QString& sql, const QString& campo,
                       const QVariantMap& parametros = {}) {
        QSqlQuery q = executar(banco(), sql, parametros);
        QStringList valores;
        while (q.next())
            valores << texto(q, campo);
        return valores;
    }

    void acrescentarEmitente(const QVariant& inscEstad) {
        executarSql(
            u"insert into tb_emitente (id_emitente, nome, nome_fanta, cnpj, insc_estad, "
            u"end_tipo, end_lograd, end_numero, end_comple, end_bairro, id_cidade, ddd_comer, "
            u"fone_comer, email_cont, logo, simples) values (1, 'MERCADO X LTDA', 'MERCADO X', "
            u"'11.444.777/0001-61', :ie, 'RUA', 'DAS FLORES', '12', 'SALA 2', 'CENTRO', 2, '19', "
            u"'3232-4455', 'a@b.com.br', :logo, 'S')"_s,
            {{u"ie"_s, inscEstad}, {u"logo"_s, QByteArray("\x89PNG\r\n\x00\x01", 8)}});
    }

    // Product 1 with four identifiers (13, 14 and 12 characters and none) and IBS/CBS rows;
    // product 2 without any identifier.
    void acrescentarProdutos() {
        executarSql(
            u"insert into tb_estoque (id_estoque, descricao, id_cti, id_cti_cfe, pis, cofins, "
            u"cst_pis, cst_cofins, cfop, cfop_nf) values (1, 'ARROZ TIPO 1 5KG', 'T07', 'T07', "
            u"1.65, 7.6, '01', '01', '5102', '5102')"_s);
        executarSql(u"insert into tb_estoque (id_estoque, descricao) values (2, 'SACOLA')"_s);
        const QStringList codigosBarras{u"7891234567895"_s, u"17891234567892"_s, u"789123456789"_s};
        for (int i = 0; i <= codigosBarras.size(); ++i) {
            executarSql(
                u"insert into tb_est_identificador (id_identificador, id_estoque, cod_barra) "
                u"values (:id, 1, :barra)"_s,
                {{u"id"_s, 10 + i},
                 {u"barra"_s, i < codigosBarras.size() ? codigosBarras[i] : QVariant()}});
            executarSql(
                u"insert into tb_est_produto (id_identificador, cst, csosn, cst_cfe, csosn_cfe, "
                u"cod_ncm, cod_cest) values (:id, '020', '102', '020', '102', '10063021', null)"_s,
                {{u"id"_s, 10 + i}});
        }
        executarSql(
            u"insert into tb_est_tributos (id_estoque, id_class_trib, diferimento_cbs, "
            u"id_class_trib_regular) values (1, (select id_class_trib from tb_class_trib where "
            u"cod_class_trib = '000001'), 10.5, (select id_class_trib from tb_class_trib where "
            u"cod_class_trib = '200003'))"_s);
        executarSql(
            u"insert into tb_est_tributos_nfce (id_estoque, id_class_trib) values (1, (select "
            u"id_class_trib from tb_class_trib where cod_class_trib = '200003'))"_s);
    }

    // A purchase invoice entered `diasAtras` days before today with one item per identifier.
    void acrescentarCompra(int nota, int diasAtras,
                           const QList<std::pair<int, const char*>>& itens) {
        executarSql(u"insert into tb_nfcompra (id_nfcompra, dt_entrada, status) values (:id, :dia, "
                    u"'F')"_s,
                    {{u"id"_s, nota}, {u"dia"_s, QDate::currentDate().addDays(-diasAtras)}});
        for (const auto& [identificador, consultar] : itens) {
            executarSql(
                u"insert into tb_nfc_item (id_nfcompra, id_identificador, consultar_imendes) "
                u"values (:nf, :ident, :consultar)"_s,
                {{u"nf"_s, nota},
                 {u"ident"_s, identificador},
                 {u"consultar"_s, QString::fromLatin1(consultar)}});
        }
    }
};

TEST_F(SchemaErpTest, TemCadaTabelaEVisaoQueOProgramaLe) {
    const QStringList nomes = coluna(
        u"select trim(rdb$relation_name) as nome from rdb$relations where rdb$system_flag = 0"_s,
        u"nome"_s);
    for (const char* nome :
         {"TB_EMITENTE",          "TB_CIDADE_SIS",        "TB_PARAMETRO",   "V_ESTOQUE",
          "TB_ESTOQUE",           "TB_EST_IDENTIFICADOR", "TB_EST_PRODUTO", "TB_EST_TRIBUTOS",
          "TB_EST_TRIBUTOS_NFCE", "TB_CLASS_TRIB",        "TB_NFC_ITEM",    "TB_NFCOMPRA",
          "TB_TAXA_UF",           "TB_CST_SIS",           "TB_CSOSN_SIS",   "TB_CST_COFINS_SIS",
          "TB_CST_PIS_SIS",       "TB_CFOP_SIS",          "TB_NFVENDA",     "TB_NFV_ITEM",
          "TB_FORNECEDOR",        "TB_NAT_OPERACAO"}) {
        EXPECT_TRUE(nomes.contains(QLatin1String(nome))) << nome;
    }
}

TEST_F(SchemaErpTest, BancoEhDialetoTresEmWindows1252) {
    QSqlQuery q =
        executar(banco(), u"select trim(rdb$character_set_name), (select mon$sql_dialect from "
                          u"mon$database) from rdb$database"_s);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(texto(q, 0), u"WIN1252"_s);
    EXPECT_EQ(texto(q, 1), u"3"_s);
    // Accented seed texts went in as UTF-8 and come back unchanged.
    EXPECT_EQ(coluna(u"select nome from tb_cidade_sis where id_cidade = 1"_s, u"nome"_s),
              QStringList{u"São Paulo"_s});
}

TEST_F(SchemaErpTest, ConsultaDoEmitenteDaSeusCamposComSuasLarguras) {
    acrescentarEmitente(u"244.123.456.119"_s);
    executarSql(
        u"insert into tb_parametro (informacao, conteudo) values ('Norvask_MSG_RODAPE_PED', "
        u"'Volte sempre')"_s);
    QSqlQuery q = executar(banco(), Emitente::sql());
    ASSERT_TRUE(q.next());

    struct Campo {
        const char* nome;
        int largura;
        QString valor;
    };
    const Campo campos[] = {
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
    const QSqlRecord registro = q.record();
    for (const Campo& campo : campos) {
        const QString nome = QLatin1String(campo.nome);
        ASSERT_GE(registro.indexOf(nome), 0) << campo.nome;
        EXPECT_EQ(registro.field(nome).length() / 4, campo.largura) << campo.nome;
        EXPECT_EQ(texto(q, nome), campo.valor) << campo.nome;
    }
    EXPECT_EQ(q.value(u"LOGO"_s).toByteArray(), QByteArray("\x89PNG\r\n\x00\x01", 8));
}

TEST_F(SchemaErpTest, EmitenteSemInscricaoEstadualMostraZero) {
    acrescentarEmitente(QVariant());
    QSqlQuery q = executar(banco(), Emitente::sql());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(texto(q, u"CGC"_s), u"CNPJ: 11.444.777/0001-610"_s);
    EXPECT_EQ(texto(q, u"CONTEUDO"_s), u""_s); // no footer row
}

TEST_F(SchemaErpTest, EnvioLeProdutosComCodigosDeBarrasLongosComNomesDaNuvem) {
    acrescentarProdutos();
    QSqlQuery q = executar(banco(), SqlTributos::produtosEnvio() + u" order by 1"_s);
    QStringList linhas;
    while (q.next()) {
        linhas << QStringList{texto(q, u"codbarra"_s),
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
    const QString comum = u"ARROZ TIPO 1 5KG|T07|10063021||1.65|7.6|000001|200003|10.5|N|200003"_s;
    EXPECT_EQ(linhas, (QStringList{u"7891234567895|"_s + comum, u"17891234567892|"_s + comum}));
}

TEST_F(SchemaErpTest, AplicacaoManualLeTodoIdentificadorEProdutosSemNenhum) {
    acrescentarProdutos();
    QStringList codigosBarras = coluna(SqlTributos::produtosAplicacao(false), u"cod_barra"_s);
    codigosBarras.sort();
    EXPECT_EQ(codigosBarras, (QStringList{u"-1"_s, u"-1"_s, u"17891234567892"_s, u"789123456789"_s,
                                          u"7891234567895"_s}));
}

TEST_F(SchemaErpTest, RoboLeProdutosCujaUltimaCompraMarcadaEhRecente) {
    acrescentarProdutos();
    acrescentarCompra(1, 3, {{10, "S"}, {11, "N"}}); // 10 recent and flagged; 11 not flagged
    acrescentarCompra(2, 10, {{12, "S"}});           // the tenth day still counts
    acrescentarCompra(3, 11, {{13, "S"}});           // the eleventh does not
    // 11: a recent flagged item, but its latest flagged item belongs to an old invoice.
    acrescentarCompra(4, 1, {{11, "S"}});
    acrescentarCompra(5, 40, {{11, "S"}});
    QStringList identificadores =
        coluna(SqlTributos::produtosAplicacao(true), u"id_identificador"_s);
    identificadores.sort();
    EXPECT_EQ(identificadores, (QStringList{u"10"_s, u"12"_s}));
}

TEST_F(SchemaErpTest, InstrucoesDaAplicacaoGravamAsTabelasDoProduto) {
    acrescentarProdutos();
    executarSql(SqlTributos::atualizaEstoque(), {{u"id_cti"_s, u"T18"_s},
                                                 {u"id_cti_cfe"_s, QVariant()},
                                                 {u"cst_pis"_s, u"04"_s},
                                                 {u"cst_cofins"_s, u"04"_s},
                                                 {u"pis"_s, 0.0},
                                                 {u"cofins"_s, 7.6},
                                                 {u"cfop"_s, u"5405"_s},
                                                 {u"cfop_nf"_s, u"5405"_s},
                                                 {u"id_estoque"_s, 1}});
    executarSql(SqlTributos::atualizaProduto(), {{u"cst"_s, u"060"_s},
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
    for (const char* nome :
         {"diferimento_cbs_nfe", "cod_cred_presu_cbs_nfe", "aliq_cred_presu_cbs_nfe",
          "diferimento_ibs_uf_nfe", "diferimento_ibs_mun_nfe", "cod_cred_presu_ibs_nfe",
          "aliq_cred_presu_ibs_nfe", "deduz_cred_presu_cbs_nfe", "deduz_cred_presu_ibs_nfe",
          "ind_bem_movel_usado"}) {
        nfe.insert(QString::fromLatin1(nome), QVariant());
    }
    nfe[u"diferimento_cbs_nfe"_s] = 2.5;
    executarSql(SqlTributos::gravaTributosNfe(), nfe);
    executarSql(SqlTributos::gravaTributosNfce(), {{u"id_estoque"_s, 2},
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
    EXPECT_EQ(coluna(u"select diferimento_ibs_uf from tb_est_tributos_nfce where id_estoque = 2"_s,
                     u"diferimento_ibs_uf"_s),
              QStringList{u"1"_s});

    executarSql(SqlTributos::apagaTributosNfe(), {{u"id_estoque"_s, 1}});
    executarSql(SqlTributos::apagaTributosNfce(), {{u"id_estoque"_s, 1}});
    EXPECT_EQ(coluna(u"select count(*) as n from tb_est_tributos"_s, u"n"_s), QStringList{u"0"_s});
    EXPECT_EQ(coluna(u"select count(*) as n from tb_est_tributos_nfce"_s, u"n"_s),
              QStringList{u"1"_s});
}

TEST_F(SchemaErpTest, RecusaOQueOErpRecusaria) {
    acrescentarProdutos();
    struct Caso {
        const char* oque;
        QString sql;
        const char* restricao;
    };
    const Caso casos[] = {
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
    for (const Caso& c : casos) {
        try {
            executarSql(c.sql);
            ADD_FAILURE() << c.oque << ": accepted";
        } catch (const ErroAplicacao& e) {
            EXPECT_TRUE(e.mensagem().contains(QLatin1String(c.restricao)))
                << c.oque << ": " << e.what();
        }
    }
}

TEST_F(SchemaErpTest, ListasDeCodigosDoEditorTemOsCodigosEntregues) {
    QStringList listas{SqlTributos::listaTaxas()};
    for (const SqlTributos::ListaCodigos& lista : SqlTributos::listasCodigos())
        listas << lista.sql;
    for (const QString& sql : listas) {
        QSqlQuery q = executar(banco(), sql);
        EXPECT_TRUE(q.next()) << sql.toStdString();
    }
    const QStringList ativos = coluna(listas.last(), u"cod_class_trib"_s);
    EXPECT_TRUE(ativos.contains(u"000001"_s));
    EXPECT_FALSE(ativos.contains(u"999999"_s)); // inactive code
    // The rate list's key is fixed text of 3.
    EXPECT_EQ(coluna(listas.first() + u" where id_cti = 'T18'"_s, u"id_cti"_s),
              QStringList{u"T18"_s});
}

} // namespace
