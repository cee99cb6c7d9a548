#pragma once

#include "PacoteTipos.h"

#include <QString>

// The package archive: every file under the package folder, at any depth, Deflate-compressed,
// named by its path relative to the folder with "/" between the parts (the ZIP format's own
// separator, which Windows tools read as folders too, while a backslash name extracts as one
// flat file elsewhere), UTF-8 names, each entry with its file's modification time. Folders
// get no entry of their own; symbolic links are not followed. A file that cannot be read is
// left out. An archive of the same name is replaced. Raises ErroAplicacao when the archive cannot
// be written.
void CompactarArquivos(const QString& pasta, const StatusPacote& status);

// Writes the archive `arquivo` from the folder `pasta` (no status line).
void CompactarPasta(const QString& pasta, const QString& arquivo);
