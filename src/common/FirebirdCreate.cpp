#include "FirebirdCreate.h"

#include "AppError.h"
#include "DatabaseScript.h"

#include <QFileInfo>
#include <ibase.h>

using namespace Qt::StringLiterals;

namespace {

QString statusText(const ISC_STATUS* status) {
    QStringList parts;
    char buffer[1024];
    const ISC_STATUS* cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        parts.append(QString::fromLocal8Bit(buffer));
    }
    return parts.join(u' ');
}

QByteArray quoted(const QString& text) {
    return '\'' + text.toUtf8().replace('\'', "''") + '\'';
}

// One attachment, detached however the creation ends.
class Attachment {
public:
    ~Attachment() {
        if (m_db) {
            ISC_STATUS_ARRAY status;
            isc_detach_database(status, &m_db);
        }
    }
    isc_db_handle* handle() { return &m_db; }

    // Runs one statement in a transaction of its own.
    bool execute(const QByteArray& sql, ISC_STATUS* status) {
        isc_tr_handle tr = 0;
        if (isc_start_transaction(status, &tr, 1, &m_db, 0, nullptr)) return false;
        if (isc_dsql_execute_immediate(status, &m_db, &tr, 0, sql.constData(), SQL_DIALECT_V6,
                                       nullptr)) {
            ISC_STATUS_ARRAY ignored;
            isc_rollback_transaction(ignored, &tr);
            return false;
        }
        return isc_commit_transaction(status, &tr) == 0;
    }

private:
    isc_db_handle m_db = 0;
};

void addDpbItem(QByteArray& dpb, char tag, const QByteArray& value) {
    dpb.append(tag);
    dpb.append(char(value.size()));
    dpb.append(value);
}

} // namespace

void createFirebirdDatabase(const QString& path, const QString& user, const QString& password,
                            const QStringList& ddlFiles) {
    // Read every script first: a missing file must not leave an empty database behind.
    QList<std::pair<QString, QStringList>> scripts;
    for (const QString& file : Database::scriptFiles(ddlFiles)) {
        scripts.append({file, Database::readScript(file)});
    }

    if (QFileInfo::exists(path)) {
        throw AppError(u"O arquivo \"%1\" já existe; o banco de dados não foi criado."_s.arg(path));
    }

    ISC_STATUS_ARRAY status;
    {
        Attachment creation;
        isc_tr_handle tr = 0;
        const QByteArray create = "CREATE DATABASE " + quoted(path) + " USER " + quoted(user) +
                                  " PASSWORD " + quoted(password) +
                                  " PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252";
        if (isc_dsql_execute_immediate(status, creation.handle(), &tr, 0, create.constData(),
                                       SQL_DIALECT_V6, nullptr)) {
            throw AppError(u"Não foi possível criar o banco de dados \"%1\": %2"_s.arg(
                path, statusText(status)));
        }
    }

    // Attach again with UTF-8 as the connection's character set: the scripts are UTF-8.
    QByteArray dpb(1, char(isc_dpb_version1));
    addDpbItem(dpb, isc_dpb_user_name, user.toUtf8());
    addDpbItem(dpb, isc_dpb_password, password.toUtf8());
    addDpbItem(dpb, isc_dpb_lc_ctype, "UTF8");
    Attachment attachment;
    const QByteArray fileName = path.toUtf8();
    if (isc_attach_database(status, 0, fileName.constData(), attachment.handle(), short(dpb.size()),
                            dpb.constData())) {
        throw AppError(u"Não foi possível abrir o banco de dados criado \"%1\": %2"_s.arg(
            path, statusText(status)));
    }

    for (const auto& [file, statements] : scripts) {
        for (qsizetype i = 0; i < statements.size(); ++i) {
            const QString& statement = statements[i];
            if (statement.compare(u"commit"_s, Qt::CaseInsensitive) == 0 ||
                statement.compare(u"commit work"_s, Qt::CaseInsensitive) == 0) {
                continue;
            }
            if (!attachment.execute(statement.toUtf8(), status)) {
                throw AppError(u"Erro no script \"%1\", instrução %2: %3\n%4"_s.arg(
                    file, QString::number(i + 1), statusText(status), statement.left(500)));
            }
        }
    }
}
