// The upload of a large catalogue to a cloud server across a slow link: 20,000 ERP products
// sent to MariaDB through a loopback proxy that holds every chunk 10 ms in each direction
// (a 20 ms round trip), by the upload job itself (several products per statement) and, side
// by side, one statement per product through the same proxy.
//
// The server is the one the tests use when QUARVEL_TEST_MYSQL_* name it; otherwise the
// benchmark starts a private one with scripts/mariadb.sh in a temporary folder.
#include "BancoDados.h"
#include "BancosTeste.h"
#include "ConexoesTarefa.h"
#include "ConjuntoLinhas.h"
#include "InserirTributos.h"
#include "ProdutosErp.h"
#include "ProxyTcp.h"
#include "SaidaTributos.h"
#include "ServidorMariaDb.h"
#include "SqlTributos.h"
#include "TabelaTributos.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int produtos = 20000;
constexpr std::chrono::milliseconds atrasoCadaSentido(10);

class SaidaNula : public SaidaTributos {
public:
    void limparMemo(Memo) override {}
    void linhaMemo(Memo, const QString&) override {}
    void lbqt(const QString&) override {}
    void lbstatus(const QString&) override {}
    void tributosBaixados(const TributosNuvem&) override {}
};

// The ERP catalogue, the cloud table and the slow link, made once for every benchmark.
struct Ambiente {
    Ambiente() {
        if (!ApoioTeste::BancoNuvem::configurado()) servidor.emplace();
        nuvem = std::make_unique<ApoioTeste::BancoNuvem>();
        bool verificado = false;
        GarantirSchemaIBSCBSNuvem(nuvem->banco(), verificado);
        ApoioTeste::inserirProdutos(erp.banco(), 1, produtos, [](int n) {
            return u"PRODUTO DE TESTE NÚMERO %1 EMBALAGEM 500 G"_s.arg(n);
        });
        proxy.emplace(ApoioTeste::BancoNuvem::porta(), atrasoCadaSentido);
        dados.erp = {erp.caminho(), ApoioTeste::BancoErp::usuario(), ApoioTeste::BancoErp::senha()};
        dados.nuvem.servidor = ApoioTeste::BancoNuvem::servidor();
        dados.nuvem.porta = proxy->porta();
        dados.nuvem.banco = nuvem->nome();
        dados.nuvem.usuario = ApoioTeste::BancoNuvem::usuario();
        dados.nuvem.senha = ApoioTeste::BancoNuvem::senha();
        dados.cnpjRevenda = u"11444777000161"_s;
        dados.simples = u"S"_s;
    }

    void esvaziarNuvem() { BancoDados::executar(nuvem->banco(), u"truncate table tributos"_s); }
    int linhasNuvem() {
        QSqlQuery q = BancoDados::executar(nuvem->banco(), u"select count(*) from tributos"_s);
        return q.next() ? q.value(0).toInt() : -1;
    }

    std::optional<ApoioTeste::ServidorMariaDbPrivado> servidor; // first in, last out
    std::unique_ptr<ApoioTeste::BancoNuvem> nuvem;
    ApoioTeste::BancoErp erp;
    std::optional<ApoioTeste::ProxyTcp> proxy;
    DadosTarefa dados;
};

std::unique_ptr<Ambiente> ambiente;

Ambiente& preparado() {
    if (!ambiente) ambiente = std::make_unique<Ambiente>();
    return *ambiente;
}

void conferir(benchmark::State& estado, Ambiente& a) {
    if (a.linhasNuvem() != produtos) estado.SkipWithError("a nuvem não recebeu todos os produtos");
    estado.SetItemsProcessed(estado.iterations() * produtos);
    estado.counters["ida_e_volta_ms"] = double(2 * atrasoCadaSentido.count());
}

// The upload job as the user runs it (the table's IBS/CBS columns already checked): the ERP
// products read, then sent several to a statement.
void BM_EnvioEmLotes(benchmark::State& estado) {
    Ambiente& a = preparado();
    SaidaNula saida;
    for (auto _ : estado) {
        estado.PauseTiming();
        a.esvaziarNuvem();
        estado.ResumeTiming();
        bool verificado = true;
        InserirTributos(a.dados, verificado, saida);
    }
    conferir(estado, a);
}
BENCHMARK(BM_EnvioEmLotes)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same products, each in a statement of its own: the upsert with its values written into
// the text by the driver (one round trip each, no prepared statement).
void BM_UmaInstrucaoPorProduto(benchmark::State& estado) {
    Ambiente& a = preparado();
    for (auto _ : estado) {
        estado.PauseTiming();
        a.esvaziarNuvem();
        estado.ResumeTiming();
        ConexoesTarefa conexoes(a.dados);
        const ConjuntoLinhas linhas = ConjuntoLinhas::consultar(
            conexoes.erp(), SqlTributos::produtosEnvio(), {}, TabelaTributos::separadorDecimal);
        const QSqlDatabase nuvem = conexoes.nuvem();
        const QSqlDriver* driver = nuvem.driver();
        QSqlQuery q(nuvem);
        const QStringList partes = SqlTributos::envioNuvemLote(1).split(u'?');
        for (int i = 0; i < linhas.quantidadeLinhas(); ++i) {
            const QVariantList valores = ValoresEnvio(a.dados, RefLinha(linhas, i));
            QString sql = partes[0];
            for (qsizetype p = 0; p < valores.size(); ++p) {
                QSqlField campo(QString(),
                                valores[p].isValid() ? valores[p].metaType() : QMetaType());
                campo.setValue(valores[p]);
                sql += driver->formatValue(campo) + partes[p + 1];
            }
            if (!q.exec(sql)) estado.SkipWithError("instrução recusada");
        }
    }
    conferir(estado, a);
}
BENCHMARK(BM_UmaInstrucaoPorProduto)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ApoioTeste::garantirAplicacao();
    benchmark::RunSpecifiedBenchmarks();
    ambiente.reset();
    benchmark::Shutdown();
    return 0;
}
