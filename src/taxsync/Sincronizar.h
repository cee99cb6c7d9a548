#pragma once

#include "ConexoesTarefa.h"
#include "RowSet.h"
#include "SaidaTributos.h"

#include <QSqlDatabase>
#include <QVariantMap>
#include <memory>

// The apply of the reseller's cloud tax rows to the shop's ERP products, matched by barcode.
//
// `tp` 1 is the robot's run: only the products of purchase invoices entered in the last ten
// days (their latest item flagged consultar_imendes = 'S'), lines into Memo2. Any other value
// is the manual run over every product, lines into mTributos. The job opens its own
// connections and closes them at its end. It polls `parar` after each of its two queries and
// before each product, and then ends without summary. Errors of the schema upkeep, of the
// connections and of the two queries escape (AppError); a product's failure is written as
// "Erro ao sincronizar produto ..." and the run goes on.
void Sincronizar(int tp, const DadosTarefa& dados, bool& FSchemaIBSCBSVerificado,
                 SaidaTributos& saida, const PedidoParada& parar = {});

// The ERP writes of the apply, each statement prepared on first use and kept for the run.
// Every statement commits on its own.
class AtualizacaoEstoque {
public:
    explicit AtualizacaoEstoque(const QSqlDatabase& conexao);
    ~AtualizacaoEstoque();

    // The classic values of the cloud row into tb_estoque (rate codes, PIS/COFINS, CFOPs) and
    // tb_est_produto (CST, CSOSN, NCM, CEST). Throw AppError; a rate that is not a number with
    // a decimal comma fails before anything is written.
    void AtualizarEstoque(const RowRef& Local, const RowRef& Nuvem);
    void AtualizarProduto(const RowRef& Local, const RowRef& Nuvem);

    // The cloud row's IBS/CBS data into the product's rows of tb_est_tributos (NF-e) and
    // tb_est_tributos_nfce (NFC-e), only when the cloud row is flagged as carrying them: a
    // blank class code deletes that row, otherwise it is updated or inserted, the class code
    // looked up in tb_class_trib. Throws AppError.
    void AplicarIBSCBSNoEstoque(const RowRef& Local, const RowRef& Nuvem);

private:
    enum Instrucao { Estoque, Produto, GravaNfe, ApagaNfe, GravaNfce, ApagaNfce, Quantas };
    void executar(Instrucao instrucao, const QVariantMap& parametros);

    QSqlDatabase m_conexao;
    struct Preparadas;
    std::unique_ptr<Preparadas> m_preparadas;
};
