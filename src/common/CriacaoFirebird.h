#pragma once

#include <QString>
#include <QStringList>

// Creates an empty Firebird database file, dialect 3, default character set WIN1252, through
// the client library's own CREATE DATABASE (the embedded engine for a local path), and runs
// the DDL scripts on it: `arquivosDdl` names .sql files or folders whose .sql files run in name
// order (see BancoDados::dividirScript). Each statement commits on its own; "COMMIT" lines of
// a script are skipped. An existing file is never overwritten. Throws ErroAplicacao naming the
// file and the failing statement; a database that failed half-way is left for inspection.
void criarBancoFirebird(const QString& caminho, const QString& usuario, const QString& senha,
                        const QStringList& arquivosDdl);
