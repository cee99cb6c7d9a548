#pragma once

#include <QStringList>

class Mensagens;

// True when an argument, compared whole and without regard to case, is "/tray" or "-tray".
// `argumentos` excludes the program's own path.
bool PedeInicioOculto(const QStringList& argumentos);

// The program: one copy per user, the main window (hidden in the notification area when
// asked), then the message loop. Returns the process's exit code.
int ExecutarQuarvel(int& argc, char** argv);
