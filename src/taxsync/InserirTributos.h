#pragma once

#include "ConexoesTarefa.h"
#include "ConjuntoLinhas.h"
#include "SaidaTributos.h"

// The upload of the shop's tax data: every ERP product identifier with a barcode of 13
// characters or more becomes the cloud row of this reseller and tax regime (inserted, or
// updated when the barcode is there already), flagged as carrying IBS/CBS data. Products go
// several to a statement; when the server refuses one, each product of it goes again on its
// own, so a bad value fails only its product. A value the cloud would cut or change is such a
// bad value on any table: the session is strict (a value too long is refused, not cut), and a
// number with more decimals than its column keeps fails its product before anything is sent.
// Lines go to mTributos (not cleared), each product's two lines once its outcome is known,
// progress to lbstatus; the end lines count the products that reached the cloud and, on a line
// of their own, those that failed.
// `parar` is polled before each statement and ends the run without its end lines. A lost or
// stalled cloud server ends the run with ErroConexao; errors of the schema upkeep, of the
// connections and of the product query escape (ErroAplicacao). Rows written before any end stay.
// The job opens its own connections and closes them.
void InserirTributos(const DadosTarefa& dados, bool& FSchemaIBSCBSVerificado, SaidaTributos& saida,
                     const PedidoParada& parar = {});

// The values of one product's row of the upload statement (a row of SqlTributos::produtosEnvio()),
// in the order of SqlTributos::parametrosEnvio(): the regime and reseller of `dados`, the
// classic values as the ERP's texts (untrimmed, never NULL), the IBS/CBS values as
// ParamCampoOuNull sets them.
QVariantList ValoresEnvio(const DadosTarefa& dados, const RefLinha& produto);
