// The cloud side on the test MariaDB server: the table of db/nuvem.sql, the QMYSQL habits
// the helpers undo, connections, and the demo rows of the reseller.
#include "BancoDados.h"
#include "BancosTeste.h"
#include "DadosDemo.h"
#include "ErroAplicacao.h"
#include "SessaoMySql.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using BancoDados::executar;
using BancoDados::texto;

namespace {

class TabelaNuvemTest : public ApoioTeste::NuvemTest {
protected:
    void inserirLinha(const QString& simples, const QString& codbarra, const QString& descricao) {
        executar(bancoNuvem(),
                 u"insert into tributos (cnpjrevenda, simples, codbarra, descricao) "
                 u"values ('11444777000161', :s, :c, :d)"_s,
                 {{u"s"_s, simples}, {u"c"_s, codbarra}, {u"d"_s, descricao}});
    }
    int contar(const QString& sql) {
        QSqlQuery q = executar(bancoNuvem(), sql);
        return q.next() ? q.value(0).toInt() : -1;
    }
};

TEST_F(TabelaNuvemTest, ChaveUnicaRecusaSegundaLinhaDaMesmaRevendaRegimeECodigoDeBarras) {
    inserirLinha(u"S"_s, u"7891234567895"_s, u"ARROZ"_s);
    inserirLinha(u"N"_s, u"7891234567895"_s, u"ARROZ"_s);  // other regime
    inserirLinha(u"S"_s, u"7891234567896"_s, u"FEIJÃO"_s); // other barcode
    try {
        inserirLinha(u"S"_s, u"7891234567895"_s, u"ARROZ DE NOVO"_s);
        ADD_FAILURE() << "duplicate accepted";
    } catch (const ErroAplicacao& e) {
        EXPECT_TRUE(e.mensagem().contains(u"Duplicate entry"_s)) << e.what();
    }
    // What the upload relies on: inserting the same key again updates the row.
    executar(bancoNuvem(),
             u"insert into tributos (cnpjrevenda, simples, codbarra, descricao) values "
             u"('11444777000161', 'S', '7891234567895', 'ARROZ 5KG') on duplicate key "
             u"update descricao = values(descricao)"_s);
    EXPECT_EQ(contar(u"select count(*) from tributos"_s), 3);
    EXPECT_EQ(contar(u"select id from tributos where descricao = 'ARROZ 5KG'"_s), 1);
}

TEST_F(TabelaNuvemTest, TextosPassamComoUtf8mb4) {
    const QString descricao = u"AÇÚCAR CRISTAL ÚNICO 🍬 1KG"_s;
    inserirLinha(u"S"_s, u"1"_s, descricao);
    QSqlQuery q = executar(bancoNuvem(), u"select descricao from tributos"_s);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(texto(q, 0), descricao);
}

TEST_F(TabelaNuvemTest, DecimaisNulosEMarcasLidosComoSao) {
    executar(bancoNuvem(),
             u"alter table tributos add column ibs_cbs_sincronizado TINYINT(1) NOT NULL "
             u"DEFAULT 0, add column diferimento_cbs_nfe DECIMAL(18,4) NULL"_s);
    inserirLinha(u"S"_s, u"1"_s, u"A"_s);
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

TEST_F(TabelaNuvemTest, ConexaoPerdidaEhReabertaPelaProximaInstrucao) {
    QSqlQuery id = executar(bancoNuvem(), u"select connection_id()"_s);
    ASSERT_TRUE(id.next());
    const QString primeira = texto(id, 0);
    id.finish();
    {
        const QSqlDatabase outra = m_nuvem->abrir(u"matador"_s);
        executar(outra, u"kill connection "_s + primeira);
    }
    BancoDados::fechar(u"matador"_s);
    QSqlQuery depois;
    // The first statement after the loss may fail while the client notices it; the next one
    // must work on a new connection.
    for (int tentativa = 0; tentativa < 2 && !depois.isActive(); ++tentativa) {
        try {
            depois = executar(bancoNuvem(), u"select connection_id()"_s);
        } catch (const ErroAplicacao&) {
        }
    }
    ASSERT_TRUE(depois.isActive());
    ASSERT_TRUE(depois.next());
    EXPECT_NE(texto(depois, 0), primeira);
}

// A cloud session is strict for every table: a value too long in a later row of a multi-row
// insert refuses the statement on any engine instead of being cut with a warning (on a table
// without transactions the rows before it stay). So it remains after the session was ended and
// the client library opened a new one on its own at the next statement.
TEST_F(TabelaNuvemTest, ValorLongoDemaisRecusaAInstrucaoEmQualquerMotorTambemDepoisDeReconectar) {
    executar(bancoNuvem(), u"alter table tributos modify descricao varchar(10)"_s);
    const QString insercao =
        u"insert into tributos (cnpjrevenda, simples, codbarra, descricao) values "
        u"('1', 'S', '1', 'CURTA'), ('1', 'S', '2', 'DESCRICAO LONGA DEMAIS'), "
        u"('1', 'S', '3', 'OUTRA')"_s;
    for (const QString& motor : {u"InnoDB"_s, u"MyISAM"_s, u"Aria"_s}) {
        executar(bancoNuvem(), u"alter table tributos engine = "_s + motor);
        for (const bool reconectada : {false, true}) {
            SCOPED_TRACE(motor + (reconectada ? u", sessão nova"_s : u""_s));
            const qulonglong sessao = ApoioTeste::BancoNuvem::sessao(bancoNuvem());
            if (reconectada) {
                m_nuvem->derrubarSessao(sessao);
                EXPECT_NE(ApoioTeste::BancoNuvem::sessao(bancoNuvem()), sessao);
            }
            executar(bancoNuvem(), u"delete from tributos"_s);
            try {
                executar(bancoNuvem(), insercao);
                ADD_FAILURE() << "a inserção passou";
            } catch (const ErroAplicacao& e) {
                EXPECT_TRUE(
                    e.mensagem().contains(u"Data too long for column 'descricao' at row 2"_s))
                    << e.mensagem();
            }
            EXPECT_EQ(contar(u"select count(*) from tributos where codbarra = '2'"_s), 0);
            EXPECT_EQ(contar(u"select count(*) from tributos where codbarra = '3'"_s), 0);
        }
    }
}

// The session keeps the server's own SQL modes but the ones that change what the program
// stores, and adds strict mode for every table: worked out by the server from the modes a new
// session starts with (set here on the session itself).
TEST_F(TabelaNuvemTest, ModoDaSessaoGuardaOsDoServidorMenosOsQueMudamOQueEleGrava) {
    const struct {
        QString servidor, sessao;
    } casos[] = {
        {u""_s, u"STRICT_ALL_TABLES"_s},
        {u"STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,"
         u"NO_ENGINE_SUBSTITUTION"_s,
         u"STRICT_TRANS_TABLES,STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,"
         u"NO_ENGINE_SUBSTITUTION"_s},
        // The empty texts of the upload would become NULL.
        {u"EMPTY_STRING_IS_NULL"_s, u"STRICT_ALL_TABLES"_s},
        {u"ANSI_QUOTES,EMPTY_STRING_IS_NULL,NO_BACKSLASH_ESCAPES"_s,
         u"ANSI_QUOTES,NO_BACKSLASH_ESCAPES,STRICT_ALL_TABLES"_s},
        {u"STRICT_ALL_TABLES,PAD_CHAR_TO_FULL_LENGTH"_s,
         u"STRICT_ALL_TABLES,PAD_CHAR_TO_FULL_LENGTH"_s},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.servidor);
        executar(bancoNuvem(), u"set session sql_mode = '%1'"_s.arg(caso.servidor));
        executar(bancoNuvem(), BancoDados::instrucaoModoSql());
        QSqlQuery q = executar(bancoNuvem(), u"select @@session.sql_mode"_s);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(texto(q, 0), caso.sessao);
    }
}

TEST(AberturaNuvemTest, SenhaErradaEhErroComOTextoDoServidorESemConexaoRestante) {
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

class NuvemDemoTest : public TabelaNuvemTest {
protected:
    ApoioTeste::BancoErp m_erp;

    QStringList linhas() {
        QSqlQuery q = executar(bancoNuvem(), u"select * from tributos order by codbarra"_s);
        QStringList todas;
        while (q.next()) {
            QStringList valores;
            for (int i = 1; i < q.record().count(); ++i)
                valores << texto(q, i); // all but id
            todas << valores.join(u'|');
        }
        return todas;
    }
};

TEST_F(NuvemDemoTest, GravaAsLinhasDaRevendaUmaVezComVirgulasDecimais) {
    DadosDemo::Opcoes opcoes;
    opcoes.produtos = 80;
    opcoes.compras = 0;
    opcoes.vendas = 0;
    opcoes.semente = 11;
    DadosDemo::preencherErp(m_erp.banco(), opcoes);

    const int gravadas =
        DadosDemo::preencherNuvem(m_erp.banco(), bancoNuvem(), opcoes, u"99888777000166"_s);
    EXPECT_GT(gravadas, 30);
    EXPECT_EQ(contar(u"select count(*) from tributos"_s), gravadas);
    EXPECT_EQ(contar(u"select count(*) from tributos where cnpjrevenda = '99888777000166' and "
                     u"simples = 'S' and char_length(codbarra) >= 13"_s),
              gravadas);
    EXPECT_EQ(contar(u"select count(*) from tributos where perccofins like '%.%' or percpis like "
                     u"'%.%'"_s),
              0);
    EXPECT_GT(contar(u"select count(*) from tributos where perccofins = '7,6'"_s), 0);

    // Again: the same rows, updated in place.
    const QStringList antes = linhas();
    DadosDemo::preencherNuvem(m_erp.banco(), bancoNuvem(), opcoes, u"99888777000166"_s);
    EXPECT_EQ(linhas(), antes);
}

TEST_F(NuvemDemoTest, PreencheAsColunasIbsCbsQuandoATabelaAsTem) {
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
    DadosDemo::Opcoes opcoes;
    opcoes.produtos = 60;
    opcoes.compras = 0;
    opcoes.vendas = 0;
    DadosDemo::preencherErp(m_erp.banco(), opcoes);
    DadosDemo::preencherNuvem(m_erp.banco(), bancoNuvem(), opcoes, u"1"_s);
    EXPECT_GT(contar(u"select count(*) from tributos where ibs_cbs_sincronizado = 1"_s), 0);
    EXPECT_GT(contar(u"select count(*) from tributos where ibs_cbs_sincronizado = 0"_s), 0);
    EXPECT_EQ(contar(u"select count(*) from tributos where class_trib_nfe is null"_s), 0);
}

} // namespace
