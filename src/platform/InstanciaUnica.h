#pragma once

#include <QString>

// One running copy per user: an exclusive lock on a file named after the program in the
// user's runtime folder (a private folder of the user in the temporary folder when there is
// none). The system drops the lock
// when the process ends, however it ends, so a crashed copy never blocks the next start.
class InstanciaUnica {
public:
    explicit InstanciaUnica(const QString& nome);
    ~InstanciaUnica();
    InstanciaUnica(const InstanciaUnica&) = delete;
    InstanciaUnica& operator=(const InstanciaUnica&) = delete;

    // True when this process holds the lock; false when another copy holds it or the lock
    // file cannot be made, both of which mean "do not start".
    bool adquirir();

private:
    QString m_caminhoTrava;
    int m_fd = -1;
};
