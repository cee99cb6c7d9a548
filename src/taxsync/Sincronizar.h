#pragma once

#include "ConexoesTarefa.h"
#include "ConjuntoLinhas.h"
#include "SaidaTributos.h"

#include <QSqlDatabase>
#include <QStringList>

// How the apply reads the reseller's cloud rows. The manual run reads the whole table. The
// robot's run (Automatica) counts the rows, then, after its ERP statement, reads only those of
// the barcodes of the products it applies; TabelaInteira makes it read the whole table as
// well. Both forms give the same lines, counts and ERP writes.
enum class LeituraNuvem { Automatica, TabelaInteira };

// The apply of the reseller's cloud tax rows to the shop's ERP products, matched by barcode.
//
// `tp` 1 is the robot's run: only the products of purchase invoices entered in the last ten
// days (their latest item flagged consultar_imendes = 'S'), lines into Memo2. Any other value
// is the manual run over every product, lines into mTributos. The job opens its own
// connections and closes them at its end. It polls `parar` after each of its two queries and
// before each product, and then ends without summary. Errors of the schema upkeep, of the
// connections and of the queries escape (ErroAplicacao); a product's failure is written as
// "Erro ao sincronizar produto ..." and the run goes on.
//
// Each product is written whole or not at all: its statements go in one ERP transaction,
// shared with the products around it, and its lines reach the memo once that transaction is
// committed; a kill or a power cut leaves every product as it was or as the cloud row says.
// A statement that fails does not undo the product's statements that ran before it.
void Sincronizar(int tp, const DadosTarefa& dados, bool& FSchemaIBSCBSVerificado,
                 SaidaTributos& saida, const PedidoParada& parar = {},
                 LeituraNuvem leitura = LeituraNuvem::Automatica);

// The cloud rows of the reseller and regime whose barcodes are among `codigos`, read in
// statements of a few hundred bound barcodes each, every statement's rows in barcode order.
// The server compares barcodes by the table's collation (without regard to case or trailing
// blanks), so the rows may hold a few whose barcode is not exactly one of `codigos`: the caller
// matches them exactly. No barcode: no statement, no rows and no columns. `somente` as for
// ConjuntoLinhas::read. Throws ErroAplicacao.
ConjuntoLinhas TributosDosCodigos(const QSqlDatabase& dadosWeb, const QString& cnpj,
                                  const QString& simples, const QStringList& codigos,
                                  const QStringList& somente = {});
