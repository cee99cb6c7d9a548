#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// Deterministic demo data for the ERP database and the cloud table: the same options on the
// same starting database always give the same rows.
namespace DemoData {

struct Options {
    int products = 500; // products (each with one or more identifiers)
    int purchases = 40; // purchase invoices, about a quarter entered in the last ten days
    int sales = 200;    // NFC-e sales
    quint64 seed = 1;
    QDate today; // the day the dates are counted back from; invalid: the current date
};

struct Summary {
    int products = 0;
    int identifiers = 0;
    int purchases = 0;
    int purchaseItems = 0;
    int sales = 0;
    int saleItems = 0;
};

// Adds to the ERP database open on `erp`, in one transaction: the emitter with its logo and
// the footer parameter row (when the database has none), the suppliers (when none), then the
// products, purchase invoices and sales. Ids continue after the highest ones present and
// the generators are moved past them. Throws ErroAplicacao.
Summary fillErp(const QSqlDatabase& erp, const Options& opcoes);

// Writes cloud rows for the demo reseller into `tributos`: about seven in ten ERP products
// with a barcode of 13 or more characters, some with tax data that differ from the ERP's
// (so the apply has something to do). The IBS/CBS columns are filled when the table has
// them. Rows already there (same reseller, regime and barcode) are updated. Returns the
// number of rows written. Throws ErroAplicacao.
int fillCloud(const QSqlDatabase& erp, const QSqlDatabase& nuvem, const Options& opcoes,
              const QString& cnpjRevenda);

} // namespace DemoData
