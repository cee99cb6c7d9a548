#include "TestDatabases.h"

#include "BancoDados.h"
#include "CriacaoFirebird.h"
#include "ErroAplicacao.h"
#include "ScriptSql.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <atomic>

using namespace Qt::StringLiterals;

namespace TestSupport {
namespace {

std::atomic<int> counter{0};

QString uniqueName(const QString& prefix) {
    return u"%1_%2_%3"_s.arg(prefix, QString::number(QCoreApplication::applicationPid()),
                             QString::number(++counter));
}

QString env(const char* name) {
    return qEnvironmentVariable(name);
}

QSqlDatabase openCloud(const QString& connectionName, const QString& database) {
    return BancoDados::abrirMySql(connectionName, CloudDatabase::host(), CloudDatabase::port(),
                                  database, CloudDatabase::user(), CloudDatabase::password());
}

} // namespace

void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "quarvel-tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: connections may outlive any scope of the test program.
    new QCoreApplication(argc, argv);
}

QString dbDir() {
    return QStringLiteral(QUARVEL_DB_DIR);
}

ErpDatabase::ErpDatabase() : m_connection(uniqueName(u"erp_test"_s)) {
    ensureApplication();
    if (!m_dir.isValid()) throw ErroAplicacao(u"Pasta temporária: "_s + m_dir.errorString());
    m_path = m_dir.filePath(u"erp.fdb"_s);
    criarBancoFirebird(m_path, user(), password(), {dbDir() + u"/erp"_s});
    BancoDados::abrirFirebird(m_connection, m_path, user(), password());
}

ErpDatabase::~ErpDatabase() {
    BancoDados::fechar(m_connection);
}

QSqlDatabase ErpDatabase::db() const {
    return QSqlDatabase::database(m_connection, false);
}

QSqlDatabase ErpDatabase::open(const QString& connectionName) const {
    return BancoDados::abrirFirebird(connectionName, m_path, user(), password());
}

QString ErpDatabase::user() {
    return u"SYSDBA"_s;
}
QString ErpDatabase::password() {
    return u"masterkey"_s;
}

bool CloudDatabase::configured() {
    return !env("QUARVEL_TEST_MYSQL_HOST").isEmpty();
}
QString CloudDatabase::host() {
    return env("QUARVEL_TEST_MYSQL_HOST");
}
int CloudDatabase::port() {
    return env("QUARVEL_TEST_MYSQL_PORT").toInt();
}
QString CloudDatabase::user() {
    return env("QUARVEL_TEST_MYSQL_USER");
}
QString CloudDatabase::password() {
    return env("QUARVEL_TEST_MYSQL_PASSWORD");
}

CloudDatabase::CloudDatabase()
    : m_name(uniqueName(u"quarvel_test"_s)), m_connection(uniqueName(u"cloud_test"_s)) {
    ensureApplication();
    const QString admin = uniqueName(u"cloud_admin"_s);
    BancoDados::abrirMySql(admin, host(), port(), env("QUARVEL_TEST_MYSQL_DATABASE"), user(),
                           password());
    try {
        BancoDados::executar(QSqlDatabase::database(admin, false),
                             u"create database `%1` character set utf8mb4"_s.arg(m_name));
    } catch (...) {
        BancoDados::fechar(admin);
        throw;
    }
    BancoDados::fechar(admin);

    const QSqlDatabase db = openCloud(m_connection, m_name);
    for (const QString& statement : BancoDados::lerScript(dbDir() + u"/nuvem.sql"_s)) {
        BancoDados::executar(db, statement);
    }
}

CloudDatabase::~CloudDatabase() {
    try {
        BancoDados::executar(db(), u"drop database `%1`"_s.arg(m_name));
    } catch (const ErroAplicacao&) {
        // A database left behind only costs room on the test server.
    }
    BancoDados::fechar(m_connection);
}

QSqlDatabase CloudDatabase::db() const {
    return QSqlDatabase::database(m_connection, false);
}

QSqlDatabase CloudDatabase::open(const QString& connectionName) const {
    return openCloud(connectionName, m_name);
}

void CloudTest::SetUp() {
    if (!CloudDatabase::configured()) {
        GTEST_SKIP() << "Sem servidor MariaDB de teste: rode pelo ctest (fixture mariadb).";
    }
    cloud = std::make_unique<CloudDatabase>();
}

void CloudTest::TearDown() {
    cloud.reset();
}

} // namespace TestSupport
