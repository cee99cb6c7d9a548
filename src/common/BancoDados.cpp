#include "BancoDados.h"

#include "ErroAplicacao.h"
#include "ErroConexao.h"
#include "SessaoMySql.h"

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

namespace BancoDados {
namespace {

// Opens `banco` and, for MySQL, sets its session up (open() makes a new client handle, which
// knows nothing of an earlier set-up). Returns the error, with `banco` left closed; empty once
// it is open.
QString abrirSessao(QSqlDatabase& banco) {
    if (!banco.open()) return banco.lastError().text();
    if (banco.driverName() != u"QMYSQL"_s) return {};
    try {
        prepararSessaoMySql(banco);
        return {};
    } catch (const ErroAplicacao& e) {
        banco.close();
        return e.mensagem();
    }
}

QSqlDatabase abrirConexao(const QString& driver, const QString& nomeConexao,
                          const std::function<void(QSqlDatabase&)>& configurar,
                          const QString& prefixoFalha) {
    QString erro;
    {
        QSqlDatabase banco = QSqlDatabase::addDatabase(driver, nomeConexao);
        if (!banco.isValid()) {
            erro = u"o driver %1 do Qt não está instalado"_s.arg(driver);
        } else {
            configurar(banco);
            erro = abrirSessao(banco);
            if (erro.isEmpty()) return banco;
        }
    }
    QSqlDatabase::removeDatabase(nomeConexao);
    // Joined, not substituted: a path or host holding "%1" must not swallow the error text.
    throw ErroAplicacao(prefixoFalha + erro);
}

constexpr int semCorte = -1;
constexpr int naoTexto = -2;
// Firebird's type code of fixed-width text (SQL_TEXT); the low bit marks a nullable column.
constexpr int charFirebird = 452;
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
        int limite = semCorte;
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
        return guardados.insert(valor, textoDecimal(valor, coluna.casas)).value();
    }
};

LeituraCampos::LeituraCampos(const QSqlQuery& q) : m_dados(std::make_unique<Dados>()) {
    // QSqlQuery::record() is costly (QIBASE asks the catalogue once per scaled numeric
    // column), which is why this is worked out once per statement run.
    const QSqlRecord registro = q.record();
    const bool firebird = q.driver() && q.driver()->dbmsType() == QSqlDriver::Interbase;
    for (int i = 0; i < registro.count(); ++i) {
        const QSqlField campo = registro.field(i);
        Dados::Coluna coluna;
        coluna.nome = campo.name();
        coluna.nomeMaiusculo = coluna.nome.toUpper();
        coluna.tipo = campo.metaType();
        const bool texto = coluna.tipo.id() == QMetaType::QString;
        coluna.casas = texto ? 0 : campo.precision();
        if (!texto) {
            coluna.limite = naoTexto;
        } else if (firebird) {
            // QIBASE talks UTF-8: a CHAR(n) arrives as 4n characters, blanks filling the rest.
            coluna.limite = campo.length() > 0 ? campo.length() / 4 : semCorte;
            coluna.fixo = (campo.typeID() & ~1) == charFirebird;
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

bool LeituraCampos::larguraFixa(int campo) const {
    return m_dados->colunas[campo].fixo;
}

int LeituraCampos::indice(const QString& nome) const {
    const QString maiusculo = nome.toUpper();
    for (int i = 0; i < m_dados->colunas.size(); ++i)
        if (m_dados->colunas[i].nomeMaiusculo == maiusculo) return i;
    return -1;
}

bool LeituraCampos::acrescentar(const QSqlQuery& q, int campo, QString& destino) const {
    // Both drivers give SQL NULL as a null QVariant of the column's type.
    const QVariant valor = q.value(campo);
    if (valor.isNull()) return false;
    const Dados& dados = *m_dados;
    const Dados::Coluna& coluna = dados.colunas[campo];
    switch (valor.metaType().id()) {
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(valor.constData());
        if (coluna.limite == naoTexto) {
            // A scaled number read with high precision arrives as the text of its double.
            bool ok = false;
            const double d = s.toDouble(&ok);
            destino.append(ok ? dados.numero(campo, d) : s);
        } else if (coluna.limite == semCorte) {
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
        destino.append(dados.numero(campo, valor.toDouble()));
        break;
    case QMetaType::QByteArray:
        destino.append(QString::fromUtf8(valor.toByteArray()));
        break;
    case QMetaType::QDate:
        destino.append(valor.toDate().toString(Qt::ISODate));
        break;
    case QMetaType::QTime:
        destino.append(valor.toTime().toString(Qt::ISODate));
        break;
    case QMetaType::QDateTime:
        destino.append(valor.toDateTime().toString(Qt::ISODate));
        break;
    case QMetaType::Bool:
        destino.append(valor.toBool() ? u'1' : u'0');
        break;
    case QMetaType::ULongLong:
        destino.append(QString::number(valor.toULongLong()));
        break;
    // The ids of every row: written straight in, without a text of their own.
    case QMetaType::Int:
        acrescentarInteiro(destino, *static_cast<const int*>(valor.constData()));
        break;
    case QMetaType::LongLong:
        acrescentarInteiro(destino, *static_cast<const qlonglong*>(valor.constData()));
        break;
    default:
        destino.append(ehTipoInteiro(valor.metaType()) ? QString::number(valor.toLongLong())
                                                       : valor.toString());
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

// The readings of the last few results that texto() read, per thread, keyed by result and
// statement text, so that texto(q, campo) does not read the columns again on every call.
struct LeituraGuardada {
    const QSqlResult* resultado = nullptr;
    QString instrucao;
    std::optional<LeituraCampos> leitura;
};

constexpr int vagasLeitura = 8;
thread_local LeituraGuardada leiturasGuardadas[vagasLeitura];
thread_local int proximaVaga = 0;

// The reading of q's current statement; `campoPedido`/`nomePedido` force a fresh read when the
// kept one does not have them (a table that gained columns since).
const LeituraCampos& leituraDe(const QSqlQuery& q, int campoPedido,
                               const QString& nomePedido = {}) {
    const QSqlResult* resultado = q.result();
    const QString instrucao = q.lastQuery();
    for (LeituraGuardada& guardada : leiturasGuardadas) {
        // lastQuery() hands out the text the result keeps, so the same buffer means the
        // same statement without comparing long texts on every field read.
        if (guardada.resultado != resultado || !guardada.leitura) continue;
        if (guardada.instrucao.constData() != instrucao.constData() &&
            guardada.instrucao != instrucao) {
            continue;
        }
        const bool temCampo = campoPedido < guardada.leitura->quantidade();
        const bool temNome = nomePedido.isEmpty() || guardada.leitura->indice(nomePedido) >= 0;
        if (!temCampo || !temNome) guardada.leitura.emplace(q);
        return *guardada.leitura;
    }
    LeituraGuardada& vaga = leiturasGuardadas[proximaVaga];
    proximaVaga = (proximaVaga + 1) % vagasLeitura;
    vaga.resultado = resultado;
    vaga.instrucao = instrucao;
    vaga.leitura.emplace(q);
    return *vaga.leitura;
}

} // namespace

QSqlDatabase abrirFirebird(const QString& nomeConexao, const QString& nomeBanco,
                           const QString& usuario, const QString& senha) {
    return abrirConexao(
        u"QIBASE"_s, nomeConexao,
        [&](QSqlDatabase& banco) {
            banco.setDatabaseName(nomeBanco);
            banco.setUserName(usuario);
            banco.setPassword(senha);
            banco.setConnectOptions(u"ISC_DPB_LC_CTYPE=UTF8"_s);
        },
        u"Não foi possível conectar ao banco de dados \"%1\": "_s.arg(nomeBanco));
}

QSqlDatabase abrirMySql(const QString& nomeConexao, const QString& servidor, int porta,
                        const QString& nomeBanco, const QString& usuario, const QString& senha,
                        int limiteEspera) {
    return abrirConexao(
        u"QMYSQL"_s, nomeConexao,
        [&](QSqlDatabase& banco) {
            banco.setHostName(servidor);
            banco.setPort(porta);
            banco.setDatabaseName(nomeBanco);
            banco.setUserName(usuario);
            banco.setPassword(senha);
            // Without read and write limits a stalled server blocks a statement for ever.
            banco.setConnectOptions(
                u"MYSQL_OPT_RECONNECT=1;MYSQL_OPT_CONNECT_TIMEOUT=10;"
                u"MYSQL_OPT_READ_TIMEOUT=%1;MYSQL_OPT_WRITE_TIMEOUT=%1"_s.arg(limiteEspera));
        },
        u"Não foi possível conectar ao servidor MySQL %1:%2 (banco \"%3\"): "_s.arg(
            servidor, QString::number(porta), nomeBanco));
}

void fechar(const QString& nomeConexao) {
    {
        QSqlDatabase banco = QSqlDatabase::database(nomeConexao, false);
        if (banco.isValid()) banco.close();
    }
    QSqlDatabase::removeDatabase(nomeConexao);
}

void reabrir(QSqlDatabase& banco) {
    if (banco.isOpen()) return;
    const QString erro = abrirSessao(banco);
    if (erro.isEmpty()) return;
    const bool mySql = banco.driverName() == u"QMYSQL"_s;
    throw ErroConexao(u"Não foi possível conectar ao servidor%1: %2"_s.arg(
        mySql ? u" MySQL"_s : QString(), erro));
}

void emTransacao(const QSqlDatabase& conexao, const std::function<void()>& corpo) {
    QSqlDatabase banco = conexao;
    if (!banco.transaction()) {
        throw ErroAplicacao(u"Não foi possível iniciar a transação: "_s + banco.lastError().text());
    }
    try {
        corpo();
    } catch (...) {
        banco.rollback();
        throw;
    }
    if (!banco.commit()) {
        const QString erro = banco.lastError().text();
        banco.rollback();
        throw ErroAplicacao(u"Não foi possível gravar a transação: "_s + erro);
    }
}

Instrucao::Instrucao(const QSqlDatabase& banco, const QString& sql, bool somenteParaFrente)
    : m_consulta(banco), m_sql(sql) {
    m_consulta.setForwardOnly(somenteParaFrente);
    // Preparing is a round trip to a MySQL server: a link lost since the last statement shows
    // here first, and is told apart from a refused statement as at running.
    if (!m_consulta.prepare(sql)) {
        LancarErroInstrucao(m_consulta, u"Erro ao preparar a instrução SQL: %1\n%2"_s.arg(
                                            m_consulta.lastError().text(), sql));
    }
}

QSqlQuery& Instrucao::executar(const QVariantList& valores) {
    for (qsizetype i = 0; i < valores.size(); ++i)
        m_consulta.bindValue(int(i), valores[i]);
    return executarPreparada();
}

QSqlQuery& Instrucao::executar(const QVariantMap& parametros) {
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it) {
        m_consulta.bindValue(it.key().startsWith(u':') ? it.key() : u':' + it.key(), it.value());
    }
    return executarPreparada();
}

QSqlQuery& Instrucao::executarPreparada() {
    if (!m_consulta.exec()) {
        LancarErroInstrucao(m_consulta, u"Erro ao executar a instrução SQL: %1\n%2"_s.arg(
                                            m_consulta.lastError().text(), m_sql));
    }
    return m_consulta;
}

QSqlQuery executar(const QSqlDatabase& banco, const QString& sql, const QVariantMap& parametros) {
    Instrucao instrucao(banco, sql);
    return std::move(instrucao.executar(parametros));
}

bool ehTipoInteiro(QMetaType tipo) {
    switch (tipo.id()) {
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

QString textoDecimal(double valor, int casas) {
    if (!std::isfinite(valor)) return QString::number(valor);
    QString texto = QString::number(valor, 'f', casas > 0 ? casas : QLocale::FloatingPointShortest);
    if (casas > 0) {
        while (texto.endsWith(u'0'))
            texto.chop(1);
        if (texto.endsWith(u'.')) texto.chop(1);
    }
    return texto == u"-0"_s ? u"0"_s : texto;
}

QString texto(const QSqlQuery& q, int campo) {
    if (q.isNull(campo)) return {};
    return leituraDe(q, campo).texto(q, campo);
}

QString texto(const QSqlQuery& q, const QString& nomeCampo) {
    const LeituraCampos& leitura = leituraDe(q, -1, nomeCampo);
    const int campo = leitura.indice(nomeCampo);
    if (campo < 0) {
        throw ErroAplicacao(
            u"O campo \"%1\" não existe no resultado da consulta."_s.arg(nomeCampo));
    }
    return texto(q, campo);
}

} // namespace BancoDados
