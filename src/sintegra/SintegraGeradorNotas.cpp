// Invoices of the period: registers 50, 51 and 53 per document row, register 54 per item
// with the register 75 of each product the first time it occurs.
#include "SintegraConsulta.h"
#include "SintegraFmt.h"
#include "SintegraGerador.h"
#include "SintegraRegras.h"

using namespace Qt::StringLiterals;

namespace {

// A document the shop issued itself is marked "P" (own issue).
bool emissaoPropria(const QString& Impresso) {
    // Leading and trailing spaces are ignored and case does not matter, so " p" also counts as own
    // issue.
    return Impresso.trimmed().compare(u"P", Qt::CaseInsensitive) == 0;
}

} // namespace

void TSintegraGerador::Gerar50_51_53() {
    // One query feeds all three registers, so it runs when any one of them is selected.
    if (!FOp.Tipo50 && !FOp.Tipo51 && !FOp.Tipo53) return;
    Log(u"Gerando tipos 50/51/53..."_s);

    const QString campoData = CampoData();
    // A row is dated by the column that CampoData() names, or by DT_EMISSAO when that column is
    // null. The listed models are left out of these registers. The order by date, number, CFOP and
    // rate fixes the order of the lines within each register.
    TSintegraConsulta q(
        FConn,
        u"select CPF_CNPJ, IE, DT_EMISSAO, DATA_AUTORIZACAO, UF, NF_MODELO, NF_SERIE, NF_NUMERO, "
        u"CFOP, IMPRESSO, coalesce(VLR_TOTAL,0) VLR_TOTAL, coalesce(VLR_BASE_ICMS,0) "
        u"VLR_BASE_ICMS, coalesce(VLR_ICMS,0) VLR_ICMS, coalesce(VLR_BC_ICMS_ST,0) VLR_BC_ICMS_ST, "
        u"coalesce(VLR_ICMS_ST,0) VLR_ICMS_ST, coalesce(ALIQ_ICMS,0) ALIQ_ICMS, "
        u"coalesce(VLR_IPI,0) "
        u"VLR_IPI, STATUS, STATUS_NFE from V_SINTEGRA_50_53 where coalesce("_s +
            campoData + u", DT_EMISSAO) between :di and :df"_s +
            u" and NF_MODELO not in ('65','2D','59')"_s + u" order by coalesce("_s + campoData +
            u", DT_EMISSAO), NF_NUMERO, CFOP, ALIQ_ICMS"_s,
        Periodo());
    const int cCpfCnpj = q.coluna(u"CPF_CNPJ"), cIe = q.coluna(u"IE"),
              cEmissao = q.coluna(u"DT_EMISSAO"), cAutorizacao = q.coluna(u"DATA_AUTORIZACAO"),
              cUf = q.coluna(u"UF"), cModelo = q.coluna(u"NF_MODELO"),
              cSerie = q.coluna(u"NF_SERIE"), cNumero = q.coluna(u"NF_NUMERO"),
              cCfop = q.coluna(u"CFOP"), cImpresso = q.coluna(u"IMPRESSO"),
              cTotal = q.coluna(u"VLR_TOTAL"), cBase = q.coluna(u"VLR_BASE_ICMS"),
              cIcms = q.coluna(u"VLR_ICMS"), cBaseSt = q.coluna(u"VLR_BC_ICMS_ST"),
              cIcmsSt = q.coluna(u"VLR_ICMS_ST"), cAliquota = q.coluna(u"ALIQ_ICMS"),
              cIpi = q.coluna(u"VLR_IPI"), cStatus = q.coluna(u"STATUS");

    while (q.proxima()) {
        // Rows whose normalized CFOP is empty, "0" or "1" are skipped entirely, so none of
        // registers 50, 51 or 53 is written for them.
        const QString cfop = SintegraCfop(q.texto(cCfop));
        if (cfop.isEmpty() || cfop == u"0" || cfop == u"1") continue;

        // The date written in the line can differ from the one the query filtered on. With
        // FiltrarPorAutorizacao set, a row that has an authorization date uses it; any other row
        // uses its emission date.
        const QDate dataDoc = FOp.FiltrarPorAutorizacao && !q.nulo(cAutorizacao)
                                  ? q.data(cAutorizacao)
                                  : q.data(cEmissao);
        const QString modelo = q.texto(cModelo).trimmed();
        const QString impresso = q.texto(cImpresso);
        const QString serie =
            SintegraSerieDoc(q.texto(cSerie), modelo, emissaoPropria(impresso), FOp);
        QString emissor = impresso.trimmed();
        // A blank issuer mark is written as "P".
        if (emissor.isEmpty()) emissor = u"P"_s;
        const QString situacao = SintegraSituacaoNF(q.texto(cStatus));
        QString ie = q.texto(cIe).trimmed();
        if (ie.isEmpty()) ie = u"ISENTO"_s;
        const QString cpfCnpj = q.texto(cCpfCnpj);
        const QString uf = q.texto(cUf);
        const QString numero = q.texto(cNumero);
        const double ipi = q.numero(cIpi);
        // With SomarIpiTotal set, the IPI is added to the total. For example, a total of 100 with
        // IPI of 10 gives 110. That same total feeds the split of values and registers 50 and 51.
        const double total = q.numero(cTotal) + (FOp.SomarIpiTotal ? ipi : 0.0);
        const double base = q.numero(cBase);
        // The isentas and outras values of register 50 come from splitting this total against the
        // ICMS base according to the options.
        const TSintegraRateio rateio = SintegraRateioValores(total, base, FOp);

        if (FOp.Tipo50) {
            AddLinha(u"50"_s, FmtReg50(cpfCnpj, ie, uf, modelo, serie, numero, cfop, emissor,
                                       dataDoc, total, base, q.numero(cIcms), rateio.Isentas,
                                       rateio.Outras, q.numero(cAliquota), situacao));
        }
        // Register 51 is written only for rows with a positive IPI value.
        if (FOp.Tipo51 && ipi > 0) {
            AddLinha(u"51"_s, FmtReg51(cpfCnpj, ie, uf, serie, numero, cfop, dataDoc, total, ipi, 0,
                                       0, situacao));
        }
        const double baseSt = q.numero(cBaseSt);
        // Register 53 is written only for rows with a positive ICMS ST base.
        if (FOp.Tipo53 && baseSt > 0) {
            AddLinha(u"53"_s, FmtReg53(cpfCnpj, ie, uf, modelo, serie, numero, cfop, emissor,
                                       dataDoc, baseSt, q.numero(cIcmsSt), 0, situacao, u" "));
        }
    }
}

void TSintegraGerador::Gerar54_75Itens() {
    if (!FOp.Tipo54) return;
    Log(u"Gerando tipo 54 (itens)..."_s);

    // Rows without an item number are left out. The lines follow the document number and then the
    // item number.
    TSintegraConsulta q(
        FConn,
        u"select CNPJ, NF_MODELO, NF_SERIE, NF_NUMERO, CFOP, CST, CSOSN, NUM_ITEM, IDENTIFICADOR, "
        u"ID_ESTOQUE, DESCRICAO, UNI_MEDIDA, NCM, COD_BARRA, coalesce(QTD_ITEM,0) QTD_ITEM, "
        u"coalesce(VLR_TOTAL,0) VLR_TOTAL, coalesce(VLR_DESC,0) VLR_DESC, coalesce(VLR_DESPESA,0) "
        u"VLR_DESPESA, coalesce(VLR_BC_ICMS,0) VLR_BC_ICMS, coalesce(VLR_BC_ICMS_ST,0) "
        u"VLR_BC_ICMS_ST, coalesce(VLR_IPI,0) VLR_IPI, coalesce(ALIQ_ICMS,0) ALIQ_ICMS, "
        u"coalesce(ALIQ_IPI,0) ALIQ_IPI, IMPRESSO, DT_EMISSAO, DT_AUTORIZACAO, STATUS from "
        u"V_SINTEGRA_54_75 where coalesce("_s +
            CampoData54() + u", DT_EMISSAO) between :di and :df"_s +
            u" and NF_MODELO not in ('65','2D')"_s + u" and NUM_ITEM is not null"_s +
            u" order by NF_NUMERO, NUM_ITEM"_s,
        Periodo());
    const int cCnpj = q.coluna(u"CNPJ"), cModelo = q.coluna(u"NF_MODELO"),
              cSerie = q.coluna(u"NF_SERIE"), cNumero = q.coluna(u"NF_NUMERO"),
              cCfop = q.coluna(u"CFOP"), cCst = q.coluna(u"CST"), cCsosn = q.coluna(u"CSOSN"),
              cItem = q.coluna(u"NUM_ITEM"), cIdentificador = q.coluna(u"IDENTIFICADOR"),
              cEstoque = q.coluna(u"ID_ESTOQUE"), cDescricao = q.coluna(u"DESCRICAO"),
              cUnidade = q.coluna(u"UNI_MEDIDA"), cNcm = q.coluna(u"NCM"),
              cQtd = q.coluna(u"QTD_ITEM"), cTotal = q.coluna(u"VLR_TOTAL"),
              cDesc = q.coluna(u"VLR_DESC"), cDespesa = q.coluna(u"VLR_DESPESA"),
              cBase = q.coluna(u"VLR_BC_ICMS"), cBaseSt = q.coluna(u"VLR_BC_ICMS_ST"),
              cIpi = q.coluna(u"VLR_IPI"), cAliquota = q.coluna(u"ALIQ_ICMS"),
              cAliqIpi = q.coluna(u"ALIQ_IPI"), cImpresso = q.coluna(u"IMPRESSO");

    while (q.proxima()) {
        const int item = q.inteiro(cItem);
        QString codigo = q.texto(cIdentificador).trimmed();
        // An item with a blank identifier is coded by its stock id instead. That same code goes
        // into the register 54 line and into its register 75.
        if (codigo.isEmpty()) codigo = q.texto(cEstoque).trimmed();
        const QString modelo = q.texto(cModelo);
        const double aliquota = q.numero(cAliquota);

        // The discount and the expense values are added together into one argument.
        AddLinha(u"54"_s,
                 FmtReg54(q.texto(cCnpj), modelo,
                          SintegraSerieDoc(q.texto(cSerie), modelo,
                                           emissaoPropria(q.texto(cImpresso)), FOp),
                          q.texto(cNumero), SintegraCfop(q.texto(cCfop)), q.texto(cCst).trimmed(),
                          q.texto(cCsosn).trimmed(), QString::number(item), codigo, q.numero(cQtd),
                          q.numero(cTotal), q.numero(cDesc) + q.numero(cDespesa), q.numero(cBase),
                          q.numero(cBaseSt), q.numero(cIpi), aliquota));
        // The product's data for register 75 come from this same item row, including its IPI rate.
        // No Exigir75 call is needed, because the code is passed to Acrescentar75 directly.
        Acrescentar75(codigo, q.texto(cNcm), q.texto(cDescricao), q.texto(cUnidade),
                      q.numero(cAliqIpi), aliquota);
    }
}
