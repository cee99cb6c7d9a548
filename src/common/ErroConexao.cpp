#include "ErroConexao.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// The MySQL/MariaDB error numbers that mean the link is gone, not that the statement was
// refused. Client side: socket and connection errors (2001 to 2005, 2011), server gone or lost
// during a query (2006, 2013, 2055; a read or write time-out ends as 2013), failed handshake
// or TLS (2012, 2026). Server side: too many connections on reconnecting (1040), shutdown
// (1053, 1077), the connection aborted or killed (1152, 1927) and network errors seen by the
// server (1158 to 1161).
constexpr std::array codigosDeConexao{1040, 1053, 1077, 1152, 1158, 1159, 1160, 1161, 1927, 2001,
                                      2002, 2003, 2004, 2005, 2006, 2011, 2012, 2013, 2026, 2055};

} // namespace

bool FalhaDeConexao(const QSqlQuery& q) {
    if (!q.driver() || q.driver()->dbmsType() != QSqlDriver::MySqlServer) return false;
    bool numero = false;
    const int codigo = q.lastError().nativeErrorCode().toInt(&numero);
    return numero && std::ranges::find(codigosDeConexao, codigo) != codigosDeConexao.end();
}

void LancarErroInstrucao(const QSqlQuery& q, const QString& mensagem) {
    if (FalhaDeConexao(q)) {
        const QSqlError erro = q.lastError();
        // Closed at once: freeing the statement on a broken link would make the driver
        // reconnect first, waiting out another time limit on a stalled server.
        if (QSqlDriver* driver = const_cast<QSqlDriver*>(q.driver())) driver->close();
        throw ErroConexao(u"A conexão com o servidor MySQL caiu ou ele deixou de responder "
                          u"(erro %1: %2)."_s.arg(erro.nativeErrorCode(), erro.databaseText()));
    }
    throw ErroAplicacao(mensagem);
}
