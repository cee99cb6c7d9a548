#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// Deterministic demo data for the ERP database and the cloud table: the same options on the
// same starting database always give the same rows.
namespace DadosDemo {

struct Opcoes {
    int produtos = 500; // products (each with one or more identifiers)
    int compras = 40;   // purchase invoices, about a quarter entered in the last ten days
    int vendas = 200;   // NFC-e sales
    quint64 semente = 1;
    QDate hoje; // the day the dates are counted back from; invalid: the current date
};

struct Resumo {
    int produtos = 0;
    int identificadores = 0;
    int compras = 0;
    int itensCompra = 0;
    int vendas = 0;
    int itensVenda = 0;
};

// Adds to the ERP database open on `erp`, in one transaction: the emitter with its logo and
// the footer parameter row (when the database has none), the suppliers (when none), then the
// products, purchase invoices and sales. Ids continue after the highest ones present and
// the generators are moved past them. Throws ErroAplicacao.
Resumo preencherErp(const QSqlDatabase& erp, const Opcoes& opcoes);

// Writes cloud rows for the demo reseller into `tributos`: about seven in ten ERP products
// with a barcode of 13 or more characters, some with tax data that differ from the ERP's
// (so the apply has something to do). The IBS/CBS columns are filled when the table has
// them. Rows already there (same reseller, regime and barcode) are updated. Returns the
// number of rows written. Throws ErroAplicacao.
int preencherNuvem(const QSqlDatabase& erp, const QSqlDatabase& nuvem, const Opcoes& opcoes,
                   const QString& cnpjRevenda);

} // namespace DadosDemo
