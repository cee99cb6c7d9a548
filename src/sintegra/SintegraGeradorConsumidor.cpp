// Retail sales of the period: the fiscal printer's registers 60M, 60D and 60R, the consumer
// documents' registers 61 and 61R, and the register 75 of the consumer documents' products.
#include "ErroAplicacao.h"
#include "SintegraConsulta.h"
#include "SintegraFmt.h"
#include "SintegraGerador.h"
#include "SintegraRegras.h"

#include <optional>

using namespace Qt::StringLiterals;

// Each of the three parts runs only when its option is set; 60R also depends on Tipo60R alone, so
// it can be written without 60M or 60D.
void TSintegraGerador::Gerar60() {
    if (FOp.Tipo60M) {
        Log(u"Gerando tipo 60M..."_s);
        TSintegraConsulta q(FConn,
                            u"select DT_MOVTO, FABRICACAO, CAIXA, COO_INICIAL, COO_FINAL, CRZ, "
                            u"CRO, coalesce(TOT_BRUTO,0) TOT_BRUTO, coalesce(VLR_TOTALF,0) "
                            u"VLR_TOTALF from V_SINTEGRA_60M where DT_MOVTO between :di and :df "
                            u"order by DT_MOVTO"_s,
                            Periodo());
        // Column positions are looked up by name once, before the loop, and reused for every row.
        const int cMovto = q.coluna(u"DT_MOVTO"), cFabricacao = q.coluna(u"FABRICACAO"),
                  cCaixa = q.coluna(u"CAIXA"), cCooIni = q.coluna(u"COO_INICIAL"),
                  cCooFin = q.coluna(u"COO_FINAL"), cCrz = q.coluna(u"CRZ"),
                  cCro = q.coluna(u"CRO"), cBruto = q.coluna(u"TOT_BRUTO"),
                  cGt = q.coluna(u"VLR_TOTALF");
        while (q.proxima()) {
            // "2D": the model code of a fiscal printer's coupon (Convênio ICMS 57/95).
            AddLinha(u"60M"_s,
                     FmtReg60M(q.data(cMovto), q.texto(cFabricacao), q.texto(cCaixa), u"2D",
                               q.inteiro(cCooIni), q.inteiro(cCooFin), q.inteiro(cCrz),
                               q.inteiro(cCro), q.numero(cBruto), q.numero(cGt)));
        }
    }

    if (FOp.Tipo60D) {
        Log(u"Gerando tipo 60D..."_s);
        TSintegraConsulta q(
            FConn,
            u"select DT_CUPOM, FABRICACAO, IDENTIFICADOR, COD_TOTALP, coalesce(QT_TOTAL,0) "
            u"QT_TOTAL, coalesce(VLR_TOTAL,0) VLR_TOTAL, coalesce(VLR_ICMS,0) VLR_ICMS, "
            u"coalesce(ALIQ_ICMS,0) ALIQ_ICMS from V_SINTEGRA_60D where DT_CUPOM between :di and "
            u":df order by DT_CUPOM, IDENTIFICADOR"_s,
            Periodo());
        const int cCupom = q.coluna(u"DT_CUPOM"), cFabricacao = q.coluna(u"FABRICACAO"),
                  cCodigo = q.coluna(u"IDENTIFICADOR"), cTotalizador = q.coluna(u"COD_TOTALP"),
                  cQtd = q.coluna(u"QT_TOTAL"), cTotal = q.coluna(u"VLR_TOTAL"),
                  cIcms = q.coluna(u"VLR_ICMS");
        // Each row becomes one 60D line, and its product code is noted so the file also gets that
        // product's register 75.
        while (q.proxima()) {
            const double total = q.numero(cTotal);
            const QString codigo = q.texto(cCodigo);
            AddLinha(u"60D"_s,
                     FmtReg60D(q.data(cCupom), q.texto(cFabricacao), codigo, q.texto(cTotalizador),
                               q.numero(cQtd), total, total, q.numero(cIcms)));
            Exigir75(codigo);
        }
    }

    if (FOp.Tipo60R) Gerar60R();
}

void TSintegraGerador::Gerar60R() {
    Log(u"Gerando tipo 60R..."_s);
    // Every 60R line carries the month and year of the period's last day, even for rows of earlier
    // months. For example, a period ending 15 March 2024 gives "032024".
    const QString mesAno = FDataFin.toString(u"MMyyyy"_s);
    const QString colunas =
        u"select MES_ANO, IDENTIFICADOR, COD_TOTALP, coalesce(QTIDADE,0) QTIDADE, "
        u"coalesce(VLR_TOTAL,0) VLR_TOTAL, coalesce(VLR_ICM,0) VLR_ICM from V_SINTEGRA_60R where "_s;

    // The rows of the months that begin in the period, or of the period's last month. The
    // month's first day is built as day.month.year: Firebird reads "01/3/2024" as 3 January.
    std::optional<TSintegraConsulta> q;
    // The first row is read inside the try. This way an error from reading the rows, and not only
    // from preparing the query, also switches to the fallback query.
    bool temLinha = false;
    try {
        QVariantMap parametros = Periodo();
        // For example, a period ending in March 2024 gives ":ma" = "3/2024". The cast turns
        // "3/2024" into '01.3.2024', which is 1 March 2024.
        parametros.insert(u"ma"_s, FDataFin.toString(u"M/yyyy"_s));
        q.emplace(FConn,
                  colunas + u"cast('01.'||replace(MES_ANO,'/','.') as date) between :di and :df "
                            u"or MES_ANO = :ma"_s,
                  parametros);
        temLinha = q->proxima();
    } catch (const ErroAplicacao&) {
        // A view whose MES_ANO is in another form: the rows of the year.
        q.reset();
        // The fallback ignores the period. With "2024" it matches every MES_ANO that contains the
        // year, so it returns every month of that year. An error here is not caught and stops the
        // run.
        q.emplace(FConn, colunas + u"MES_ANO containing :ma"_s,
                  QVariantMap{{u"ma"_s, FDataFin.toString(u"yyyy"_s)}});
        temLinha = q->proxima();
    }
    const int cCodigo = q->coluna(u"IDENTIFICADOR"), cTotalizador = q->coluna(u"COD_TOTALP"),
              cQtd = q->coluna(u"QTIDADE"), cTotal = q->coluna(u"VLR_TOTAL");
    // The loop starts from the row already read inside the try, so it must not call proxima()
    // before its first pass.
    for (; temLinha; temLinha = q->proxima()) {
        const double total = q->numero(cTotal);
        const QString codigo = q->texto(cCodigo);
        AddLinha(u"60R"_s,
                 FmtReg60R(mesAno, codigo, q->texto(cTotalizador), q->numero(cQtd), total, total));
        Exigir75(codigo);
    }
}

void TSintegraGerador::Gerar61() {
    // This early return also skips 61R and the consumer register 75, so both depend on Tipo61 too.
    if (!FOp.Tipo61) return;

    Log(u"Gerando tipo 61 (NFC-e / série D)..."_s);
    {
        // One line per day, model, series and rate. The numbers form a range from the lowest to
        // the highest. For example, documents 101, 102 and 105 of one day, model, series and rate
        // give a single line from 101 to 105. Freight and insurance are added into the "outras"
        // value.
        TSintegraConsulta q(
            FConn,
            u"select cast(coalesce(DT_EMISSAO, DT_DOC) as date) as DIA, COD_MODELO, SER, "
            u"coalesce(ALIQ_ICMS,0) ALIQ_ICMS, min(NUM_DOC) NUM_INI, max(NUM_DOC) NUM_FIN, "
            u"sum(coalesce(VL_TOTAL,0)) VL_TOTAL, sum(coalesce(VL_BC_ICMS,0)) VL_BC_ICMS, "
            u"sum(coalesce(VL_ICMS,0)) VL_ICMS, "
            u"sum(coalesce(VL_OUTRAS,0)+coalesce(VL_FRETE,0)+coalesce(VL_SEGURO,0)) VL_OUTRAS "
            u"from V_SINTEGRA_61 where coalesce(DT_EMISSAO, DT_DOC) between :di and :df and "
            u"coalesce(STATUS_NFE, '100') in ('100','','E') and SITUACAO not in ('C','X','S') "
            u"group by 1,2,3,4 order by 1,2,3,4"_s,
            Periodo());
        const int cDia = q.coluna(u"DIA"), cModelo = q.coluna(u"COD_MODELO"),
                  cSerie = q.coluna(u"SER"), cAliquota = q.coluna(u"ALIQ_ICMS"),
                  cIni = q.coluna(u"NUM_INI"), cFin = q.coluna(u"NUM_FIN"),
                  cTotal = q.coluna(u"VL_TOTAL"), cBase = q.coluna(u"VL_BC_ICMS"),
                  cIcms = q.coluna(u"VL_ICMS"), cOutras = q.coluna(u"VL_OUTRAS");
        while (q.proxima()) {
            QString modelo = q.texto(cModelo).trimmed();
            // A row whose model is blank is written as model "65".
            if (modelo.isEmpty()) modelo = u"65"_s;
            // The true argument treats every consumer document as issued by the shop itself when
            // its series is chosen.
            AddLinha(u"61"_s,
                     FmtReg61(q.data(cDia), modelo,
                              SintegraSerieDoc(q.texto(cSerie), modelo, true, FOp), QString(),
                              q.inteiro(cIni), q.inteiro(cFin), q.numero(cTotal), q.numero(cBase),
                              q.numero(cIcms), 0, q.numero(cOutras), q.numero(cAliquota)));
        }
    }

    if (FOp.Tipo61R) {
        Log(u"Gerando tipo 61R (resumo por item)..."_s);
        const QString mesAno = FDataFin.toString(u"MMyyyy"_s);
        // The rows are grouped by product and rate, so a product sold at two rates gives two 61R
        // lines. Rows with no identifier are left out, so no empty code is written or noted.
        TSintegraConsulta q(
            FConn,
            u"select IDENTIFICADOR, coalesce(ALIQ_ICMS,0) ALIQ_ICMS, sum(coalesce(QTD_ITEM,0)) "
            u"QTD, sum(coalesce(VL_TOTAL,0)) VLR, sum(coalesce(VL_BC_ICMS,0)) BASE from "
            u"V_SINTEGRA_61 where coalesce(DT_EMISSAO, DT_DOC) between :di and :df and "
            u"coalesce(STATUS_NFE, '100') in ('100','','E') and SITUACAO not in ('C','X','S') "
            u"and IDENTIFICADOR is not null group by IDENTIFICADOR, coalesce(ALIQ_ICMS,0) order "
            u"by IDENTIFICADOR, coalesce(ALIQ_ICMS,0)"_s,
            Periodo());
        const int cCodigo = q.coluna(u"IDENTIFICADOR"), cAliquota = q.coluna(u"ALIQ_ICMS"),
                  cQtd = q.coluna(u"QTD"), cValor = q.coluna(u"VLR"), cBase = q.coluna(u"BASE");
        while (q.proxima()) {
            // The code is trimmed before it is written and noted, so the same text appears in the
            // 61R line and in the register 75 request.
            const QString codigo = q.texto(cCodigo).trimmed();
            AddLinha(u"61R"_s, FmtReg61R(mesAno, codigo, q.numero(cQtd), q.numero(cValor),
                                         q.numero(cBase), q.numero(cAliquota)));
            Exigir75(codigo);
        }
    }

    // This step runs whenever Tipo61 is set, whether or not Tipo61R is.
    Gerar75Consumidor();
}

void TSintegraGerador::Gerar75Consumidor() {
    // The products' own register 75 must not stop the file; its failure is reported, not
    // hidden, since the file then lacks the codes of these products.
    try {
        // This view is filtered on DT_DOC alone, not on coalesce(DT_EMISSAO, DT_DOC) as in the 61
        // queries. The rows are distinct over all the selected columns, so one product with two
        // rates gives two rows.
        TSintegraConsulta q(FConn,
                            u"select distinct IDENTIFICADOR, NCM, DESCRICAO, UNI_MEDIDA, "
                            u"coalesce(ALIQ_ICMS,0) ALIQ_ICMS from V_SINTEGRA_61_75 where DT_DOC "
                            u"between :di and :df and IDENTIFICADOR is not null"_s,
                            Periodo());
        const int cCodigo = q.coluna(u"IDENTIFICADOR"), cNcm = q.coluna(u"NCM"),
                  cDescricao = q.coluna(u"DESCRICAO"), cUnidade = q.coluna(u"UNI_MEDIDA"),
                  cAliquota = q.coluna(u"ALIQ_ICMS");
        while (q.proxima()) {
            // The IPI rate is passed as 0 for every consumer product.
            Acrescentar75(q.texto(cCodigo), q.texto(cNcm), q.texto(cDescricao), q.texto(cUnidade),
                          0, q.numero(cAliquota));
        }
    } catch (const ErroAplicacao& e) {
        // Only ErroAplicacao is caught. Lines added before the failure stay in the file.
        Log(u"Tipo 75 das NFC-e ignorado: "_s + e.mensagem());
    }
}
