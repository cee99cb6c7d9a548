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
#include <iterator>
#include <optional>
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

constexpr int noCut = -1;
constexpr int notText = -2;
// Firebird's type code of fixed-width text (SQL_TEXT); the low bit marks a nullable column.
constexpr int firebirdChar = 452;
// Distinct numbers whose texts are kept per column: a catalogue repeats few rates.
constexpr int numerosGuardados = 256;

void acrescentarInteiro(QString& destino, qlonglong valor) {
    char16_t digitos[24];
    char16_t* fim = std::end(digitos);
    char16_t* p = fim;
    // From the magnitude as unsigned, so the lowest value does not overflow.
    unsigned long long resto = valor < 0 ? 0ULL - static_cast<unsigned long long>(valor)
                                         : static_cast<unsigned long long>(valor);
    do {
        *--p = char16_t(u'0' + resto % 10);
        resto /= 10;
    } while (resto != 0);
    if (valor < 0) *--p = u'-';
    destino.append(QStringView(p, fim));
}

} // namespace

struct LeituraCampos::Dados {
    struct Coluna {
        QString nome;
        QString nomeMaiusculo;
        QMetaType tipo;
        // The characters a text column holds (cut there), noCut for a text column to leave
        // as it is, notText for a column of another type.
        int limite = noCut;
        bool fixo = false; // a CHAR: its pad blanks go
        int casas = 0;     // the decimals of a scaled number (NUMERIC/DECIMAL), else 0
    };
    QList<Coluna> colunas;
    mutable QList<QHash<double, QString>> numeros; // per column

    const QString& numero(int campo, double valor) const {
        QHash<double, QString>& guardados = numeros[campo];
        const Coluna& coluna = std::as_const(colunas)[campo];
        const auto it = guardados.constFind(valor);
        if (it != guardados.cend()) return it.value();
        if (guardados.size() >= numerosGuardados) guardados.clear();
        return guardados.insert(valor, decimalText(valor, coluna.casas)).value();
    }
};

LeituraCampos::LeituraCampos(const QSqlQuery& q) : m_dados(std::make_unique<Dados>()) {
    // QSqlQuery::record() is costly (QIBASE asks the catalogue once per scaled numeric
    // column), which is why this is worked out once per statement run.
    const QSqlRecord record = q.record();
    const bool firebird = q.driver() && q.driver()->dbmsType() == QSqlDriver::Interbase;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        Dados::Coluna coluna;
        coluna.nome = field.name();
        coluna.nomeMaiusculo = coluna.nome.toUpper();
        coluna.tipo = field.metaType();
        const bool texto = coluna.tipo.id() == QMetaType::QString;
        coluna.casas = texto ? 0 : field.precision();
        if (!texto) {
            coluna.limite = notText;
        } else if (firebird) {
            // QIBASE talks UTF-8: a CHAR(n) arrives as 4n characters, blanks filling the rest.
            coluna.limite = field.length() > 0 ? field.length() / 4 : noCut;
            coluna.fixo = (field.typeID() & ~1) == firebirdChar;
        }
        m_dados->colunas.append(coluna);
    }
    m_dados->numeros.resize(m_dados->colunas.size());
}

LeituraCampos::LeituraCampos(const LeituraCampos& outra)
    : m_dados(std::make_unique<Dados>(*outra.m_dados)) {}

LeituraCampos& LeituraCampos::operator=(const LeituraCampos& outra) {
    *m_dados = *outra.m_dados;
    return *this;
}

LeituraCampos::~LeituraCampos() = default;

int LeituraCampos::quantidade() const {
    return int(m_dados->colunas.size());
}

const QString& LeituraCampos::nome(int campo) const {
    return m_dados->colunas[campo].nome;
}

QMetaType LeituraCampos::tipo(int campo) const {
    return m_dados->colunas[campo].tipo;
}

int LeituraCampos::indice(const QString& nome) const {
    const QString maiusculo = nome.toUpper();
    for (int i = 0; i < m_dados->colunas.size(); ++i)
        if (m_dados->colunas[i].nomeMaiusculo == maiusculo) return i;
    return -1;
}

bool LeituraCampos::acrescentar(const QSqlQuery& q, int campo, QString& destino) const {
    // Both drivers give SQL NULL as a null QVariant of the column's type.
    const QVariant value = q.value(campo);
    if (value.isNull()) return false;
    const Dados& dados = *m_dados;
    const Dados::Coluna& coluna = dados.colunas[campo];
    switch (value.metaType().id()) {
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(value.constData());
        if (coluna.limite == notText) {
            // A scaled number read with high precision arrives as the text of its double.
            bool ok = false;
            const double d = s.toDouble(&ok);
            destino.append(ok ? dados.numero(campo, d) : s);
        } else if (coluna.limite == noCut) {
            destino.append(s);
        } else {
            QStringView parte = QStringView(s).left(coluna.limite);
            while (coluna.fixo && parte.endsWith(u' '))
                parte.chop(1);
            destino.append(parte);
        }
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // QIBASE builds a NUMERIC's double as units × 10^-scale (7.6000000000000005), so the
        // column's own number of decimals decides, not the shortest form of the double.
        destino.append(dados.numero(campo, value.toDouble()));
        break;
    case QMetaType::QByteArray:
        destino.append(QString::fromUtf8(value.toByteArray()));
        break;
    case QMetaType::QDate:
        destino.append(value.toDate().toString(Qt::ISODate));
        break;
    case QMetaType::QTime:
        destino.append(value.toTime().toString(Qt::ISODate));
        break;
    case QMetaType::QDateTime:
        destino.append(value.toDateTime().toString(Qt::ISODate));
        break;
    case QMetaType::Bool:
        destino.append(value.toBool() ? u'1' : u'0');
        break;
    case QMetaType::ULongLong:
        destino.append(QString::number(value.toULongLong()));
        break;
    // The ids of every row: written straight in, without a text of their own.
    case QMetaType::Int:
        acrescentarInteiro(destino, *static_cast<const int*>(value.constData()));
        break;
    case QMetaType::LongLong:
        acrescentarInteiro(destino, *static_cast<const qlonglong*>(value.constData()));
        break;
    default:
        destino.append(isIntegerType(value.metaType()) ? QString::number(value.toLongLong())
                                                       : value.toString());
        break;
    }
    return true;
}

QString LeituraCampos::texto(const QSqlQuery& q, int campo) const {
    QString texto;
    // An empty text that is not NULL must not read as a null QString.
    if (acrescentar(q, campo, texto) && texto.isNull()) texto = QString::fromLatin1("");
    return texto;
}

namespace {

// The readings of the last few results that text() read, per thread, keyed by result and
// statement text, so that text(q, field) does not read the columns again on every call.
struct LeituraGuardada {
    const QSqlResult* result = nullptr;
    QString statement;
    std::optional<LeituraCampos> leitura;
};

constexpr int layoutSlots = 8;
thread_local LeituraGuardada layouts[layoutSlots];
thread_local int nextSlot = 0;

// The reading of q's current statement; `needField`/`needName` force a fresh read when the
// kept one does not have them (a table that gained columns since).
const LeituraCampos& layoutOf(const QSqlQuery& q, int needField, const QString& needName = {}) {
    const QSqlResult* result = q.result();
    const QString statement = q.lastQuery();
    for (LeituraGuardada& layout : layouts) {
        // lastQuery() hands out the text the result keeps, so the same buffer means the
        // same statement without comparing long texts on every field read.
        if (layout.result != result || !layout.leitura) continue;
        if (layout.statement.constData() != statement.constData() &&
            layout.statement != statement) {
            continue;
        }
        const bool hasField = needField < layout.leitura->quantidade();
        const bool hasName = needName.isEmpty() || layout.leitura->indice(needName) >= 0;
        if (!hasField || !hasName) layout.leitura.emplace(q);
        return *layout.leitura;
    }
    LeituraGuardada& slot = layouts[nextSlot];
    nextSlot = (nextSlot + 1) % layoutSlots;
    slot.result = result;
    slot.statement = statement;
    slot.leitura.emplace(q);
    return *slot.leitura;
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
    return layoutOf(q, field).texto(q, field);
}

QString text(const QSqlQuery& q, const QString& fieldName) {
    const LeituraCampos& leitura = layoutOf(q, -1, fieldName);
    const int field = leitura.indice(fieldName);
    if (field < 0) {
        throw AppError(u"O campo \"%1\" não existe no resultado da consulta."_s.arg(fieldName));
    }
    return text(q, field);
}

} // namespace Database
