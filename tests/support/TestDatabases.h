#pragma once

#include "QtPrinters.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Real databases for tests: a fresh embedded Firebird ERP database per test and a database of
// its own per test on the private MariaDB server that the CTest fixture `mariadb` starts.

namespace TestSupport {

// Makes sure a QCoreApplication exists (the SQL drivers are plugins and need one). A test
// program that wants a QApplication must create it before the first database.
void ensureApplication();

// The folder db/ of the source tree.
QString dbDir();

// A new ERP database file made from db/erp in a temporary folder, with a connection open on
// it. Each object has its own file, so tests may run in parallel processes.
class ErpDatabase {
public:
    ErpDatabase();
    ~ErpDatabase();
    ErpDatabase(const ErpDatabase&) = delete;
    ErpDatabase& operator=(const ErpDatabase&) = delete;

    QSqlDatabase db() const;
    const QString& path() const { return m_path; }
    const QString& connectionName() const { return m_connection; }
    // Another connection to the same file (for code that opens its own, as a worker does).
    QSqlDatabase open(const QString& connectionName) const;

    static QString user();     // "SYSDBA"
    static QString password(); // "masterkey"

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_connection;
};

// A database of its own on the test MariaDB server, holding a fresh `tributos` table made by
// db/nuvem.sql (without the IBS/CBS columns), dropped at the end. The server comes from the
// environment that the fixture `mariadb` sets: QUARVEL_TEST_MYSQL_HOST, _PORT, _USER,
// _PASSWORD and _DATABASE (the user's own database, used to create and drop the test one).
class CloudDatabase {
public:
    CloudDatabase();
    ~CloudDatabase();
    CloudDatabase(const CloudDatabase&) = delete;
    CloudDatabase& operator=(const CloudDatabase&) = delete;

    QSqlDatabase db() const;
    const QString& name() const { return m_name; } // the database's name
    const QString& connectionName() const { return m_connection; }
    QSqlDatabase open(const QString& connectionName) const;

    // True when the environment names a server; tests skip with a message otherwise.
    static bool configured();
    static QString host();
    static int port();
    static QString user();
    static QString password();

private:
    QString m_name;
    QString m_connection;
};

// Fixtures for tests that need one database each.
class ErpTest : public ::testing::Test {
protected:
    QSqlDatabase db() const { return erp.db(); }
    ErpDatabase erp;
};

class CloudTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QSqlDatabase cloudDb() const { return cloud->db(); }
    std::unique_ptr<CloudDatabase> cloud;
};

} // namespace TestSupport
