// The tax-data apply over a large catalogue, on real databases: an embedded ERP database of
// 100,000 demo products and, on a MariaDB server, one cloud row of the reseller per barcode
// holding the ERP's own values.
//
//   P1   manual apply with nothing to write (its time), beside merely fetching its two result
//        sets to the end (ler_ms, and razao the apply's time over it) and fetching them with
//        every value taken once (ler_valores_ms, razao_valores); the apply's peak RSS (pico_mb)
//   P1b  manual apply with every product differing (products a second), beside the same
//        writes with each statement committing on its own
//   P3   robot tick with 50 products in recent purchases: its time and the bytes the cloud
//        server sent (counter bytes_nuvem), beside a tick that reads the reseller's whole
//        table, and the robot's ERP statement alone
//
// The cloud server is the one the tests use when QUARVEL_TEST_MYSQL_* name it; otherwise the
// benchmark starts a private one with scripts/mariadb.sh in a temporary folder.
// QUARVEL_BENCH_PRODUTOS changes the number of products (100000).
#include "AtualizacaoEstoque.h"
#include "BancoDados.h"
#include "BancosTeste.h"
#include "ConexoesTarefa.h"
#include "ConjuntoLinhas.h"
#include "DadosDemo.h"
#include "IndiceCodBarra.h"
#include "SaidaTributos.h"
#include "ServidorMariaDb.h"
#include "Sincronizar.h"
#include "SqlTributos.h"
#include "TabelaTributos.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString cnpj = u"11444777000161"_s;
constexpr int produtosRobo = 50;

// Counts the products written and lets every other call go.
class SaidaDescartada : public SaidaTributos {
public:
    void limparMemo(Memo) override {}
    void linhaMemo(Memo, const QString& linha) override {
        m_sincronizados += linha.startsWith(u"Sincronizado produto: "_s);
    }
    void lbqt(const QString&) override {}
    void lbstatus(const QString&) override {}
    void tributosBaixados(const TributosNuvem&) override {}

    int sincronizados() const { return m_sincronizados; }

private:
    int m_sincronizados = 0;
};

// The peak resident memory from now on (Linux: writing 5 to clear_refs resets VmHWM).
void zerarPicoMemoria() {
    malloc_trim(0);
    QFile f(u"/proc/self/clear_refs"_s);
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

double picoMemoriaMb() {
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& linha : f.readAll().split('\n')) {
        if (linha.startsWith("VmHWM:"))
            return linha.mid(6).trimmed().split(' ')[0].toDouble() / 1024;
    }
    return 0;
}

struct Cenario {
    std::optional<ApoioTeste::ServidorMariaDbPrivado> servidor; // first in, last out
    std::unique_ptr<ApoioTeste::BancoNuvem> nuvem;
    ApoioTeste::BancoErp erp;
    DadosTarefa dados;
    int linhasErp = 0;
    int linhasNuvem = 0;
    int rodada = 0; // flips the cloud values for P1b

    qint64 bytesEnviadosPelaNuvem() {
        QSqlQuery q =
            BancoDados::executar(nuvem->banco(), u"show global status like 'Bytes_sent'"_s);
        return q.next() ? q.value(1).toLongLong() : 0;
    }
};

// One cloud row per barcode with the ERP's values, flagged as carrying IBS/CBS data.
void preencherNuvem(Cenario& c) {
    const ConjuntoLinhas erp =
        ConjuntoLinhas::consultar(c.erp.banco(), SqlTributos::produtosAplicacao(false), {}, u',');
    c.linhasErp = erp.quantidadeLinhas();
    QStringList colunas{u"cnpjrevenda"_s, u"simples"_s, u"descricao"_s, u"codbarra"_s};
    for (const ColunasAplicacao::ParClassico& par : ColunasAplicacao::classicos())
        colunas << par.nuvem;
    colunas << TabelaTributos::Nomes();
    const QString linha = u"("_s + QStringList(colunas.size(), u"?"_s).join(u", "_s) + u')';
    constexpr int porInstrucao = 500;
    QSet<QString> vistos;
    QVariantList valores;
    int nasInstrucao = 0;
    const auto enviar = [&] {
        if (nasInstrucao == 0) return;
        BancoDados::Instrucao(c.nuvem->banco(), u"insert into tributos (%1) values %2"_s.arg(
                                                    colunas.join(u", "_s),
                                                    QStringList(nasInstrucao, linha).join(u", "_s)))
            .executar(valores);
        valores.clear();
        nasInstrucao = 0;
    };
    const int colBarra = erp.exigirColuna(u"cod_barra"_s);
    for (int i = 0; i < erp.quantidadeLinhas(); ++i) {
        const QString& barra = erp.texto(i, colBarra);
        if (barra == u"-1"_s || vistos.contains(barra)) continue;
        vistos.insert(barra);
        const RefLinha r(erp, i);
        valores << cnpj << c.dados.simples << r.texto(u"descricao"_s) << barra;
        for (const ColunasAplicacao::ParClassico& par : ColunasAplicacao::classicos())
            valores << r.texto(par.erp);
        valores << 1;
        for (const QString& campo : TabelaTributos::Campos())
            valores << r.valor(campo);
        if (++nasInstrucao == porInstrucao) enviar();
    }
    enviar();
    c.linhasNuvem = int(vistos.size());
}

// Old purchases of many products and one invoice of today with `produtosRobo` items flagged
// for consultation: the products a robot tick applies.
void preencherCompras(Cenario& c) {
    BancoDados::emTransacao(c.erp.banco(), [&] {
        BancoDados::Instrucao nota(c.erp.banco(),
                                   u"insert into tb_nfcompra (id_nfcompra, nf_numero, "
                                   u"dt_entrada) values (?, ?, ?)"_s);
        BancoDados::Instrucao item(c.erp.banco(),
                                   u"insert into tb_nfc_item (id_nfcitem, id_nfcompra, "
                                   u"id_identificador, consultar_imendes) values "
                                   u"(?, ?, ?, ?)"_s);
        QSqlQuery ids = BancoDados::executar(
            c.erp.banco(), u"select id_identificador from tb_est_identificador order by 1"_s);
        QList<int> identificadores;
        while (ids.next())
            identificadores << ids.value(0).toInt();
        const QDate hoje = QDate::currentDate();
        nota.executar({1, 1, hoje.addDays(-40)});
        nota.executar({2, 2, hoje});
        int idItem = 0;
        for (int i = 0; i < identificadores.size(); i += 20)
            item.executar({++idItem, 1, identificadores[i], u"S"_s});
        const int passo = int(identificadores.size()) / produtosRobo;
        for (int i = 0; i < produtosRobo; ++i)
            item.executar({++idItem, 2, identificadores[i * passo + 7], u"S"_s});
    });
}

std::unique_ptr<Cenario> montarCenario() {
    auto c = std::make_unique<Cenario>();
    if (!ApoioTeste::BancoNuvem::configurado()) c->servidor.emplace();
    c->nuvem = std::make_unique<ApoioTeste::BancoNuvem>();
    DadosDemo::Opcoes opcoes;
    opcoes.produtos = qEnvironmentVariableIntValue("QUARVEL_BENCH_PRODUTOS");
    if (opcoes.produtos <= 0) opcoes.produtos = 100000;
    opcoes.compras = 0;
    opcoes.vendas = 0;
    DadosDemo::preencherErp(c->erp.banco(), opcoes);
    preencherCompras(*c);
    QSqlQuery simples =
        BancoDados::executar(c->erp.banco(), u"select first 1 simples from tb_emitente"_s);
    simples.next();
    c->dados.erp = {c->erp.caminho(), ApoioTeste::BancoErp::usuario(),
                    ApoioTeste::BancoErp::senha()};
    c->dados.nuvem = {ApoioTeste::BancoNuvem::servidor(), ApoioTeste::BancoNuvem::porta(),
                      c->nuvem->nome(), ApoioTeste::BancoNuvem::usuario(),
                      ApoioTeste::BancoNuvem::senha()};
    c->dados.cnpjRevenda = cnpj;
    c->dados.simples = BancoDados::texto(simples, 0);
    simples.finish();
    bool verificado = false;
    GarantirSchemaIBSCBSNuvem(c->nuvem->banco(), verificado);
    preencherNuvem(*c);
    return c;
}

// Built on first use, gone when the benchmarks end.
std::unique_ptr<Cenario> montado;

Cenario& cenario(benchmark::State& estado) {
    if (!montado) montado = montarCenario();
    estado.counters["linhas_erp"] = montado->linhasErp;
    estado.counters["linhas_nuvem"] = montado->linhasNuvem;
    return *montado;
}

// Runs one apply; returns the number of products it wrote.
int sincronizar(Cenario& c, int tp, LeituraNuvem leitura = LeituraNuvem::Automatica) {
    SaidaDescartada saida;
    bool verificado = true;
    Sincronizar(tp, c.dados, verificado, saida, {}, leitura);
    return saida.sincronizados();
}

// Fetches the apply's two result sets to the end as the apply fetches them (its statements
// prepared, the values bound, forward only). With `valores` every value of every row is also
// taken once: the MySQL driver decodes a value only then, while the Firebird one decodes each
// row as it fetches it.
void lerResultados(Cenario& c, bool valores) {
    ConexoesTarefa conexoes(c.dados);
    const QVariantMap revenda{{u"cnpj"_s, cnpj}, {u"tipo"_s, c.dados.simples}};
    for (const auto& [banco, sql, parametros] :
         {std::tuple{conexoes.nuvem(), SqlTributos::tributosDaRevenda(), revenda},
          std::tuple{conexoes.erp(), SqlTributos::produtosAplicacao(false), QVariantMap()}}) {
        QSqlQuery q(banco);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
            q.bindValue(u':' + it.key(), it.value());
        q.exec();
        const int campos = q.record().count();
        while (q.next()) {
            for (int i = 0; valores && i < campos; ++i)
                benchmark::DoNotOptimize(q.value(i));
        }
    }
}

double mediana(std::vector<double> valores) {
    std::sort(valores.begin(), valores.end());
    return valores[valores.size() / 2];
}

// Each iteration times the apply and, right before or after it (in turns), the two fetches,
// so that a busy moment of the machine weighs on both sides of each ratio.
void BM_P1_AplicarSemNadaAGravar(benchmark::State& estado) {
    Cenario& c = cenario(estado);
    sincronizar(c, 0); // whatever an earlier run left different
    std::vector<double> aplicar, ler, lerValores;
    const auto medir = [](const auto& trabalho) {
        QElapsedTimer relogio;
        relogio.start();
        trabalho();
        return double(relogio.nsecsElapsed()) / 1e9;
    };
    for (auto _ : estado) {
        const auto aplicacao = [&] { aplicar.push_back(medir([&] { sincronizar(c, 0); })); };
        if (aplicar.size() % 2 == 0) aplicacao();
        ler.push_back(medir([&] { lerResultados(c, false); }));
        lerValores.push_back(medir([&] { lerResultados(c, true); }));
        if (ler.size() > aplicar.size()) aplicacao();
        estado.SetIterationTime(aplicar.back());
    }
    estado.counters["ler_ms"] = mediana(ler) * 1000;
    estado.counters["ler_valores_ms"] = mediana(lerValores) * 1000;
    estado.counters["razao"] = mediana(aplicar) / mediana(ler);
    estado.counters["razao_valores"] = mediana(aplicar) / mediana(lerValores);
    // The peak of one more run, apart: giving memory back to the system costs the next run
    // page faults, which the timed runs must not carry.
    zerarPicoMemoria();
    sincronizar(c, 0);
    estado.counters["pico_mb"] = picoMemoriaMb();
}
BENCHMARK(BM_P1_AplicarSemNadaAGravar)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

// Every cloud row differs from the ERP in its CST, so every product is written.
void mudarTodos(Cenario& c) {
    BancoDados::executar(c.nuvem->banco(), u"update tributos set cstnfe = :cst"_s,
                         {{u"cst"_s, u"0%1"_s.arg(90 + c.rodada++ % 10)}});
}

void BM_P1b_AplicarTodosDiferentes(benchmark::State& estado) {
    Cenario& c = cenario(estado);
    qint64 gravados = 0;
    for (auto _ : estado) {
        estado.PauseTiming();
        mudarTodos(c);
        estado.ResumeTiming();
        gravados += sincronizar(c, 0);
    }
    estado.SetItemsProcessed(gravados);
}
BENCHMARK(BM_P1b_AplicarTodosDiferentes)->Unit(benchmark::kSecond)->Iterations(1);

// The same writes with each statement committing on its own, for the first `estado.range(0)`
// products (one commit per statement makes the whole catalogue take minutes).
void BM_P1b_TransacaoPorInstrucao(benchmark::State& estado) {
    Cenario& c = cenario(estado);
    const int quantos = int(estado.range(0));
    qint64 total = 0;
    for (auto _ : estado) {
        estado.PauseTiming();
        mudarTodos(c);
        ConexoesTarefa conexoes(c.dados);
        const ConjuntoLinhas nuvem = ConjuntoLinhas::consultar(
            conexoes.nuvem(), u"select * from tributos where cnpjrevenda = :c and simples = :s"_s,
            {{u"c"_s, cnpj}, {u"s"_s, c.dados.simples}}, u',');
        const ConjuntoLinhas erp = ConjuntoLinhas::consultar(
            conexoes.erp(), SqlTributos::produtosAplicacao(false), {}, u',');
        const IndiceCodBarra indice(nuvem, nuvem.exigirColuna(u"codbarra"_s));
        const ColunasAplicacao colunas(erp, nuvem);
        estado.ResumeTiming();
        AtualizacaoEstoque atualizacao(conexoes.erp());
        int gravados = 0;
        for (int i = 0; i < erp.quantidadeLinhas() && gravados < quantos; ++i) {
            const int linha = indice.localizar(erp.texto(i, colunas.codBarra()));
            if (linha < 0) continue;
            const EscritaProduto escrita = colunas.escrita(i, linha);
            atualizacao.gravar(escrita);
            ++gravados;
        }
        total += gravados;
    }
    estado.SetItemsProcessed(total);
}
BENCHMARK(BM_P1b_TransacaoPorInstrucao)->Arg(5000)->Unit(benchmark::kSecond)->Iterations(1);

template <LeituraNuvem leitura> void BM_P3_RodadaRobo(benchmark::State& estado) {
    Cenario& c = cenario(estado);
    sincronizar(c, 0); // nothing left to write but what the ticks write
    qint64 bytes = 0;
    for (auto _ : estado) {
        const qint64 antes = c.bytesEnviadosPelaNuvem();
        sincronizar(c, 1, leitura);
        bytes += c.bytesEnviadosPelaNuvem() - antes;
    }
    estado.counters["bytes_nuvem"] = double(bytes) / double(estado.iterations());
}
BENCHMARK(BM_P3_RodadaRobo<LeituraNuvem::Automatica>)
    ->Name("BM_P3_RodadaRobo")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_P3_RodadaRobo<LeituraNuvem::TabelaInteira>)
    ->Name("BM_P3_RodadaRoboTabelaInteira")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_P3_InstrucaoErpDoRobo(benchmark::State& estado) {
    Cenario& c = cenario(estado);
    for (auto _ : estado) {
        ConexoesTarefa conexoes(c.dados);
        const ConjuntoLinhas linhas = ConjuntoLinhas::consultar(
            conexoes.erp(), SqlTributos::produtosAplicacao(true), {}, u',');
        benchmark::DoNotOptimize(linhas.quantidadeLinhas());
    }
}
BENCHMARK(BM_P3_InstrucaoErpDoRobo)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    ApoioTeste::garantirAplicacao();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    montado.reset();
    return 0;
}
