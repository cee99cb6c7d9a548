#pragma once

#include "ConexoesTarefa.h"
#include "SaidaTributos.h"

// The upload of the shop's tax data: every ERP product identifier with a barcode of 13
// characters or more becomes the cloud row of this reseller and tax regime (inserted, or
// updated when the barcode is there already), flagged as carrying IBS/CBS data. Lines go to
// mTributos (not cleared), progress to lbstatus. A product whose write fails is written as
// "Erro no produto ..." and the run goes on; `parar` is polled before each product and ends
// the run without its end lines. Errors of the schema upkeep, of the connections and of the
// product query escape (AppError). The job opens its own connections and closes them.
void InserirTributos(const DadosTarefa& dados, bool& FSchemaIBSCBSVerificado, SaidaTributos& saida,
                     const PedidoParada& parar = {});
