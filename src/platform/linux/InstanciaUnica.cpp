#include "InstanciaUnica.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanciaUnica::InstanciaUnica(const QString& nome) {
    // Without XDG_RUNTIME_DIR, Qt's private runtime folder of the user (made by Qt in the
    // temporary folder, owned by the user, mode 0700): a shared temporary folder would let
    // one user's lock refuse every other user's start.
    QString pasta = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (pasta.isEmpty() || !QDir(pasta).exists())
        pasta = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!pasta.isEmpty()) {
        m_caminhoTrava = QDir(pasta).filePath(nome + QStringLiteral(".lock"));
        return;
    }
    // Qt found that folder taken by someone else: a name of this user's own.
    m_caminhoTrava =
        QDir(QDir::tempPath()).filePath(QStringLiteral("%1.%2.lock").arg(nome).arg(::getuid()));
}

InstanciaUnica::~InstanciaUnica() {
    if (m_fd >= 0) ::close(m_fd); // the lock goes with the descriptor
}

bool InstanciaUnica::adquirir() {
    if (m_fd >= 0) return true;
    const QByteArray caminho = QFile::encodeName(m_caminhoTrava);
    const int fd = ::open(caminho.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}
