// Speed of the demo-data generator: a fresh ERP database filled with N products (the goal is
// 100,000 products well under a minute), and the database creation alone.
#include "Database.h"
#include "DemoData.h"
#include "FirebirdCreate.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

const QString schema = QStringLiteral(QUARVEL_DB_DIR "/erp");

void BM_CreateDatabase(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir dir;
        createFirebirdDatabase(dir.filePath(u"erp.fdb"_s), u"SYSDBA"_s, u"masterkey"_s, {schema});
    }
}
BENCHMARK(BM_CreateDatabase)->Unit(benchmark::kMillisecond);

void BM_FillProducts(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"erp.fdb"_s);
        createFirebirdDatabase(path, u"SYSDBA"_s, u"masterkey"_s, {schema});
        {
            const QSqlDatabase db =
                Database::openFirebird(u"bench"_s, path, u"SYSDBA"_s, u"masterkey"_s);
            DemoData::Options options;
            options.products = int(state.range(0));
            options.purchases = 100;
            options.sales = 1000;
            options.today = QDate(2025, 6, 30);
            state.ResumeTiming();
            DemoData::fillErp(db, options);
            state.PauseTiming();
        }
        Database::close(u"bench"_s);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillProducts)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kSecond)->Iterations(1);

// Reading every field of the products as text, as the upload does with its ERP rows.
void BM_ReadProductsAsText(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"erp.fdb"_s);
    createFirebirdDatabase(path, u"SYSDBA"_s, u"masterkey"_s, {schema});
    {
        const QSqlDatabase db =
            Database::openFirebird(u"leitura"_s, path, u"SYSDBA"_s, u"masterkey"_s);
        DemoData::Options options;
        options.products = int(state.range(0));
        options.purchases = 0;
        options.sales = 0;
        DemoData::fillErp(db, options);
        qint64 fields = 0;
        for (auto _ : state) {
            QSqlQuery q = Database::run(
                db, u"select est.*, c.cod_class_trib from v_estoque est left join tb_class_trib "
                    u"c on c.id_class_trib = est.id_class_trib_nfe"_s);
            const int columns = q.record().count();
            while (q.next()) {
                for (int i = 0; i < columns; ++i)
                    benchmark::DoNotOptimize(Database::text(q, i));
                fields += columns;
            }
        }
        state.SetItemsProcessed(fields);
    }
    Database::close(u"leitura"_s);
}
BENCHMARK(BM_ReadProductsAsText)->Arg(10'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
