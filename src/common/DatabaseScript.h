#pragma once

#include <QString>
#include <QStringList>

namespace Database {

// Splits an SQL script into statements. A statement ends with the terminator, ";" at first;
// "SET TERM x ;" (ended by the terminator in force) makes "x" the terminator, as isql does,
// so PSQL bodies can hold ";". Terminators inside '...', "..." and `...` do not count.
// Comments ("-- ..." and "/* ... */") are removed; blank statements are dropped. The
// statements come back trimmed and without their terminator.
QStringList splitScript(const QString& script);

// The .sql files named, in the order given, a folder standing for its .sql files in name order.
QStringList scriptFiles(const QStringList& filesOrFolders);

// The statements of one script file (UTF-8). Throws AppError when it cannot be read.
QStringList readScript(const QString& path);

} // namespace Database
