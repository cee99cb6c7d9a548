#include "BancosTeste.h"

#include "BancoDados.h"
#include "CriacaoFirebird.h"
#include "ErroAplicacao.h"
#include "ScriptSql.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ApoioTeste {
namespace {

std::atomic<int> contador{0};

QString nomeUnico(const QString& prefixo) {
    return u"%1_%2_%3"_s.arg(prefixo, QString::number(QCoreApplication::applicationPid()),
                             QString::number(++contador));
}

QString ambiente(const char* nome) {
    return qEnvironmentVariable(nome);
}

QSqlDatabase abrirNuvem(const QString& nomeConexao, const QString& nomeBanco) {
    return BancoDados::abrirMySql(nomeConexao, BancoNuvem::servidor(), BancoNuvem::porta(),
                                  nomeBanco, BancoNuvem::usuario(), BancoNuvem::senha());
}

} // namespace

void garantirAplicacao() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char nome[] = "quarvel-tests";
    static char* argv[] = {nome, nullptr};
    // Never destroyed: connections may outlive any scope of the test program.
    new QCoreApplication(argc, argv);
}

QString pastaDb() {
    return QStringLiteral(QUARVEL_DB_DIR);
}

BancoErp::BancoErp() : m_conexao(nomeUnico(u"erp_test"_s)) {
    garantirAplicacao();
    if (!m_pasta.isValid()) throw ErroAplicacao(u"Pasta temporária: "_s + m_pasta.errorString());
    m_caminho = m_pasta.filePath(u"erp.fdb"_s);
    criarBancoFirebird(m_caminho, usuario(), senha(), {pastaDb() + u"/erp"_s});
    BancoDados::abrirFirebird(m_conexao, m_caminho, usuario(), senha());
}

BancoErp::~BancoErp() {
    BancoDados::fechar(m_conexao);
}

QSqlDatabase BancoErp::banco() const {
    return QSqlDatabase::database(m_conexao, false);
}

QSqlDatabase BancoErp::abrir(const QString& nomeConexao) const {
    return BancoDados::abrirFirebird(nomeConexao, m_caminho, usuario(), senha());
}

QString BancoErp::usuario() {
    return u"SYSDBA"_s;
}
QString BancoErp::senha() {
    return u"masterkey"_s;
}

qulonglong BancoNuvem::sessao(const QSqlDatabase& banco) {
    QSqlQuery q = BancoDados::executar(banco, u"select connection_id()"_s);
    if (!q.next()) throw ErroAplicacao(u"connection_id() sem resposta"_s);
    return q.value(0).toULongLong();
}

void BancoNuvem::derrubarSessao(qulonglong id) const {
    const QString nome = nomeUnico(u"cloud_kill"_s);
    try {
        const QSqlDatabase outra = abrir(nome);
        BancoDados::executar(outra, u"kill connection "_s + QString::number(id));
        // KILL only marks the session; it is gone once the server closed its socket.
        const QDeadlineTimer prazo(10000);
        for (;;) {
            QSqlQuery q = BancoDados::executar(
                outra, u"select count(*) from information_schema.processlist where id = :id"_s,
                {{u"id"_s, id}});
            if (!q.next() || q.value(0).toInt() == 0) break;
            if (prazo.hasExpired()) throw ErroAplicacao(u"a sessão derrubada não terminou"_s);
            QThread::msleep(10);
        }
    } catch (...) {
        BancoDados::fechar(nome);
        throw;
    }
    BancoDados::fechar(nome);
}

bool BancoNuvem::configurado() {
    return !ambiente("QUARVEL_TEST_MYSQL_HOST").isEmpty();
}
QString BancoNuvem::servidor() {
    return ambiente("QUARVEL_TEST_MYSQL_HOST");
}
int BancoNuvem::porta() {
    return ambiente("QUARVEL_TEST_MYSQL_PORT").toInt();
}
QString BancoNuvem::usuario() {
    return ambiente("QUARVEL_TEST_MYSQL_USER");
}
QString BancoNuvem::senha() {
    return ambiente("QUARVEL_TEST_MYSQL_PASSWORD");
}

BancoNuvem::BancoNuvem()
    : m_nome(nomeUnico(u"quarvel_test"_s)), m_conexao(nomeUnico(u"cloud_test"_s)) {
    garantirAplicacao();
    const QString administracao = nomeUnico(u"cloud_admin"_s);
    BancoDados::abrirMySql(administracao, servidor(), porta(),
                           ambiente("QUARVEL_TEST_MYSQL_DATABASE"), usuario(), senha());
    try {
        BancoDados::executar(QSqlDatabase::database(administracao, false),
                             u"create database `%1` character set utf8mb4"_s.arg(m_nome));
    } catch (...) {
        BancoDados::fechar(administracao);
        throw;
    }
    BancoDados::fechar(administracao);

    const QSqlDatabase banco = abrirNuvem(m_conexao, m_nome);
    for (const QString& instrucao : BancoDados::lerScript(pastaDb() + u"/nuvem.sql"_s)) {
        BancoDados::executar(banco, instrucao);
    }
}

BancoNuvem::~BancoNuvem() {
    try {
        BancoDados::executar(banco(), u"drop database `%1`"_s.arg(m_nome));
    } catch (const ErroAplicacao&) {
        // A database left behind only costs room on the test server.
    }
    BancoDados::fechar(m_conexao);
}

QSqlDatabase BancoNuvem::banco() const {
    return QSqlDatabase::database(m_conexao, false);
}

QSqlDatabase BancoNuvem::abrir(const QString& nomeConexao) const {
    return abrirNuvem(nomeConexao, m_nome);
}

namespace {

// The user the server's install made an administrator on its socket (scripts/mariadb.sh).
QString usuarioAdministrador() {
    if (::geteuid() == 0) return u"root"_s;
    const passwd* conta = ::getpwuid(::geteuid());
    return conta ? QString::fromLocal8Bit(conta->pw_name) : QString();
}

} // namespace

bool ModoSqlServidor::configurado() {
    return !ambiente("QUARVEL_TEST_MYSQL_SOCKET").isEmpty();
}

ModoSqlServidor::ModoSqlServidor(const QString& modo) : m_conexao(nomeUnico(u"cloud_root"_s)) {
    garantirAplicacao();
    {
        QSqlDatabase banco = QSqlDatabase::addDatabase(u"QMYSQL"_s, m_conexao);
        banco.setHostName(u"localhost"_s);
        banco.setUserName(usuarioAdministrador());
        banco.setConnectOptions(u"UNIX_SOCKET="_s + ambiente("QUARVEL_TEST_MYSQL_SOCKET"));
        if (!banco.open()) {
            const QString erro = banco.lastError().text();
            banco = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_conexao);
            throw ErroAplicacao(u"Conexão de administrador: "_s + erro);
        }
    }
    try {
        QSqlQuery q = BancoDados::executar(QSqlDatabase::database(m_conexao, false),
                                           u"select @@global.sql_mode"_s);
        q.next();
        m_anterior = q.value(0).toString();
        definir(modo);
    } catch (...) {
        BancoDados::fechar(m_conexao);
        throw;
    }
}

ModoSqlServidor::~ModoSqlServidor() {
    try {
        definir(m_anterior);
    } catch (const ErroAplicacao& e) {
        ADD_FAILURE() << "o modo SQL do servidor não voltou a " << m_anterior.toStdString() << ": "
                      << e.mensagem().toStdString();
    }
    BancoDados::fechar(m_conexao);
}

void ModoSqlServidor::definir(const QString& modo) {
    // Modes are words and commas: nothing to quote.
    BancoDados::executar(QSqlDatabase::database(m_conexao, false),
                         u"set global sql_mode = '%1'"_s.arg(modo));
}

void NuvemTest::SetUp() {
    if (!BancoNuvem::configurado()) {
        GTEST_SKIP() << "Sem servidor MariaDB de teste: rode pelo ctest (fixture mariadb).";
    }
    m_nuvem = std::make_unique<BancoNuvem>();
}

void NuvemTest::TearDown() {
    m_nuvem.reset();
}

} // namespace ApoioTeste
