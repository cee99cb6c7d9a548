#pragma once

#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

// Opening connections, running statements and reading field texts the same way for the ERP
// database (Firebird, QIBASE) and the cloud database (MySQL/MariaDB, QMYSQL).
// Every failure is an ErroAplicacao whose Portuguese message carries the driver's own text; a
// statement that failed because the link to a MySQL server is gone throws ErroConexao.
namespace BancoDados {

// A new connection named `nomeConexao` to a Firebird database: a local path (opened by the
// embedded engine, or through a local server that holds the file) or "host:path". QIBASE
// driver, UTF-8 on the wire whatever the database's character set. A failed open leaves no
// connection of that name behind.
QSqlDatabase abrirFirebird(const QString& nomeConexao, const QString& nomeBanco,
                           const QString& usuario, const QString& senha);

// Seconds a read or a write on a MySQL connection may wait for the server: long enough for a
// slow remote link, short enough that a frozen server or a dead route fails the statement
// (ErroConexao) instead of blocking the job for ever.
inline constexpr int limiteEsperaMySql = 30;

// A new MySQL/MariaDB connection: QMYSQL, automatic reconnection on, utf8mb4, a connect time
// limit of 10 seconds, reads and writes limited to `limiteEspera` seconds each, and the session
// strict for every table (SessaoMySql.h), also after each automatic reconnection. A closed
// connection is opened again by reabrir(), never by QSqlDatabase::open() or
// QSqlDatabase::database(name), which would open it without that set-up.
QSqlDatabase abrirMySql(const QString& nomeConexao, const QString& servidor, int porta,
                        const QString& nomeBanco, const QString& usuario, const QString& senha,
                        int limiteEspera = limiteEsperaMySql);

// Closes and forgets the connection; call it once every query on it is gone.
void fechar(const QString& nomeConexao);

// Opens `banco` again when a failed link closed it (an open one is left alone), a MySQL one with
// the session set-up of abrirMySql. Throws ErroConexao when the server is not reached or refuses
// the set-up.
void reabrir(QSqlDatabase& banco);

// Prepares and runs `sql` with the named parameters (":name" → value; the key may be written
// with or without its colon; a null QVariant binds SQL NULL). Returns the active query, not
// forward-only, positioned before its first row.
QSqlQuery executar(const QSqlDatabase& banco, const QString& sql,
                   const QVariantMap& parametros = {});

// Runs `corpo` in one transaction of `banco`: committed when it returns, rolled back when it
// throws (the exception goes on). Throws ErroAplicacao when the transaction cannot start or commit.
void emTransacao(const QSqlDatabase& banco, const std::function<void()>& corpo);

// A statement prepared once and run many times, for bulk writes. Values go by position ("?"
// placeholders) or by name, as in executar(). Throws ErroAplicacao as executar() does, and
// ErroConexao when the link to a MySQL server failed, be it while preparing or while running.
// `somenteParaFrente`: the rows are read once, first to last, and not kept by the driver.
class Instrucao {
public:
    Instrucao(const QSqlDatabase& banco, const QString& sql, bool somenteParaFrente = false);
    QSqlQuery& executar(const QVariantList& valores);
    QSqlQuery& executar(const QVariantMap& parametros);
    QSqlQuery& consulta() { return m_consulta; }

private:
    QSqlQuery& executarPreparada();
    QSqlQuery m_consulta;
    QString m_sql;
};

// The text of a field as the database defines it, whatever the driver made of it:
// - SQL NULL gives the empty text;
// - a Firebird CHAR(n) gives its value without the blanks that pad it to its width (QIBASE
//   pads it further, to 4n characters over UTF-8), as both databases compare such values:
//   a CHAR(3) holding "ab" reads "ab"; VARCHAR and MySQL texts come unchanged, trailing
//   blanks included;
// - a number gives a decimal with a point, no exponent, no grouping and no trailing zeros:
//   7.6 → "7.6", 18 → "18", 0.0001 → "0.0001". A NUMERIC/DECIMAL(p,s) column (which the
//   drivers hand over as a double, QIBASE's off by a last bit) is rounded to its s decimals;
//   a DOUBLE PRECISION gives its shortest form that reads back the same. Callers put it into
//   the shop's locale (decimal comma) themselves;
// - BLOB SUB_TYPE TEXT (bytes of UTF-8) gives its text; dates and times their ISO form.
// The query must be positioned on a row. Binary values (pictures) are read with value().
QString texto(const QSqlQuery& q, int campo);
// By field name, without regard to case; an unknown name throws ErroAplicacao.
QString texto(const QSqlQuery& q, const QString& nomeCampo);

// How the fields of one result become text (as texto() says), worked out once from the
// columns of a query that ran: for reading many rows without looking the columns up again
// for every field. Valid while the query runs the same statement.
class LeituraCampos {
public:
    explicit LeituraCampos(const QSqlQuery& q);
    LeituraCampos(const LeituraCampos&);
    LeituraCampos& operator=(const LeituraCampos&);
    ~LeituraCampos();

    int quantidade() const;
    const QString& nome(int campo) const; // as the driver gives it
    QMetaType tipo(int campo) const;
    // True for a fixed-width text (Firebird CHAR), whose texts come without their pad blanks.
    bool larguraFixa(int campo) const;
    // Index of a field by name, without regard to case; -1 when the result has none.
    int indice(const QString& nome) const;

    // The text of field `campo` of the query's current row.
    QString texto(const QSqlQuery& q, int campo) const;
    // The same appended to `destino`; false, and nothing appended, for SQL NULL.
    bool acrescentar(const QSqlQuery& q, int campo, QString& destino) const;

private:
    struct Dados;
    std::unique_ptr<Dados> m_dados;
};

// True for the integer types the drivers hand over (char through unsigned 64 bits; not bool).
bool ehTipoInteiro(QMetaType tipo);

// `valor` as texto() writes numbers: rounded to `casas` (0: the shortest form that reads
// back as the same double), trailing zeros dropped.
QString textoDecimal(double valor, int casas = 0);

} // namespace BancoDados
