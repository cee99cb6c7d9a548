// Formats one million register 54 lines, the most numerous line of a shop's file; the figure
// to watch is "linhas/s" (goal: at least two million a second in a Release build).
#include "SintegraFmt.h"
#include "Windows1252.h"

#include <QList>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

struct Item {
    QString cnpj, serie, numero, cfop, cst, csosn, numItem, codigo;
    double qtd, valor, descDesp, base, baseSt, ipi, aliquota;
};

// Invoice items as the database gives them: mostly two-decimal amounts, some with more
// decimals (prices times quantities), accented text in the codes now and then.
QList<Item> itens() {
    QList<Item> lista;
    for (int i = 0; i < 1024; ++i) {
        const double qtd = (i % 7 == 0) ? 1.0 + i * 0.125 : double(1 + i % 12);
        const double unidade = 3.99 + (i % 50) * 1.37;
        lista.append({u"12.345.678/0001-95"_s, u"1"_s, QString::number(100000 + i),
                      i % 2 ? u"5.102"_s : u"5405"_s, u"00"_s, i % 3 ? u""_s : u"102"_s,
                      QString::number(1 + i % 40),
                      i % 5 ? QString::number(7891000000000LL + i) : u"AÇÚCAR-%1"_s.arg(i), qtd,
                      qtd * unidade, i % 4 ? 0.0 : 1.5, qtd * unidade, 0.0, i % 9 ? 0.0 : qtd * 0.3,
                      18.0});
    }
    return lista;
}

QString linha54(const Item& it) {
    return FmtReg54(it.cnpj, u"55", it.serie, it.numero, it.cfop, it.cst, it.csosn, it.numItem,
                    it.codigo, it.qtd, it.valor, it.descDesp, it.base, it.baseSt, it.ipi,
                    it.aliquota);
}

void Reg54(benchmark::State& estado) {
    const QList<Item> lista = itens();
    qsizetype i = 0;
    for (auto _ : estado) {
        QString linha = linha54(lista[i++ & 1023]);
        benchmark::DoNotOptimize(linha);
    }
    estado.counters["linhas/s"] =
        benchmark::Counter(double(estado.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(Reg54)->Iterations(1'000'000);

// The same lines as the bytes the generator writes to the file.
void Reg54Bytes(benchmark::State& estado) {
    const QList<Item> lista = itens();
    qsizetype i = 0;
    for (auto _ : estado) {
        QByteArray bytes = Windows1252::codificar(linha54(lista[i++ & 1023]));
        benchmark::DoNotOptimize(bytes);
    }
    estado.counters["linhas/s"] =
        benchmark::Counter(double(estado.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(Reg54Bytes)->Iterations(1'000'000);

} // namespace

BENCHMARK_MAIN();
