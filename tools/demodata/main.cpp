// quarvel-demodata: creates or fills an embedded ERP database with deterministic demo data
// and, on request, the cloud table `tributos` of a MariaDB/MySQL server.
#include "AppError.h"
#include "Database.h"
#include "DemoData.h"
#include "FirebirdCreate.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

std::optional<qint64> number(const QCommandLineParser& parser, const QString& option) {
    bool ok = false;
    const qint64 value = parser.value(option).toLongLong(&ok);
    if (!ok || value < 0) return std::nullopt;
    return value;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"quarvel-demodata"_s);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Cria (ou completa) um banco Firebird do ERP com dados de demonstração "
        u"determinísticos: as mesmas opções geram sempre os mesmos dados."_s);
    parser.addHelpOption();
    const QString cloudPasswordDefault = qEnvironmentVariableIsSet("QUARVEL_CLOUD_PASSWORD")
                                             ? qEnvironmentVariable("QUARVEL_CLOUD_PASSWORD")
                                             : u"quarvel"_s;
    parser.addOptions({
        {{u"d"_s, u"database"_s},
         u"Arquivo do banco do ERP (criado quando não existe)."_s,
         u"arquivo"_s},
        {u"products"_s, u"Quantidade de produtos (padrão 500)."_s, u"N"_s, u"500"_s},
        {u"purchases"_s, u"Quantidade de notas de compra (padrão 40)."_s, u"M"_s, u"40"_s},
        {u"sales"_s, u"Quantidade de vendas NFC-e (padrão 200)."_s, u"S"_s, u"200"_s},
        {u"seed"_s, u"Semente dos números aleatórios (padrão 1)."_s, u"semente"_s, u"1"_s},
        {u"today"_s, u"Data de referência AAAA-MM-DD (padrão: hoje)."_s, u"data"_s},
        {u"schema"_s, u"Pasta dos scripts DDL do ERP."_s, u"pasta"_s,
         QStringLiteral(QUARVEL_DB_DIR "/erp")},
        {u"user"_s, u"Usuário do Firebird (padrão SYSDBA)."_s, u"usuario"_s, u"SYSDBA"_s},
        {u"password"_s, u"Senha do Firebird (padrão masterkey)."_s, u"senha"_s, u"masterkey"_s},
        {u"cloud"_s, u"Grava também linhas da revenda na tabela tributos da nuvem."_s},
        {u"cloud-host"_s, u"Servidor MySQL/MariaDB (padrão 127.0.0.1)."_s, u"host"_s,
         u"127.0.0.1"_s},
        {u"cloud-port"_s, u"Porta do servidor (padrão 3306)."_s, u"porta"_s, u"3306"_s},
        {u"cloud-database"_s, u"Banco da nuvem (padrão quarvel)."_s, u"banco"_s, u"quarvel"_s},
        {u"cloud-user"_s, u"Usuário da nuvem (padrão quarvel)."_s, u"usuario"_s, u"quarvel"_s},
        {u"cloud-password"_s, u"Senha da nuvem (padrão: $QUARVEL_CLOUD_PASSWORD ou quarvel)."_s,
         u"senha"_s, cloudPasswordDefault},
        {u"reseller-cnpj"_s, u"CNPJ da revenda nas linhas da nuvem (padrão 11444777000161)."_s,
         u"cnpj"_s, u"11444777000161"_s},
    });
    parser.process(app);

    const QString database = parser.value(u"database"_s);
    if (database.isEmpty()) {
        err << "Informe o arquivo do banco com --database.\n";
        return 2;
    }
    DemoData::Options options;
    const auto products = number(parser, u"products"_s);
    const auto purchases = number(parser, u"purchases"_s);
    const auto sales = number(parser, u"sales"_s);
    const auto seed = number(parser, u"seed"_s);
    const auto port = number(parser, u"cloud-port"_s);
    if (!products || !purchases || !sales || !seed || !port || *products > 10'000'000 ||
        *purchases > 10'000'000 || *sales > 10'000'000 || *port > 65535) {
        err << "Quantidades, semente e porta devem ser números inteiros não negativos.\n";
        return 2;
    }
    options.products = int(*products);
    options.purchases = int(*purchases);
    options.sales = int(*sales);
    options.seed = quint64(*seed);
    if (parser.isSet(u"today"_s)) {
        options.today = QDate::fromString(parser.value(u"today"_s), Qt::ISODate);
        if (!options.today.isValid()) {
            err << "Data inválida em --today (use AAAA-MM-DD): " << parser.value(u"today"_s)
                << "\n";
            return 2;
        }
    }

    try {
        QElapsedTimer timer;
        timer.start();
        const QString user = parser.value(u"user"_s);
        const QString password = parser.value(u"password"_s);
        // The cloud connection first: a wrong cloud setting must not leave the ERP half done.
        QSqlDatabase cloud;
        if (parser.isSet(u"cloud"_s)) {
            cloud = Database::openMySql(u"nuvem"_s, parser.value(u"cloud-host"_s), int(*port),
                                        parser.value(u"cloud-database"_s),
                                        parser.value(u"cloud-user"_s),
                                        parser.value(u"cloud-password"_s));
        }
        if (!QFileInfo::exists(database)) {
            createFirebirdDatabase(database, user, password, {parser.value(u"schema"_s)});
            out << "Banco criado: " << database << "\n";
        }
        const QSqlDatabase erp = Database::openFirebird(u"erp"_s, database, user, password);
        const DemoData::Summary summary = DemoData::fillErp(erp, options);
        out << "Produtos: " << summary.products << " (" << summary.identifiers
            << " identificadores)\n"
            << "Notas de compra: " << summary.purchases << " (" << summary.purchaseItems
            << " itens)\n"
            << "Vendas NFC-e: " << summary.sales << " (" << summary.saleItems << " itens)\n";
        if (cloud.isValid()) {
            const int rows =
                DemoData::fillCloud(erp, cloud, options, parser.value(u"reseller-cnpj"_s));
            out << "Linhas na nuvem: " << rows << "\n";
        }
        out << "Tempo: " << timer.elapsed() / 1000.0 << " s\n";
    } catch (const AppError& e) {
        err << e.message() << "\n";
        return 1;
    }
    return 0;
}
