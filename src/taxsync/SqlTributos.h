#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The statements that the tax jobs and the tax-row editor run on the ERP database (Firebird)
// and on the cloud table `tributos` (MySQL), in one place so that the schema tests run the
// very texts the program runs. Named parameters are written ":name".
namespace SqlTributos {

// Upload: the ERP product identifiers with a barcode of 13 characters or more, their classic
// and IBS/CBS values under the cloud table's column names.
QString produtosEnvio();
// Upload: the insert of one cloud row, or the update of the row of the same reseller, regime
// and barcode (every column but those three). Parameters: simples, cnpjrevenda, the
// camposTextoEnvio() and the sixteen IBS/CBS values; `ibs_cbs_sincronizado` becomes 1.
QString envioNuvem();
// Upload: the same insert-or-update for `linhas` rows in one statement, its multi-row form:
// the same columns, the row of values repeated, the same update list. Positional "?"
// parameters, per row the values of parametrosEnvio() in their order.
QString envioNuvemLote(int linhas);
// The parameters of one row of the upload, in the order of its values: simples, cnpjrevenda,
// the camposTextoEnvio() and the sixteen IBS/CBS values.
const QStringList& parametrosEnvio();
// The sixteen classic values of a cloud row, in the upload's order, codbarra among them.
const QStringList& camposTextoEnvio();

// Apply: the ERP products, one row per identifier (a product without one reads the barcode
// -1), with their IBS/CBS data under the cloud table's column names. `robo`: only the products
// whose latest purchase item flagged for consultation (consultar_imendes = 'S') belongs to an
// invoice entered in the last ten days.
QString produtosAplicacao(bool robo);
// Apply: the reseller's cloud rows of the regime (parameters cnpj and tipo), in barcode order.
QString tributosDaRevenda();
// Robot's apply: how many rows tributosDaRevenda() gives.
QString contaTributosDaRevenda();
// Robot's apply: the rows of tributosDaRevenda() whose barcode is one of the parameters c0 to
// c<quantos - 1>.
QString tributosDosCodigos(int quantos);
// Apply: the classic values of tb_estoque, by id_estoque.
QString atualizaEstoque();
// Apply: the classic values of tb_est_produto, by id_identificador.
QString atualizaProduto();
// Apply: update or insert of the product's NF-e IBS/CBS row (tb_est_tributos) by id_estoque,
// the class codes looked up in tb_class_trib, NULL deduction flags stored as 'N'.
QString gravaTributosNfe();
QString apagaTributosNfe();
// Apply: the same for the NFC-e row (tb_est_tributos_nfce).
QString gravaTributosNfce();
QString apagaTributosNfce();

// Tax-row editor: the rates, code (id_cti) and description.
QString listaTaxas();

// Tax-row editor: one list of codes and the column that holds them.
struct ListaCodigos {
    QString sql;
    QString coluna;
};
// CST, CSOSN, CST COFINS, CST PIS, CFOP and the active tax classifications, in the order the
// editor reads them.
const QList<ListaCodigos>& listasCodigos();

} // namespace SqlTributos
