#pragma once

#include <QString>
#include <QStringList>

namespace BancoDados {

// Splits an SQL script into statements. A statement ends with the terminator, ";" at first;
// "SET TERM x ;" (ended by the terminator in force) makes "x" the terminator, as isql does,
// so PSQL bodies can hold ";". Terminators inside '...', "..." and `...` do not count.
// Comments ("-- ..." and "/* ... */") are removed; blank statements are dropped. The
// statements come back trimmed and without their terminator.
QStringList dividirScript(const QString& script);

// The .sql files named, in the order given, a folder standing for its .sql files in name order.
QStringList arquivosScript(const QStringList& arquivosOuPastas);

// The statements of one script file (UTF-8). Throws ErroAplicacao when it cannot be read.
QStringList lerScript(const QString& caminho);

} // namespace BancoDados
