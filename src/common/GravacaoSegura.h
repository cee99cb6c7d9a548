#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Replacing a small file (the settings) so that an interruption at any moment, a kill -9 or a
// power cut included, leaves either the old or the new content, never an empty or partial file.
//
// - Where the file's folder allows new files: the new content goes into a temporary file
//   beside it, is flushed to disk and renamed over the old one.
// - Where the folder does not but the file itself may be written (a program folder of the
//   administrator with a settings file given to the user): the new content goes first into a
//   journal in the user's state folder ($XDG_STATE_HOME/quarvel, else ~/.local/state/quarvel),
//   flushed to disk, and only then over the file in place; the journal goes once the file
//   holds it all. A read that finds a journal finishes the interrupted write from it.
// - Where neither can be done the write is refused and the file keeps what it held.
namespace GravacaoSegura {

// The content of `caminho`, or nothing when there is no such file. An in-place write of an
// earlier run that was cut short is finished first; when the file cannot be written any more,
// the journal's content is what is returned.
std::optional<QByteArray> ler(const QString& caminho);

// Replaces the content of `caminho` as described above. With `somenteDono` the file ends up
// readable and writable by its owner only; otherwise a replaced file keeps its permissions and
// a new one gets the process's default. A file that cannot be written (read-only) is left
// untouched. Throws ErroAplicacao with the reason, the system's own words included.
void gravar(const QString& caminho, const QByteArray& conteudo, bool somenteDono);

// Removes the temporary copies that interrupted writes of earlier runs left beside `caminho`
// (they hold the whole file, secrets included). Files it cannot remove stay.
void limparTemporarios(const QString& caminho);

// Where the journal of in-place writes to `caminho` is kept.
QString caminhoDiario(const QString& caminho);

} // namespace GravacaoSegura
