#pragma once

#include <QString>

// Start with the session: the desktop's autostart entry "Quarvel.desktop" in the user's
// autostart folder ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart), whose Exec line
// starts the program hidden in the notification area: the quoted executable path, then /tray.
namespace InicioComSessao {

enum class Resultado {
    Feito,             // written or deleted
    PastaIndisponivel, // the autostart folder cannot be made or opened: nothing was touched
};

QString caminhoEntrada();

// Writes the entry for `executavel`. Raises ErroAplicacao when the folder exists but the file
// cannot be written.
Resultado adicionar(const QString& executavel);

// Deletes the entry when there is one.
Resultado remover();

// The Exec value for `executavel` as the desktop-entry rules want it quoted.
QString linhaExec(const QString& executavel);

} // namespace InicioComSessao
