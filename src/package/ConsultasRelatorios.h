#pragma once

#include "ConjuntoDados.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The ERP queries behind the reports of the period. Each takes the period as the date
// parameters :dtin and :dtfin (both ends included) and offers a fixed list of fields.
namespace ConsultasRelatorios {

struct Consulta {
    QString nome; // the query's name
    QString sql;
    QList<CampoDados> colunas; // one per selected column; an empty name: no field
};

// Authorised NFC-e of the period, one row per document.
Consulta NFCeChave();
// Cancelled and voided NFC-e, by the day of their last SEFAZ event (data_hora).
Consulta NFCeCanceladas();
Consulta NFCeInutiilzada();
// Authorised sales per product, and per NCM code.
Consulta VendasNcm();
Consulta vendasNCMGrupo();
// Authorised sales per document, CSOSN and CFOP.
Consulta vendasTributacao();
// Authorised NF-e per document and nature of operation.
Consulta vendasNfe();
// Authorised sales per product, document and CFOP.
Consulta VendasCFOP();
// Authorised sales per product with PIS and COFINS. `monofasica` false: the summary text (one
// row per product, CST, rates and CFOP); true: one row more per emission day. The text ends
// with the order line; its two CST filters are already in place (see filtroCstPis()).
Consulta VendasMono(bool monofasica, const QString& filtroCst, const QString& filtroCstIgnorar);
// Cancelled and voided NF-e by the day of their last SEFAZ event; they also give the keys of
// those documents' XML files.
Consulta NfeCanceladas();
Consulta NfeInutilizadas();
// Purchase invoices entered in the period (cancelled ones left out).
Consulta NfCompras();

// The SQL condition of a CST PIS/COFINS list setting ("04", "04,06", "49,99" or empty):
// "1=1" for an empty text, "pis.cst_pis in (04)" for one code, "pis.cst_pis IN ('04','06')"
// for a list; `ignorar` gives the "not in" forms. Raises ErroAplicacao for a text that is not a
// list of CST codes (one to three digits each), which never reaches the SQL.
QString filtroCstPis(const QString& texto, bool ignorar);

// Runs a query for the period and reads its whole result as the dataset `nome`.
// Raises ErroAplicacao with the database's message when the query fails.
ConjuntoDados abrir(const QSqlDatabase& conexao, const Consulta& consulta, const QDate& dtin,
                    const QDate& dtfin, const QString& nome);

} // namespace ConsultasRelatorios
