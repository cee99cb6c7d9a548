#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

// Large ERP catalogues for tests and benchmarks.
namespace ApoioTeste {

// Adds `quantidade` products numbered from `primeiro` in one transaction: product n has the
// id_estoque n, one identifier n * 10 + 1 with the 13-digit barcode codBarraProduto(n), the
// description descricao(n) and the same fiscal values on every product (rate codes T18, PIS
// 1,65 and COFINS 7,6 with CST 01, CFOP 5102, CST 000, CSOSN 102, NCM 10063021, no CEST).
void inserirProdutos(const QSqlDatabase& erp, int primeiro, int quantidade,
                     const std::function<QString(int)>& descricao);

// "789" followed by n on ten digits.
QString codBarraProduto(int n);

} // namespace ApoioTeste
