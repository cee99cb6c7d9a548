#include "BaixarTributos.h"

#include "ConjuntoLinhas.h"
#include "TabelaTributos.h"
#include "TributosNuvem.h"

using namespace Qt::StringLiterals;

void BaixarTributos(const DadosTarefa& dados, bool& FSchemaIBSCBSVerificado, SaidaTributos& saida) {
    ValidarChaveRevenda(dados);
    ConexoesTarefa conexoes(dados);
    GarantirSchemaIBSCBSNuvem(conexoes.nuvem(), FSchemaIBSCBSVerificado);
    const TributosNuvem tributos(ConjuntoLinhas::consultar(
        conexoes.nuvem(),
        u"select * from tributos where cnpjrevenda = :cnpj and simples = :tipo order by "
        u"codbarra asc "_s,
        {{u"cnpj"_s, dados.cnpjRevenda}, {u"tipo"_s, dados.simples}},
        TabelaTributos::separadorDecimal));
    saida.tributosBaixados(tributos);
    saida.linhaMemo(Memo::mTributos,
                    QString::number(tributos.quantidade()) + u" produto(s) baixado(s) "_s);
}
