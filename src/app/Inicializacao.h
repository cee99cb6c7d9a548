#pragma once

#include <QStringList>

class Mensagens;
class QCoreApplication;
class QTranslator;

// True when an argument, compared whole and without regard to case, is "/tray" or "-tray".
// `argumentos` excludes the program's own path.
bool PedeInicioOculto(const QStringList& argumentos);

// Qt's own texts (standard buttons, input and file dialogs) in Brazilian Portuguese, whatever
// the machine's language: the translation Qt ships, installed into `aplicativo`, which owns it.
// Null when the translation file is missing (the texts then stay in English).
QTranslator* InstalarTraducaoQt(QCoreApplication& aplicativo);

// The program: one copy per user, the main window (hidden in the notification area when
// asked), then the message loop. Returns the process's exit code.
int ExecutarQuarvel(int& argc, char** argv);
