#pragma once

#include <QString>

// Copies `origem` to `destino`, replacing a file already there, and gives the copy the
// source's modification time (as a copy on the shop's Windows machines does). Raises ErroAplicacao
// with a Portuguese message when the copy fails; the earlier file at `destino` then stays.
void copiarSubstituindo(const QString& origem, const QString& destino);

// True when `nome` can stand as one file name inside a folder: no separator, no NUL, not
// empty, not "." or "..". Names built from database values go through it before they reach
// a path, so no record can make the run read or write outside its folders.
bool nomeDeArquivoSeguro(const QString& nome);
