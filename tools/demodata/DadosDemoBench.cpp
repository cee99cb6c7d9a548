// Speed of the demo-data generator: a fresh ERP database filled with N products (the goal is
// 100,000 products well under a minute), and the database creation alone.
#include "BancoDados.h"
#include "CriacaoFirebird.h"
#include "DadosDemo.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

const QString esquema = QStringLiteral(QUARVEL_DB_DIR "/erp");

void BM_CriarBanco(benchmark::State& estado) {
    for (auto _ : estado) {
        QTemporaryDir pasta;
        criarBancoFirebird(pasta.filePath(u"erp.fdb"_s), u"SYSDBA"_s, u"masterkey"_s, {esquema});
    }
}
BENCHMARK(BM_CriarBanco)->Unit(benchmark::kMillisecond);

void BM_PreencherProdutos(benchmark::State& estado) {
    for (auto _ : estado) {
        estado.PauseTiming();
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(u"erp.fdb"_s);
        criarBancoFirebird(caminho, u"SYSDBA"_s, u"masterkey"_s, {esquema});
        {
            const QSqlDatabase banco =
                BancoDados::abrirFirebird(u"bench"_s, caminho, u"SYSDBA"_s, u"masterkey"_s);
            DadosDemo::Opcoes opcoes;
            opcoes.produtos = int(estado.range(0));
            opcoes.compras = 100;
            opcoes.vendas = 1000;
            opcoes.hoje = QDate(2025, 6, 30);
            estado.ResumeTiming();
            DadosDemo::preencherErp(banco, opcoes);
            estado.PauseTiming();
        }
        BancoDados::fechar(u"bench"_s);
        estado.ResumeTiming();
    }
    estado.SetItemsProcessed(estado.iterations() * estado.range(0));
}
BENCHMARK(BM_PreencherProdutos)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kSecond)->Iterations(1);

// Reading every field of the products as text, as the upload does with its ERP rows.
void BM_LerProdutosComoTexto(benchmark::State& estado) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(u"erp.fdb"_s);
    criarBancoFirebird(caminho, u"SYSDBA"_s, u"masterkey"_s, {esquema});
    {
        const QSqlDatabase banco =
            BancoDados::abrirFirebird(u"leitura"_s, caminho, u"SYSDBA"_s, u"masterkey"_s);
        DadosDemo::Opcoes opcoes;
        opcoes.produtos = int(estado.range(0));
        opcoes.compras = 0;
        opcoes.vendas = 0;
        DadosDemo::preencherErp(banco, opcoes);
        qint64 campos = 0;
        for (auto _ : estado) {
            QSqlQuery q = BancoDados::executar(
                banco, u"select est.*, c.cod_class_trib from v_estoque est left join tb_class_trib "
                       u"c on c.id_class_trib = est.id_class_trib_nfe"_s);
            const int colunas = q.record().count();
            while (q.next()) {
                for (int i = 0; i < colunas; ++i)
                    benchmark::DoNotOptimize(BancoDados::texto(q, i));
                campos += colunas;
            }
        }
        estado.SetItemsProcessed(campos);
    }
    BancoDados::fechar(u"leitura"_s);
}
BENCHMARK(BM_LerProdutosComoTexto)->Arg(10'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicativo(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
