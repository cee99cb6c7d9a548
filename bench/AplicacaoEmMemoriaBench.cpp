// The in-memory side of the tax-data apply over a large catalogue: indexing the cloud rows by
// barcode, finding each ERP product's row and comparing its IBS/CBS data.
#include "ConjuntoLinhas.h"
#include "IndiceCodBarra.h"
#include "TabelaTributos.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

QString codBarra(int i) {
    // EAN-13-like texts in an order unrelated to i, as a catalogue's barcodes are.
    return u"789%1"_s.arg((quint64(i) * 2654435761u) % 10000000000u, 10, 10, QChar(u'0'));
}

// `n` rows holding `nomes` and a barcode, every IBS/CBS value set.
ConjuntoLinhas gerarLinhas(int n, const QStringList& nomes, bool erp) {
    QList<ConjuntoLinhas::Coluna> colunas{{u"codbarra"_s, ConjuntoLinhas::Tipo::Texto}};
    for (const QString& nome : nomes)
        colunas.append({erp ? nome.toUpper() : nome, ConjuntoLinhas::Tipo::Texto});
    ConjuntoLinhas linhas(colunas, u',');
    for (int i = 0; i < n; ++i) {
        QStringList textos{codBarra(erp ? n - 1 - i : i)};
        for (const QString& nome : nomes)
            textos << (nome == u"ibs_cbs_sincronizado"_s ? u"1"_s : u"000001"_s);
        linhas.acrescentarLinha(textos);
    }
    return linhas;
}

void BM_IndiceCodBarra(benchmark::State& estado) {
    const ConjuntoLinhas nuvem = gerarLinhas(int(estado.range(0)), TabelaTributos::Nomes(), false);
    for (auto _ : estado) {
        IndiceCodBarra indice(nuvem, 0);
        benchmark::DoNotOptimize(indice.localizar(codBarra(0)));
    }
    estado.SetItemsProcessed(estado.iterations() * estado.range(0));
}
BENCHMARK(BM_IndiceCodBarra)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every ERP product of the catalogue against as many cloud rows, as the apply's loop does it
// before any database write.
void BM_LocalizarEComparar(benchmark::State& estado) {
    const int n = int(estado.range(0));
    const ConjuntoLinhas nuvem = gerarLinhas(n, TabelaTributos::Nomes(), false);
    const ConjuntoLinhas erp = gerarLinhas(n, TabelaTributos::Campos(), true);
    for (auto _ : estado) {
        const IndiceCodBarra indice(nuvem, 0);
        int diferentes = 0;
        for (int i = 0; i < n; ++i) {
            const int linha = indice.localizar(erp.texto(i, 0));
            if (linha >= 0)
                diferentes += ConfiguracaoIBSCBSDiferente(RefLinha(erp, i), RefLinha(nuvem, linha));
        }
        benchmark::DoNotOptimize(diferentes);
    }
    estado.SetItemsProcessed(estado.iterations() * n);
}
BENCHMARK(BM_LocalizarEComparar)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
