#include "ServidorMariaDb.h"

#include <QProcess>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ApoioTeste {
namespace {

int portaLivre() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &tamanho);
    ::close(s);
    return ntohs(a.sin_port);
}

void executar(const QStringList& argumentos) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(u"bash"_s, QStringList{QStringLiteral(QUARVEL_SCRIPTS_DIR "/mariadb.sh")} + argumentos);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        throw std::runtime_error("scripts/mariadb.sh falhou");
}

} // namespace

ServidorMariaDbPrivado::ServidorMariaDbPrivado() : m_pasta(u"/tmp/quarvel-bench-XXXXXX"_s) {
    const int porta = portaLivre();
    executar({u"start"_s, m_pasta.path(), QString::number(porta)});
    qputenv("QUARVEL_TEST_MYSQL_HOST", "127.0.0.1");
    qputenv("QUARVEL_TEST_MYSQL_PORT", QByteArray::number(porta));
    qputenv("QUARVEL_TEST_MYSQL_USER", "quarvel");
    qputenv("QUARVEL_TEST_MYSQL_PASSWORD", "quarvel");
    qputenv("QUARVEL_TEST_MYSQL_DATABASE", "quarvel");
}

ServidorMariaDbPrivado::~ServidorMariaDbPrivado() {
    try {
        executar({u"stop"_s, m_pasta.path()});
    } catch (const std::runtime_error&) {
        // The script said why on the error channel; a destructor cannot do more.
    }
}

} // namespace ApoioTeste
