#include "SessaoMySql.h"

#include "ErroAplicacao.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <mysql.h>

using namespace Qt::StringLiterals;

namespace BancoDados {

const QStringList& modosSqlRetirados() {
    static const QStringList modos{u"EMPTY_STRING_IS_NULL"_s};
    return modos;
}

QString instrucaoModoSql() {
    // The modes as ",A,B," so that each one is found whole by its commas; an empty list gives
    // ",,", and the trim drops the commas left at the front.
    QString modos = u"CONCAT(',', @@SESSION.sql_mode, ',')"_s;
    for (const QString& modo : modosSqlRetirados())
        modos = u"REPLACE(%1, ',%2,', ',')"_s.arg(modos, modo);
    return u"SET SESSION sql_mode = TRIM(BOTH ',' FROM CONCAT(%1, 'STRICT_ALL_TABLES'))"_s.arg(
        modos);
}

void prepararSessaoMySql(const QSqlDatabase& banco) {
    const QByteArray instrucao = instrucaoModoSql().toUtf8();
    // QMYSQL hands out the client library's connection handle; a plain SET would be lost at the
    // first automatic reconnection, while the handle's init commands run on every one.
    const QVariant alca = banco.driver() ? banco.driver()->handle() : QVariant();
    const QByteArray tipo = alca.typeName();
    MYSQL* mysql = tipo == "MYSQL*" || tipo == "st_mysql*"
                       ? *static_cast<MYSQL* const*>(alca.constData())
                       : nullptr;
    if (!mysql) {
        throw ErroAplicacao(u"A conexão não é de um servidor MySQL aberto: o modo SQL da sessão "
                            u"não pode ser definido."_s);
    }
    if (mysql_options(mysql, MYSQL_INIT_COMMAND, instrucao.constData()) != 0) {
        throw ErroAplicacao(u"A biblioteca do MySQL recusou o comando inicial da sessão: %1"_s.arg(
            QString::fromUtf8(mysql_error(mysql))));
    }
    // The session open now is already past its start: it takes the mode here.
    QSqlQuery q(banco);
    if (!q.exec(QString::fromUtf8(instrucao))) {
        throw ErroAplicacao(u"O servidor MySQL recusou o modo SQL da sessão: "_s +
                            q.lastError().text());
    }
}

} // namespace BancoDados
