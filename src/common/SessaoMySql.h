#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// How every MySQL/MariaDB session of the program is set up: when the connection opens and again
// each time the client library re-establishes a lost link on its own (automatic reconnection),
// which starts a new session with the server's settings.
namespace BancoDados {

// The server's SQL modes that would change what our statements store, taken out of the
// session: EMPTY_STRING_IS_NULL (MariaDB) turns the empty texts the upload writes into NULL.
const QStringList& modosSqlRetirados();

// The statement that sets the session's SQL mode: the server's own modes without
// modosSqlRetirados(), plus STRICT_ALL_TABLES. Strict for every table, a value its column cannot
// hold (too long, of a character set the column lacks, out of range, NULL in a required column)
// fails its statement on any storage engine, MyISAM and Aria included, instead of being cut or
// changed with only a warning; a refused multi-row statement on a table without transactions
// keeps the rows before the bad one. Worked out by the server from the session's own modes.
QString instrucaoModoSql();

// Makes the open QMYSQL connection `banco` run instrucaoModoSql() now and on each automatic
// reconnection. Throws ErroAplicacao with the server's text when the statement fails.
void prepararSessaoMySql(const QSqlDatabase& banco);

} // namespace BancoDados
