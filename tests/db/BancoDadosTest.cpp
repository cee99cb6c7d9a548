// The database helpers on a real embedded Firebird database: field texts (and the driver's
// habits they undo), statements and their errors, connections, scripts and database files.
#include "BancoDados.h"

#include "BancosTeste.h"
#include "CriacaoFirebird.h"
#include "ErroAplicacao.h"
#include "ScriptSql.h"

#include <QFile>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using BancoDados::executar;
using BancoDados::texto;

namespace {

class BancoDadosTest : public ApoioTeste::ErpTest {
protected:
    void executarSql(const QString& sql, const QVariantMap& parametros = {}) {
        executar(banco(), sql, parametros);
    }
};

struct CasoTexto {
    const char* tipo;
    const char* guardado;
    const char* esperado;
};

const CasoTexto casosTexto[] = {
    {"char(3)", "'ab'", "ab"},
    {"char(3)", "'ção'", "ção"},
    {"char(3)", "' a'", " a"},
    {"char(3)", "''", ""},
    {"char(1)", "'S'", "S"},
    {"char(3)", "null", ""},
    {"varchar(10)", "'xy '", "xy "},
    {"varchar(10)", "''", ""},
    {"numeric(18,4)", "7.6", "7.6"},
    {"numeric(18,4)", "18", "18"},
    {"numeric(18,4)", "0.0001", "0.0001"},
    {"numeric(18,4)", "-1.65", "-1.65"},
    {"numeric(18,4)", "0", "0"},
    {"numeric(18,4)", "null", ""},
    {"numeric(9,2)", "1234567.89", "1234567.89"},
    {"decimal(18,2)", "99999999.99", "99999999.99"},
    {"integer", "42", "42"},
    {"integer", "0", "0"},
    {"integer", "-2147483648", "-2147483648"},
    {"bigint", "-9007199254740993", "-9007199254740993"},
    {"bigint", "-9223372036854775808", "-9223372036854775808"},
    {"double precision", "0.1", "0.1"},
    {"blob sub_type text", "'olá, mundo'", "olá, mundo"},
    {"date", "'2024-02-29'", "2024-02-29"},
    {"timestamp", "'2024-02-29 13:45:10'", "2024-02-29T13:45:10"},
};

// One table with a column per case, one row holding every stored value.
QSqlQuery linhaAmostra(const QSqlDatabase& banco) {
    QStringList colunas;
    QStringList valores;
    for (std::size_t i = 0; i < std::size(casosTexto); ++i) {
        colunas << u"c%1 %2"_s.arg(i).arg(QString::fromUtf8(casosTexto[i].tipo));
        valores << QString::fromUtf8(casosTexto[i].guardado);
    }
    executar(banco, u"create table amostra (%1)"_s.arg(colunas.join(u", "_s)));
    executar(banco, u"insert into amostra values (%1)"_s.arg(valores.join(u", "_s)));
    QSqlQuery q = executar(banco, u"select * from amostra"_s);
    q.next();
    return q;
}

TEST_F(BancoDadosTest, TextoDaCadaTipoComoOBancoODefine) {
    QSqlQuery q = linhaAmostra(banco());
    const BancoDados::LeituraCampos leitura(q);
    for (std::size_t i = 0; i < std::size(casosTexto); ++i) {
        const CasoTexto& c = casosTexto[i];
        const QString esperado = QString::fromUtf8(c.esperado);
        EXPECT_EQ(texto(q, int(i)), esperado) << c.tipo << " " << c.guardado;
        // By name, in any case.
        EXPECT_EQ(texto(q, u"C%1"_s.arg(i)), esperado) << c.tipo;
        EXPECT_EQ(texto(q, u"c%1"_s.arg(i)), esperado) << c.tipo;
        // Read in bulk, the columns worked out once.
        EXPECT_EQ(leitura.texto(q, int(i)), esperado) << c.tipo << " " << c.guardado;
        QString seguidos = u"<"_s;
        EXPECT_EQ(leitura.acrescentar(q, int(i), seguidos), qstrcmp(c.guardado, "null") != 0);
        EXPECT_EQ(seguidos, u"<"_s + esperado) << c.tipo << " " << c.guardado;
    }
}

// Firebird types a text literal, a CASE of literals or a cast to CHAR as fixed-width text,
// padded to the longest: those values lose their pad blanks as a CHAR column's do.
TEST_F(BancoDadosTest, ExpressoesDeLarguraFixaPerdemOsBrancosQueAsCompletam) {
    QSqlQuery q =
        executar(banco(), u"select 'ab' as literal, case when 1 = 1 then 'S' else 'NAO' end "
                          u"as escolha, cast('q' as char(4)) as convertido, 'x ' || 'y' "
                          u"as juntado from rdb$database"_s);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(texto(q, 0), u"ab"_s);
    EXPECT_EQ(texto(q, 1), u"S"_s);
    EXPECT_EQ(texto(q, 2), u"q"_s);
    EXPECT_EQ(texto(q, 3), u"x y"_s);
}

// What the driver does by itself, which texto() exists to undo. Should a newer driver stop
// doing it, these expectations show where texto() can become simpler.
TEST_F(BancoDadosTest, DriverCompletaCharEDaNumerosComoDoubleEBlobsDeTextoComoBytes) {
    QSqlQuery q = linhaAmostra(banco());
    EXPECT_EQ(q.value(0).toString(), u"ab          "_s); // CHAR(3) as 4 × 3 characters
    EXPECT_EQ(q.record().field(0).length(), 12);
    EXPECT_EQ(q.value(6).toString(), u"xy "_s); // VARCHAR unpadded
    EXPECT_EQ(q.value(8).metaType().id(), QMetaType::Double);
    EXPECT_EQ(q.value(22).metaType().id(), QMetaType::QByteArray);
    EXPECT_EQ(q.value(22).toByteArray(), QByteArray("ol\xc3\xa1, mundo"));
}

TEST_F(BancoDadosTest, NumerosLidosComAltaPrecisaoAindaDaoOTextoMaisCurto) {
    linhaAmostra(banco());
    QSqlQuery q(banco());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    ASSERT_TRUE(q.exec(u"select c8, c11 from amostra"_s));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(texto(q, 0), u"7.6"_s);
    EXPECT_EQ(texto(q, 1), u"-1.65"_s);
}

TEST_F(BancoDadosTest, NomeDeCampoDesconhecidoEhErro) {
    QSqlQuery q = linhaAmostra(banco());
    EXPECT_THROW(texto(q, u"nao_existe"_s), ErroAplicacao);
}

TEST_F(BancoDadosTest, TextoSegueAInstrucaoQueCadaConsultaRodaAgora) {
    executarSql(u"create table t (c char(3), v varchar(10))"_s);
    executarSql(u"insert into t values ('x', 'yy')"_s);

    // The same query object running another statement.
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec(u"select c from t"_s) && q.next());
    EXPECT_EQ(texto(q, 0), u"x"_s);
    ASSERT_TRUE(q.exec(u"select v from t"_s) && q.next());
    EXPECT_EQ(texto(q, 0), u"yy"_s);

    // Two queries read in turn.
    QSqlQuery comChar = executar(banco(), u"select c from t"_s);
    QSqlQuery comVarchar = executar(banco(), u"select v, c from t"_s);
    ASSERT_TRUE(comChar.next() && comVarchar.next());
    for (int volta = 0; volta < 3; ++volta) {
        EXPECT_EQ(texto(comChar, 0), u"x"_s);
        EXPECT_EQ(texto(comVarchar, 0), u"yy"_s);
        EXPECT_EQ(texto(comVarchar, u"c"_s), u"x"_s);
    }
    comChar.finish();
    comVarchar.finish();

    // A table that gained a column since the statement last ran.
    ASSERT_TRUE(q.exec(u"select * from t"_s) && q.next());
    EXPECT_EQ(texto(q, u"v"_s), u"yy"_s);
    q.finish();
    executarSql(u"alter table t add extra char(2)"_s);
    executarSql(u"update t set extra = 'z'"_s);
    ASSERT_TRUE(q.exec(u"select * from t"_s) && q.next());
    EXPECT_EQ(texto(q, u"extra"_s), u"z"_s);
    EXPECT_EQ(texto(q, 2), u"z"_s);
}

TEST_F(BancoDadosTest, ExecutarLigaParametrosNomeadosComOuSemDoisPontosENulo) {
    executarSql(
        u"insert into tb_parametro (informacao, conteudo) values (:informacao, :conteudo)"_s,
        {{u":informacao"_s, u"a"_s}, {u"conteudo"_s, QVariant()}});
    QSqlQuery q = executar(banco(), u"select conteudo from tb_parametro where informacao = :i"_s,
                           {{u"i"_s, u"a"_s}});
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.isNull(0));
    EXPECT_FALSE(q.next());
}

TEST_F(BancoDadosTest, ErrosDeInstrucaoViramErroAplicacaoComOTextoDoDriver) {
    struct Caso {
        QString sql;
        const char* inicio;
        const char* textoDriver;
    };
    const Caso casos[] = {
        {u"select * from tb_nao_existe"_s, "Erro ao preparar a instrução SQL", "TB_NAO_EXISTE"},
        {u"selec 1 from rdb$database"_s, "Erro ao preparar a instrução SQL", "selec"},
        {u"insert into tb_estoque (id_estoque, descricao, id_cti) values (1, 'X', 'T99')"_s,
         "Erro ao executar a instrução SQL", "FK_TB_ESTOQUE_CTI"},
        {u"insert into tb_taxa_uf (id_cti, descricao) values ('T18', 'de novo')"_s,
         "Erro ao executar a instrução SQL", "PK_TB_TAXA_UF"},
    };
    for (const Caso& c : casos) {
        try {
            executarSql(c.sql);
            ADD_FAILURE() << c.sql.toStdString() << ": no error";
        } catch (const ErroAplicacao& e) {
            EXPECT_TRUE(e.mensagem().startsWith(QString::fromUtf8(c.inicio))) << e.what();
            EXPECT_TRUE(e.mensagem().contains(QLatin1String(c.textoDriver))) << e.what();
        }
    }
}

TEST_F(BancoDadosTest, InstrucaoPreparadaRodaMuitasVezes) {
    BancoDados::Instrucao insercao(banco(),
                                   u"insert into tb_parametro (informacao, conteudo) values "
                                   u"(?, ?)"_s);
    for (int i = 0; i < 3; ++i)
        insercao.executar({u"p%1"_s.arg(i), i});
    EXPECT_THROW(insercao.executar({u"p1"_s, 9}), ErroAplicacao); // the name is unique
    QSqlQuery q =
        executar(banco(), u"select count(*) from tb_parametro where informacao like 'p%'"_s);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(texto(q, 0), u"3"_s);
}

TEST_F(BancoDadosTest, SegundaConexaoVeLinhasGravadas) {
    executarSql(u"insert into tb_parametro (informacao, conteudo) values ('x', 'y')"_s);
    {
        const QSqlDatabase outra = m_erp.abrir(u"segunda"_s);
        QSqlQuery q =
            executar(outra, u"select conteudo from tb_parametro where informacao = 'x'"_s);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(texto(q, 0), u"y"_s);
    }
    BancoDados::fechar(u"segunda"_s);
}

TEST(AberturaBancoTest, AberturaQueFalhaNomeiaOBancoENaoDeixaConexao) {
    ApoioTeste::garantirAplicacao();
    QTemporaryDir pasta;
    const QString ausente = pasta.filePath(u"nao_existe.fdb"_s);
    try {
        BancoDados::abrirFirebird(u"falha"_s, ausente, u"SYSDBA"_s, u"masterkey"_s);
        ADD_FAILURE() << "opened a missing file";
    } catch (const ErroAplicacao& e) {
        EXPECT_TRUE(e.mensagem().startsWith(u"Não foi possível conectar ao banco de dados"_s));
        EXPECT_TRUE(e.mensagem().contains(ausente)) << e.what();
        EXPECT_GT(e.mensagem().size(), 60 + ausente.size()) << "driver text missing: " << e.what();
    }
    EXPECT_FALSE(QSqlDatabase::contains(u"falha"_s));
}

struct CasoDivisao {
    const char* script;
    QStringList instrucoes;
};

TEST(ScriptSqlTest, DivideInstrucoesComoOIsqlFaz) {
    const CasoDivisao casos[] = {
        {"a; b;", {u"a"_s, u"b"_s}},
        {"insert into t values ('x;y');", {u"insert into t values ('x;y')"_s}},
        {"select 'it''s; ok' from r;", {u"select 'it''s; ok' from r"_s}},
        {"select \"A;B\" from t; select `c;d` from u;",
         {u"select \"A;B\" from t"_s, u"select `c;d` from u"_s}},
        {"-- one; comment\nselect 1; /* two; */ select 2", {u"select 1"_s, u"select 2"_s}},
        {"select '--x' from t;", {u"select '--x' from t"_s}},
        {"set term ^ ;\ncreate trigger t as begin x = 1; y = 2; end^\nset term ; ^\nselect 3;",
         {u"create trigger t as begin x = 1; y = 2; end"_s, u"select 3"_s}},
        {"SET TERM !! ;\na; b!!\nSET TERM ; !!\nc;", {u"a; b"_s, u"c"_s}},
        {"  ;  ; -- nothing\n", {}},
        {"select 1", {u"select 1"_s}},
    };
    for (const CasoDivisao& c : casos) {
        EXPECT_EQ(BancoDados::dividirScript(QString::fromUtf8(c.script)), c.instrucoes) << c.script;
    }
}

TEST(CriacaoFirebirdTest, RecusaArquivoExistenteENaoOToca) {
    ApoioTeste::garantirAplicacao();
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(u"existente.fdb"_s);
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("não é banco");
    arquivo.close();
    EXPECT_THROW(criarBancoFirebird(caminho, u"SYSDBA"_s, u"masterkey"_s, {}), ErroAplicacao);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), QByteArray("não é banco"));
}

TEST(CriacaoFirebirdTest, InstrucaoQueFalhaNomeiaSeuArquivoELugar) {
    ApoioTeste::garantirAplicacao();
    QTemporaryDir pasta;
    const auto escrever = [&](const QString& nome, const QByteArray& texto) {
        QFile f(pasta.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    };
    escrever(u"020_ruim.sql"_s, "create table b (x integer);\ncreate tabel c (x integer);\n");
    escrever(u"010_bom.sql"_s, "create table a (x integer);\ncommit;\n");
    const QString caminho = pasta.filePath(u"novo.fdb"_s);
    try {
        criarBancoFirebird(caminho, u"SYSDBA"_s, u"masterkey"_s, {pasta.path()});
        ADD_FAILURE() << "no error";
    } catch (const ErroAplicacao& e) {
        EXPECT_TRUE(e.mensagem().contains(u"020_ruim.sql\", instrução 2"_s)) << e.what();
        EXPECT_TRUE(e.mensagem().contains(u"tabel"_s)) << e.what();
    }
    // The statements before the failing one ran, in name order.
    {
        const QSqlDatabase banco =
            BancoDados::abrirFirebird(u"parcial"_s, caminho, u"SYSDBA"_s, u"masterkey"_s);
        EXPECT_NO_THROW(executar(banco, u"select count(*) from a"_s));
        EXPECT_NO_THROW(executar(banco, u"select count(*) from b"_s));
    }
    BancoDados::fechar(u"parcial"_s);
}

TEST(CriacaoFirebirdTest, ScriptAusenteNaoCriaBanco) {
    ApoioTeste::garantirAplicacao();
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(u"novo.fdb"_s);
    EXPECT_THROW(criarBancoFirebird(caminho, u"SYSDBA"_s, u"masterkey"_s,
                                    {pasta.filePath(u"nao_existe.sql"_s)}),
                 ErroAplicacao);
    EXPECT_FALSE(QFile::exists(caminho));
}

} // namespace
