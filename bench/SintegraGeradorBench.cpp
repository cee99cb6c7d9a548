// A month's Sintegra file over a shop's database: 5,000 products with their inventory,
// 10,000 NFC-e of 5 items and 10,000 fiscal printer coupons of 5 items in March (50,000 items
// each), the same again in February, 31 printer days and 500 NF-e of 4 items. Every register
// the generator can write is switched on. The goal: a few seconds a run.
#include "BancoDados.h"
#include "CriacaoFirebird.h"
#include "SintegraGerador.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Fills the database inside the engine: one block per month, no round trips.
const char* const kDados = R"(
insert into tb_emitente (id_emitente, nome, cnpj, insc_estad, id_cidade, ddd_comer, fone_comer)
values (1, 'MERCADO BENCH LTDA', '11.444.777/0001-61', '244.123.456.119', 2, '19', '32324455');

set term ^ ;
execute block as
declare i integer = 1;
begin
    while (i <= 5000) do begin
        insert into tb_estoque (id_estoque, descricao, unidade, prc_custo, qtd_atual)
        values (:i, 'PRODUTO ' || :i, 'UN', 2.5, mod(:i, 7) - 1);
        insert into tb_est_identificador (id_identificador, id_estoque) values (:i, :i);
        insert into tb_est_produto (id_identificador, cod_ncm) values (:i, '22021000');
        insert into tb_inventario (id_inventario, id_identificador, data_base, qtd_atual,
                                   prc_custo) values (:i, :i, '2023-12-31', 10, 2.5);
        i = i + 1;
    end
    i = 1;
    while (i <= 31) do begin
        insert into tb_ecf_reducaoz (id_reducaoz, fabricacao, caixa, dt_movto, coo_inicial,
                                     coo_final, crz, cro, tot_bruto, vlr_totalf)
        values (:i, 'BE0101', '001', date '2024-03-01' + :i - 1, :i * 100, :i * 100 + 99, :i,
                1, 1500, 100000 + :i * 1500);
        i = i + 1;
    end
end^

execute block as
declare doc integer = 1;
declare n integer;
declare dia date;
begin
    while (doc <= 20000) do begin
        dia = case when doc <= 10000 then date '2024-03-01' + mod(doc, 31)
                   else date '2024-02-01' + mod(doc, 29) end;
        insert into tb_nfvenda (id_nfvenda, nf_numero, nf_serie, nf_modelo, dt_emissao, status)
        values (:doc, :doc, '1', '65', :dia, case when mod(:doc, 50) = 0 then 101 else 100 end);
        insert into tb_cupom (id_cupom, fabricacao, caixa, coo, dt_cupom)
        values (:doc, 'BE0101', '001', :doc, :dia);
        n = 1;
        while (n <= 5) do begin
            insert into tb_nfv_item (id_nfvitem, id_nfvenda, id_identificador, num_item,
                                     qtd_item, vlr_unit, vlr_total, cfop)
            values (:doc * 5 + :n, :doc, mod(:doc * 7 + :n * 13, 5000) + 1, :n, 1, 3, 3, '5102');
            insert into tb_nfv_item_icms (id_nfvitem, cst_icms, aliq_icms, vlr_bc_icms, vlr_icms)
            values (:doc * 5 + :n, '00', 18, 3, 0.54);
            insert into tb_cupom_item (id_cupomitem, id_cupom, num_item, id_identificador,
                                       qtd_item, vlr_unit, vlr_total, cod_totalp, aliq_icms,
                                       vlr_icms)
            values (:doc * 5 + :n, :doc, :n, mod(:doc * 11 + :n * 17, 5000) + 1, 1, 2, 2,
                    '1800', 18, 0.36);
            n = n + 1;
        end
        doc = doc + 1;
    end
    doc = 1;
    while (doc <= 500) do begin
        insert into tb_nfvenda (id_nfvenda, nf_numero, nf_serie, nf_modelo, dt_emissao,
                                dt_autorizacao, status)
        values (100000 + :doc, :doc, '1', '55', date '2024-03-01' + mod(:doc, 31),
                cast(date '2024-03-01' + mod(:doc, 31) as timestamp), 100);
        n = 1;
        while (n <= 4) do begin
            insert into tb_nfv_item (id_nfvitem, id_nfvenda, id_identificador, num_item,
                                     qtd_item, vlr_unit, vlr_total, cfop)
            values (500000 + :doc * 4 + :n, 100000 + :doc, mod(:doc * 3 + :n, 5000) + 1, :n, 2,
                    10, 20, '5102');
            insert into tb_nfv_item_icms (id_nfvitem, cst_icms, aliq_icms, vlr_bc_icms, vlr_icms)
            values (500000 + :doc * 4 + :n, '00', 18, 20, 3.6);
            n = n + 1;
        end
        doc = doc + 1;
    end
end^
set term ; ^
)";

struct Base {
    QTemporaryDir pasta;
    QSqlDatabase banco;

    Base() {
        const QString dados = pasta.filePath(u"dados.sql"_s);
        QFile f(dados);
        if (!f.open(QIODevice::WriteOnly) || f.write(kDados) < 0) std::abort();
        f.close();
        const QString caminho = pasta.filePath(u"erp.fdb"_s);
        criarBancoFirebird(caminho, u"SYSDBA"_s, u"masterkey"_s,
                           {QStringLiteral(QUARVEL_DB_DIR "/erp"), dados});
        banco = BancoDados::abrirFirebird(u"bench"_s, caminho, u"SYSDBA"_s, u"masterkey"_s);
    }
};

// Generates March of the one database (filling it takes longer than the runs) with `op`.
void gerarMarco(benchmark::State& estado, const TSintegraOpcoes& op) {
    static Base base;
    TSintegraGerador gerador(base.banco);
    const QString caminho = base.pasta.filePath(u"SINTEGRA_202403.txt"_s);
    for (auto _ : estado) {
        gerador.Gerar(op, QDateTime(QDate(2024, 3, 1), QTime()),
                      QDateTime(QDate(2024, 3, 31), QTime()), caminho);
    }
    estado.counters["linhas"] = double(gerador.Linhas().size());
}

void BM_SintegraGerarMes(benchmark::State& estado) {
    TSintegraOpcoes op;
    op.Tipo60M = op.Tipo60D = op.Tipo61R = op.Tipo74 = true;
    gerarMarco(estado, op);
}
BENCHMARK(BM_SintegraGerarMes)->Unit(benchmark::kMillisecond)->Iterations(3);

// A shop that sells through its fiscal printers only: every product code of registers 60D, 60R
// and 74 takes its register 75 from the ERP's product records.
void BM_SintegraGerarMesSoImpressoraFiscal(benchmark::State& estado) {
    TSintegraOpcoes op;
    op.Tipo50 = op.Tipo51 = op.Tipo53 = op.Tipo54 = op.Tipo61 = op.Tipo70 = op.Tipo88DV = false;
    op.Tipo60M = op.Tipo60D = op.Tipo74 = true;
    gerarMarco(estado, op);
}
BENCHMARK(BM_SintegraGerarMesSoImpressoraFiscal)->Unit(benchmark::kMillisecond)->Iterations(3);

// The inventory of the current stock alone: each of the 5,000 products named by its lowest
// identifier, its value worked out exactly, its register 75 from the product records.
void BM_SintegraInventarioEstoqueAtual(benchmark::State& estado) {
    TSintegraOpcoes op;
    op.Tipo50 = op.Tipo51 = op.Tipo53 = op.Tipo54 = op.Tipo60R = op.Tipo61 = false;
    op.Tipo70 = op.Tipo88DV = false;
    op.Tipo74 = true;
    op.InventarioModo = TSintegraInventarioModo::simEstoqueAtual;
    gerarMarco(estado, op);
}
BENCHMARK(BM_SintegraInventarioEstoqueAtual)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicativo(argc, argv); // the SQL drivers are plugins
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
