#pragma once

#include "ErroAplicacao.h"

class QSqlQuery;

// A failure of the link to a database server rather than of one statement: the connection was
// lost or refused, or the server gave no answer within the connection's time limit. What the
// failed statement did on the server is unknown and the next statements would fail alike, so a
// job ends at the first one instead of going on statement by statement.
class ErroConexao : public ErroAplicacao {
public:
    using ErroAplicacao::ErroAplicacao;
};

// Whether the failed statement of `q` failed for the link (see ErroConexao) rather than for
// itself (a value too long, a duplicate key, a lock wait). Told by the MySQL client's and
// server's error numbers; always false for other databases.
bool FalhaDeConexao(const QSqlQuery& q);

// Throws the error of `q`'s statement that failed to be prepared or to run: ErroConexao when the
// link failed, with a message that says so and the driver's own text, else ErroAplicacao with
// `mensagem`. A failed link also closes the connection; its next user opens it again.
[[noreturn]] void LancarErroInstrucao(const QSqlQuery& q, const QString& mensagem);
