// The reports of a busy shop's month: 10,000 NFC-e with five items each (50,000 items of 500
// products) in an embedded ERP database, then the largest report ("Vendas por CFOP", one row
// per product and document) and the NFC-e list written as PDF and as XLSX, queries included.
#include "BancoDados.h"
#include "BancosTeste.h"
#include "RelatoriosPeriodo.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int produtos = 500;
constexpr int vendas = 10000;
constexpr int itensPorVenda = 5;

ApoioTeste::BancoErp& lojaMovimentada() {
    static ApoioTeste::BancoErp* erp = [] {
        auto* banco = new ApoioTeste::BancoErp;
        BancoDados::emTransacao(banco->banco(), [&] {
            BancoDados::Instrucao estoque(
                banco->banco(), u"insert into tb_estoque (id_estoque, descricao) values (?, ?)"_s);
            BancoDados::Instrucao ident(banco->banco(),
                                        u"insert into tb_est_identificador (id_identificador, "
                                        u"id_estoque, cod_barra) values (?, ?, ?)"_s);
            BancoDados::Instrucao produto(banco->banco(),
                                          u"insert into tb_est_produto (id_identificador, "
                                          u"cod_ncm) values (?, ?)"_s);
            for (int p = 1; p <= produtos; ++p) {
                estoque.executar({p, u"PRODUTO DE TESTE NUMERO %1"_s.arg(p)});
                ident.executar({p, p, u"789%1"_s.arg(p, 10, 10, QChar(u'0'))});
                produto.executar({p, u"%1"_s.arg(10000000 + p % 40)});
            }
            BancoDados::Instrucao venda(
                banco->banco(),
                u"insert into tb_nfvenda (id_nfvenda, nf_numero, nf_serie, nf_modelo, "
                u"dt_emissao, status, vlr_total, id_nfe, protocolo) values "
                u"(?, ?, '1', '65', ?, 100, ?, ?, ?)"_s);
            BancoDados::Instrucao item(
                banco->banco(),
                u"insert into tb_nfv_item (id_nfvitem, id_nfvenda, id_identificador, "
                u"qtd_item, vlr_total, vlr_custo, cfop, csosn) values (?, ?, ?, ?, ?, ?, ?, '102')"_s);
            int idItem = 0;
            for (int v = 1; v <= vendas; ++v) {
                venda.executar({v, v, QDate(2026, 3, 1 + v % 31), 50.0,
                                u"352603123456780001906500100%1"_s.arg(v, 17, 10, QChar(u'0')),
                                u"1352600%1"_s.arg(v, 8, 10, QChar(u'0'))});
                for (int i = 0; i < itensPorVenda; ++i) {
                    ++idItem;
                    item.executar({idItem, v, 1 + (idItem * 7) % produtos, 1 + i, 10.0, 4.5,
                                   i == 4 ? u"5405"_s : u"5102"_s});
                }
            }
        });
        return banco;
    }();
    return *erp;
}

void gerar(benchmark::State& estado, Relatorio relatorio, EstadoFormatoRel formato) {
    ApoioTeste::BancoErp& erp = lojaMovimentada();
    QTemporaryDir pasta;
    EntradaRelatorios entrada;
    entrada.datain = QDate(2026, 3, 1);
    entrada.datafin = QDate(2026, 3, 31);
    entrada.pasta = pasta.path();
    entrada.pastaRels = QString::fromUtf8(QUARVEL_RELS_DIR);
    entrada.emitente.nome = u"LOJA MOVIMENTADA"_s;
    entrada[relatorio] = {true, formato};
    for (auto _ : estado)
        gerarPdf(erp.banco(), entrada, {});
}

void BM_VendasCfopPdf(benchmark::State& estado) {
    gerar(estado, Relatorio::VendasCfop, {true, true, true, false});
}
void BM_VendasCfopXlsx(benchmark::State& estado) {
    gerar(estado, Relatorio::VendasCfop, {true, false, true, true});
}
void BM_NfceChavePdf(benchmark::State& estado) {
    gerar(estado, Relatorio::NfceChave, {true, true, true, false});
}

BENCHMARK(BM_VendasCfopPdf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_VendasCfopXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_NfceChavePdf)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication aplicativo(argc, argv); // fonts for the PDF
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
