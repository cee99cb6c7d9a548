#include "Database.h"

#include "AppError.h"
#include "ErroConexao.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>
#include <cmath>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace Database {
namespace {

QSqlDatabase openConnection(const QString& driver, const QString& connectionName,
                            const std::function<void(QSqlDatabase&)>& configure,
                            const QString& failurePrefix) {
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName);
        if (!db.isValid()) {
            error = u"o driver %1 do Qt não está instalado"_s.arg(driver);
        } else {
            configure(db);
            if (db.open()) return db;
            error = db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    // Joined, not substituted: a path or host holding "%1" must not swallow the error text.
    throw AppError(failurePrefix + error);
}

// What text() needs to know of a result's columns. QSqlQuery::record() is costly (QIBASE
// asks the catalogue once per scaled numeric column), so the layout of the last few
// results read is kept per thread, keyed by result and statement text.
struct Layout {
    const QSqlResult* result = nullptr;
    QString statement;
    QStringList upperNames;
    // Per column: the characters a text column holds (cut there), noCut for a text column
    // to leave as it is, notText for a column of another type.
    QList<int> charLimits;
    // Per column: the decimals of a scaled number (NUMERIC/DECIMAL), else 0.
    QList<int> scales;
};

constexpr int noCut = -1;
constexpr int notText = -2;

constexpr int layoutSlots = 8;
thread_local Layout layouts[layoutSlots];
thread_local int nextSlot = 0;

Layout readLayout(const QSqlQuery& q) {
    Layout layout;
    layout.result = q.result();
    layout.statement = q.lastQuery();
    const QSqlRecord record = q.record();
    const bool padsChar = q.driver() && q.driver()->dbmsType() == QSqlDriver::Interbase;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        layout.upperNames.append(field.name().toUpper());
        const bool isText = field.metaType().id() == QMetaType::QString;
        layout.scales.append(isText ? 0 : field.precision());
        // QIBASE talks UTF-8: a CHAR(n) arrives as 4n bytes, blanks filling the rest.
        if (!isText)
            layout.charLimits.append(notText);
        else
            layout.charLimits.append(padsChar && field.length() > 0 ? field.length() / 4 : noCut);
    }
    return layout;
}

// The layout of q's current statement; `needField`/`needName` force a fresh read when the
// cached one does not have them (a table that gained columns since).
const Layout& layoutOf(const QSqlQuery& q, int needField, const QString& needName = {}) {
    const QSqlResult* result = q.result();
    const QString statement = q.lastQuery();
    for (Layout& layout : layouts) {
        // lastQuery() hands out the text the result keeps, so the same buffer means the
        // same statement without comparing long texts on every field read.
        if (layout.result != result) continue;
        if (layout.statement.constData() != statement.constData() &&
            layout.statement != statement) {
            continue;
        }
        const bool hasField = needField < layout.charLimits.size();
        const bool hasName = needName.isEmpty() || layout.upperNames.contains(needName);
        if (!hasField || !hasName) layout = readLayout(q);
        return layout;
    }
    Layout& slot = layouts[nextSlot];
    nextSlot = (nextSlot + 1) % layoutSlots;
    slot = readLayout(q);
    return slot;
}

} // namespace

QSqlDatabase openFirebird(const QString& connectionName, const QString& database,
                          const QString& user, const QString& password) {
    return openConnection(
        u"QIBASE"_s, connectionName,
        [&](QSqlDatabase& db) {
            db.setDatabaseName(database);
            db.setUserName(user);
            db.setPassword(password);
            db.setConnectOptions(u"ISC_DPB_LC_CTYPE=UTF8"_s);
        },
        u"Não foi possível conectar ao banco de dados \"%1\": "_s.arg(database));
}

QSqlDatabase openMySql(const QString& connectionName, const QString& host, int port,
                       const QString& database, const QString& user, const QString& password,
                       int limiteEspera) {
    return openConnection(
        u"QMYSQL"_s, connectionName,
        [&](QSqlDatabase& db) {
            db.setHostName(host);
            db.setPort(port);
            db.setDatabaseName(database);
            db.setUserName(user);
            db.setPassword(password);
            // Without read and write limits a stalled server blocks a statement for ever.
            db.setConnectOptions(
                u"MYSQL_OPT_RECONNECT=1;MYSQL_OPT_CONNECT_TIMEOUT=10;"
                u"MYSQL_OPT_READ_TIMEOUT=%1;MYSQL_OPT_WRITE_TIMEOUT=%1"_s.arg(limiteEspera));
        },
        u"Não foi possível conectar ao servidor MySQL %1:%2 (banco \"%3\"): "_s.arg(
            host, QString::number(port), database));
}

void close(const QString& connectionName) {
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isValid()) db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

void inTransaction(const QSqlDatabase& connection, const std::function<void()>& work) {
    QSqlDatabase db = connection;
    if (!db.transaction()) {
        throw AppError(u"Não foi possível iniciar a transação: "_s + db.lastError().text());
    }
    try {
        work();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        throw AppError(u"Não foi possível gravar a transação: "_s + error);
    }
}

Statement::Statement(const QSqlDatabase& db, const QString& sql) : m_query(db), m_sql(sql) {
    if (!m_query.prepare(sql)) {
        throw AppError(
            u"Erro ao preparar a instrução SQL: %1\n%2"_s.arg(m_query.lastError().text(), sql));
    }
}

QSqlQuery& Statement::run(const QVariantList& values) {
    for (qsizetype i = 0; i < values.size(); ++i)
        m_query.bindValue(int(i), values[i]);
    return execute();
}

QSqlQuery& Statement::run(const QVariantMap& params) {
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        m_query.bindValue(it.key().startsWith(u':') ? it.key() : u':' + it.key(), it.value());
    }
    return execute();
}

QSqlQuery& Statement::execute() {
    if (!m_query.exec()) {
        LancarErroInstrucao(m_query, u"Erro ao executar a instrução SQL: %1\n%2"_s.arg(
                                         m_query.lastError().text(), m_sql));
    }
    return m_query;
}

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantMap& params) {
    Statement statement(db, sql);
    return std::move(statement.run(params));
}

bool isIntegerType(QMetaType type) {
    switch (type.id()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QString decimalText(double value, int decimals) {
    if (!std::isfinite(value)) return QString::number(value);
    QString text =
        QString::number(value, 'f', decimals > 0 ? decimals : QLocale::FloatingPointShortest);
    if (decimals > 0) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    return text == u"-0"_s ? u"0"_s : text;
}

QString text(const QSqlQuery& q, int field) {
    if (q.isNull(field)) return {};
    const QVariant value = q.value(field);
    switch (value.metaType().id()) {
    case QMetaType::QString: {
        const QString s = value.toString();
        const Layout& layout = layoutOf(q, field);
        const int limit = layout.charLimits.value(field, noCut);
        if (limit >= 0) return s.left(limit);
        // A scaled number read with high precision arrives as the text of its double.
        if (limit == notText) {
            bool ok = false;
            const double d = s.toDouble(&ok);
            if (ok) return decimalText(d, layout.scales.value(field));
        }
        return s;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // QIBASE builds a NUMERIC's double as units × 10^-scale (7.6000000000000005), so the
        // column's own number of decimals decides, not the shortest form of the double.
        return decimalText(value.toDouble(), layoutOf(q, field).scales.value(field));
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return value.toTime().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODate);
    case QMetaType::Bool:
        return value.toBool() ? u"1"_s : u"0"_s;
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    default:
        if (isIntegerType(value.metaType())) return QString::number(value.toLongLong());
        return value.toString();
    }
}

QString text(const QSqlQuery& q, const QString& fieldName) {
    const QString upper = fieldName.toUpper();
    const int field = layoutOf(q, -1, upper).upperNames.indexOf(upper);
    if (field < 0) {
        throw AppError(u"O campo \"%1\" não existe no resultado da consulta."_s.arg(fieldName));
    }
    return text(q, field);
}

} // namespace Database
