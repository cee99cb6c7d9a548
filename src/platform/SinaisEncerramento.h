#pragma once

#include <QObject>

// The signals that ask a program to end (SIGTERM at logout, shutdown or kill, SIGINT from a
// terminal's Ctrl+C, SIGHUP from a closed terminal), turned into a Qt signal on the main
// thread: the handlers only write to a pipe that the event loop watches, so the program ends
// through its own path, with its jobs stopped and its connections closed. Should the program
// not manage to end, a second signal ends it at once. A signal that was ignored when the
// handlers were installed (a start under nohup) stays ignored.
//
// The Firebird client installs handlers of its own for SIGINT and SIGTERM when the first
// database is attached: they shut every attachment down and let the process go on, calling
// whatever handler they replaced. Installing these after that first attach (successful or not)
// replaces them, so a running job is not cut off from its database.
class SinaisEncerramento : public QObject {
    Q_OBJECT

public:
    explicit SinaisEncerramento(QObject* pai = nullptr);
    // Puts back the handlers it replaced.
    ~SinaisEncerramento() override;

    // False when the pipe cannot be made or another object has installed them already.
    bool instalar();

signals:
    // Once, for the first signal received; `sinal` is its number.
    void encerramentoPedido(int sinal);

private:
    void lerCanal();

    bool m_instalado = false;
    bool m_avisado = false;
};
