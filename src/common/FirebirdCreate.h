#pragma once

#include <QString>
#include <QStringList>

// Creates an empty Firebird database file, dialect 3, default character set WIN1252, through
// the client library's own CREATE DATABASE (the embedded engine for a local path), and runs
// the DDL scripts on it: `ddlFiles` names .sql files or folders whose .sql files run in name
// order (see Database::splitScript). Each statement commits on its own; "COMMIT" lines of
// a script are skipped. An existing file is never overwritten. Throws AppError naming the
// file and the failing statement; a database that failed half-way is left for inspection.
void createFirebirdDatabase(const QString& path, const QString& user, const QString& password,
                            const QStringList& ddlFiles);
