#pragma once

#include "ConexoesTarefa.h"
#include "SaidaTributos.h"

// The download: the reseller's cloud rows of the shop's tax regime, ordered by barcode, with
// every IBS/CBS column, handed to the grid through saida.tributosBaixados(), then the line
// "<count> produto(s) baixado(s) " into mTributos (not cleared). One query, no stop check.
// Errors of the schema upkeep, the connection and the query escape (ErroAplicacao) before anything
// is shown. The job opens its own cloud connection and closes it.
void BaixarTributos(const DadosTarefa& dados, bool& FSchemaIBSCBSVerificado, SaidaTributos& saida);
