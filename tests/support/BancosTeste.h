#pragma once

#include "ImpressaoQt.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Real databases for tests: a fresh embedded Firebird ERP database per test and a database of
// its own per test on the private MariaDB server that the CTest fixture `mariadb` starts.

namespace ApoioTeste {

// Makes sure a QCoreApplication exists (the SQL drivers are plugins and need one). A test
// program that wants a QApplication must create it before the first database.
void garantirAplicacao();

// The folder db/ of the source tree.
QString pastaDb();

// A new ERP database file made from db/erp in a temporary folder, with a connection open on
// it. Each object has its own file, so tests may run in parallel processes.
class BancoErp {
public:
    BancoErp();
    ~BancoErp();
    BancoErp(const BancoErp&) = delete;
    BancoErp& operator=(const BancoErp&) = delete;

    QSqlDatabase banco() const;
    const QString& caminho() const { return m_caminho; }
    const QString& nomeConexao() const { return m_conexao; }
    // Another connection to the same file (for code that opens its own, as a worker does).
    QSqlDatabase abrir(const QString& nomeConexao) const;

    static QString usuario(); // "SYSDBA"
    static QString senha();   // "masterkey"

private:
    QTemporaryDir m_pasta;
    QString m_caminho;
    QString m_conexao;
};

// A database of its own on the test MariaDB server, holding a fresh `tributos` table made by
// db/nuvem.sql (without the IBS/CBS columns), dropped at the end. The server comes from the
// environment that the fixture `mariadb` sets: QUARVEL_TEST_MYSQL_HOST, _PORT, _USER,
// _PASSWORD and _DATABASE (the user's own database, used to create and drop the test one).
class BancoNuvem {
public:
    BancoNuvem();
    ~BancoNuvem();
    BancoNuvem(const BancoNuvem&) = delete;
    BancoNuvem& operator=(const BancoNuvem&) = delete;

    QSqlDatabase banco() const;
    const QString& nome() const { return m_nome; } // the database's name
    const QString& nomeConexao() const { return m_conexao; }
    QSqlDatabase abrir(const QString& nomeConexao) const;

    // The server's id of the session that `banco` runs (connection_id()).
    static qulonglong sessao(const QSqlDatabase& banco);
    // Ends session `id` from a connection of its own, as a server's idle limit or an
    // administrator would, and waits until the server has dropped it: the client that used it
    // learns it at its next statement, and with automatic reconnection opens a new session.
    void derrubarSessao(qulonglong id) const;

    // True when the environment names a server; tests skip with a message otherwise.
    static bool configurado();
    static QString servidor();
    static int porta();
    static QString usuario();
    static QString senha();

private:
    QString m_nome;
    QString m_conexao;
};

// The test server's global SQL mode set to `modo` while the object lives, then set back: the
// mode every new session starts with, as a reseller's server may have it. Through the
// administrator's connection, on the server's unix socket (QUARVEL_TEST_MYSQL_SOCKET) as the
// system user that started it. Sessions open already keep theirs. The tests of a program that
// uses it must not run at the same time as each other (a CTest RESOURCE_LOCK), so that one does
// not set back what another set.
class ModoSqlServidor {
public:
    explicit ModoSqlServidor(const QString& modo);
    ~ModoSqlServidor();
    ModoSqlServidor(const ModoSqlServidor&) = delete;
    ModoSqlServidor& operator=(const ModoSqlServidor&) = delete;

    // True when the environment names the server's socket.
    static bool configurado();

private:
    void definir(const QString& modo);
    QString m_conexao;
    QString m_anterior;
};

// Fixtures for tests that need one database each.
class ErpTest : public ::testing::Test {
protected:
    QSqlDatabase banco() const { return m_erp.banco(); }
    BancoErp m_erp;
};

class NuvemTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QSqlDatabase bancoNuvem() const { return m_nuvem->banco(); }
    std::unique_ptr<BancoNuvem> m_nuvem;
};

} // namespace ApoioTeste
