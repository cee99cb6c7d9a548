#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstance::SingleInstance(const QString& name) {
    // Without XDG_RUNTIME_DIR, Qt's private runtime folder of the user (made by Qt in the
    // temporary folder, owned by the user, mode 0700): a shared temporary folder would let
    // one user's lock refuse every other user's start.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.isEmpty()) {
        m_lockPath = QDir(folder).filePath(name + QStringLiteral(".lock"));
        return;
    }
    // Qt found that folder taken by someone else: a name of this user's own.
    m_lockPath =
        QDir(QDir::tempPath()).filePath(QStringLiteral("%1.%2.lock").arg(name).arg(::getuid()));
}

SingleInstance::~SingleInstance() {
    if (m_fd >= 0) ::close(m_fd); // the lock goes with the descriptor
}

bool SingleInstance::acquire() {
    if (m_fd >= 0) return true;
    const QByteArray path = QFile::encodeName(m_lockPath);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}
