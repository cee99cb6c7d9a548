#include "ConsultasRelatorios.h"

#include "ErroAplicacao.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace ConsultasRelatorios {

namespace {

CampoDados inteiro(const QString& nome) {
    return {nome, TipoCampo::Inteiro, 0};
}
CampoDados texto(const QString& nome, int tamanho) {
    return {nome, TipoCampo::Texto, tamanho};
}
CampoDados data(const QString& nome) {
    return {nome, TipoCampo::Data, 0};
}
CampoDados decimal(const QString& nome) {
    return {nome, TipoCampo::Decimal, 0};
}

QString linhas(const QStringList& texto) {
    return texto.join(u'\n');
}

// The value of a sold item: product, freight, insurance and other costs, less the discount.
const QString valorLinha =
    u"vi.vlr_total + vi.vlr_frete + vi.vlr_seguro + vi.vlr_despesa - vi.vlr_desc"_s;

// The day of the document's last SEFAZ event: data_hora holds day/month/year as text.
const QString dataHora =
    u"cast(substring(data_hora from 7 for 4) || '-' || substring(data_hora from 4 for 2) || "
    u"'-' || substring(data_hora from 1 for 2) as date)"_s;

// One row per sale of each electronic document view: a sale may have had more than one
// transmission, the latest date and the highest status count.
const QString vendaUnica = linhas({
    u"with NFE_UNICA as (select id_nfvenda, max(dt_emissao) as dt_emissao, max(status) as status"_s,
    u"  from v_nfe group by id_nfvenda),"_s,
    u"NFCE_UNICA as (select id_nfvenda, max(dt_emissao) as dt_emissao, max(status) as status"_s,
    u"  from v_nfce group by id_nfvenda)"_s,
});

// Sales whose NF-e or NFC-e was authorised within the period.
const QString vendaAutorizada = linhas({
    u"((nf.nf_modelo = '55' and nfe.dt_emissao BETWEEN :dtin AND :dtfin and nfe.status = 100)"_s,
    u" or (nf.nf_modelo = '65' and nfce.dt_emissao BETWEEN :dtin AND :dtfin and nfce.status = 100))"_s,
});

// Totals of each sold item with its taxes; `comCfop` adds the item's CFOP.
QString totaisItemVenda(bool comCfop) {
    const QString valor = u"tb_nfv_item.vlr_total+tb_nfv_item.vlr_frete+tb_nfv_item.vlr_despesa+"
                          u"tb_nfv_item.vlr_seguro-tb_nfv_item.vlr_desc"_s;
    return linhas({
        u"(select "_s + valor + u" as TotalProd,"_s,
        u"   "_s + valor + u" + coalesce(ipi.vlr_ipi,0) + coalesce(st.vlr_st,0) as Total,"_s,
        u"   tb_nfv_item.vlr_total, tb_nfv_item.vlr_medio, tb_nfv_item.vlr_unit, "
        u"tb_nfv_item.id_nfvenda, icms.vlr_icms, tb_nfv_item.id_nfvitem"_s +
            (comCfop ? u", tb_nfv_item.cfop"_s : QString()),
        u" from tb_nfv_item"_s,
        u" left join tb_nfv_item_icms icms on icms.id_nfvitem = tb_nfv_item.id_nfvitem"_s,
        u" left join tb_nfv_item_ipi ipi on ipi.id_nfvitem = tb_nfv_item.id_nfvitem"_s,
        u" left join tb_nfv_item_st st on st.id_nfvitem = tb_nfv_item.id_nfvitem) item"_s,
    });
}

// The columns of the cancelled and voided NFC-e lists.
QString colunasNFCeEvento() {
    return u"select "_s + dataHora +
           u" as data, nf_numero as Documento, nf_modelo as Mod, nf_serie as Serie, "
           u"id_nfe as Chave, protocolo, vlr_total as Valor, status_des"_s;
}

QList<CampoDados> camposNFCeEvento() {
    return {data(u"DATA"_s),      inteiro(u"DOCUMENTO"_s),    texto(u"MOD"_s, 2),
            texto(u"SERIE"_s, 3), texto(u"CHAVE"_s, 44),      texto(u"PROTOCOLO"_s, 21),
            decimal(u"VALOR"_s),  texto(u"STATUS_DES"_s, 200)};
}

// The sources of the cancelled and voided NF-e lists.
QString origemNFeEvento() {
    return linhas({
        u"from v_nfe"_s,
        u"left join tb_nfvenda nf on nf.id_nfvenda = v_nfe.id_nfvenda"_s,
        u"left join (select id_cliente, nome from tb_cliente) cli on cli.id_cliente = nf.id_cliente"_s,
        u"left join "_s + totaisItemVenda(false) + u" on item.id_nfvenda = nf.id_nfvenda"_s,
    });
}

// Sold items with their product, sale and one-row-per-sale documents.
QString origemItensVendidos() {
    return linhas({
        u"from tb_nfv_item vi"_s,
        u"inner join v_estoque est on est.id_identificador = vi.id_identificador"_s,
        u"inner join tb_nfvenda nf on nf.id_nfvenda = vi.id_nfvenda"_s,
        u"left join NFE_UNICA nfe on nfe.id_nfvenda = vi.id_nfvenda"_s,
        u"left join NFCE_UNICA nfce on nfce.id_nfvenda = vi.id_nfvenda"_s,
    });
}

// The sums of sold quantity, cost, value and profit.
QString somasVenda() {
    return u"SUM(vi.qtd_item) AS qtd_item, SUM(vi.vlr_custo * vi.qtd_item) AS vlr_custo, SUM("_s +
           valorLinha + u") as subtract, SUM(("_s + valorLinha +
           u") - vi.vlr_custo * vi.qtd_item) as subtract_1"_s;
}

// Replaces the first occurrence only: the second placeholder begins with the first.
QString substituirPrimeira(QString texto, const QString& de, const QString& para) {
    const qsizetype at = texto.indexOf(de);
    if (at >= 0) texto.replace(at, de.size(), para);
    return texto;
}

} // namespace

Consulta NFCeChave() {
    return {
        u"NFCeChave"_s,
        linhas({
            u"select dt_emissao, dt_emissao as data, nf_numero as Documento, nf_modelo as Mod,"_s,
            u"  nf_serie as Serie, id_nfe as Chave, protocolo, vlr_total as Valor"_s,
            u"from v_nfce"_s,
            u"where dt_emissao between :dtin and :dtfin and status = 100"_s,
            u"order by dt_emissao, nf_numero asc"_s,
        }),
        {data(u"DT_EMISSAO"_s), data(u"DATA"_s), inteiro(u"DOCUMENTO"_s), texto(u"MOD"_s, 2),
         texto(u"SERIE"_s, 3), texto(u"CHAVE"_s, 44), texto(u"PROTOCOLO"_s, 21),
         decimal(u"VALOR"_s)}};
}

Consulta NFCeCanceladas() {
    return {u"NFCeCanceladas"_s,
            linhas({colunasNFCeEvento(), u"from v_nfce"_s,
                    u"where "_s + dataHora + u" between :dtin and :dtfin and status in (101,135)"_s,
                    u"order by 1,2 asc"_s}),
            camposNFCeEvento()};
}

Consulta NFCeInutiilzada() {
    return {u"NFCeInutiilzada"_s,
            linhas({colunasNFCeEvento(), u"from v_nfce"_s,
                    u"where status = 102 and "_s + dataHora + u" between :dtin and :dtfin"_s,
                    u"order by 1, nf_numero asc"_s}),
            camposNFCeEvento()};
}

Consulta VendasNcm() {
    return {u"VendasNcm"_s,
            linhas({
                vendaUnica,
                u"select est.id_identificador, est.prod_serv, "_s + somasVenda() + u","_s,
                u"  est.cod_ncm, SUM(vi.vlr_desc) AS desconto, SUM(vi.vlr_despesa) AS acrescimo"_s,
                origemItensVendidos(),
                u"where "_s + vendaAutorizada,
                u"and vi.cfop not in ('5929')"_s,
                u"group by est.id_identificador, est.prod_serv, est.cod_ncm"_s,
            }),
            {inteiro(u"ID_IDENTIFICADOR"_s), texto(u"PROD_SERV"_s, 120), decimal(u"QTD_ITEM"_s),
             decimal(u"VLR_CUSTO"_s), decimal(u"SUBTRACT"_s), decimal(u"SUBTRACT_1"_s),
             texto(u"COD_NCM"_s, 8), decimal(u"DESCONTO"_s), decimal(u"ACRESCIMO"_s)}};
}

Consulta vendasNCMGrupo() {
    return {u"vendasNCMGrupo"_s,
            linhas({
                vendaUnica,
                u"select "_s + somasVenda() + u", est.cod_ncm"_s,
                origemItensVendidos(),
                u"where "_s + vendaAutorizada,
                u"and vi.cfop not in ('5929')"_s,
                u"group by est.cod_ncm"_s,
                u"order by est.cod_ncm asc"_s,
            }),
            {decimal(u"QTD_ITEM"_s), decimal(u"VLR_CUSTO"_s), decimal(u"SUBTRACT"_s),
             decimal(u"SUBTRACT_1"_s), texto(u"COD_NCM"_s, 8)}};
}

Consulta vendasTributacao() {
    return {
        u"vendasTributacao"_s,
        linhas({
            u"with NFE_UNICA as (select id_nfvenda, nf_numero, nf_serie, nf_modelo,"_s,
            u"  max(dt_emissao) as dt_emissao, max(status) as status from v_nfe GROUP BY 1,2,3,4),"_s,
            u"NFCE_UNICA as (select id_nfvenda, nf_numero, nf_serie, nf_modelo,"_s,
            u"  max(dt_emissao) as dt_emissao, max(status) as status from v_nfce GROUP BY 1,2,3,4)"_s,
            u"select nf.nf_numero, nf.nf_serie, nf.nf_modelo, nf.dt_emissao, vi.csosn, vi.cfop,"_s,
            u"  COALESCE(SUM(icms.vlr_icms), 0) as vlr_icms, COALESCE(SUM(st.vlr_st), 0) as vlr_st,"_s,
            u"  COALESCE(SUM(ipi.vlr_ipi), 0) as vlr_ipi, COALESCE(SUM(vi.vlr_frete), 0) as vlr_frete,"_s,
            u"  COALESCE(SUM(vi.vlr_seguro), 0) as vlr_seguro,"_s,
            u"  COALESCE(SUM(vi.vlr_despesa), 0) as vlr_despesa, COALESCE(SUM(fcp.vlr_fcp), 0) as vlr_fcp,"_s,
            u"  COALESCE(SUM(vi.vlr_desc), 0) as vlr_desc, COALESCE(SUM("_s + valorLinha +
                u"), 0) as subtract"_s,
            origemItensVendidos(),
            u"left join tb_nat_operacao op on op.id_natope = nf.id_natope"_s,
            u"left join tb_nfv_item_st st on st.id_nfvitem = vi.id_nfvitem"_s,
            u"left join tb_nfv_item_icms icms on icms.id_nfvitem = vi.id_nfvitem"_s,
            u"left join tb_nfv_item_fcp fcp on fcp.id_nfvitem = vi.id_nfvitem"_s,
            u"left join tb_nfv_item_ipi ipi on ipi.id_nfvitem = vi.id_nfvitem"_s,
            u"where "_s + vendaAutorizada,
            u"group by 1,2,3,4,5,6"_s,
        }),
        {inteiro(u"NF_NUMERO"_s), texto(u"NF_SERIE"_s, 3), texto(u"NF_MODELO"_s, 2),
         data(u"DT_EMISSAO"_s), texto(u"CSOSN"_s, 3), texto(u"CFOP"_s, 4), decimal(u"VLR_ICMS"_s),
         decimal(u"VLR_ST"_s), decimal(u"VLR_IPI"_s), decimal(u"VLR_FRETE"_s),
         decimal(u"VLR_SEGURO"_s), decimal(u"VLR_DESPESA"_s), decimal(u"VLR_FCP"_s),
         decimal(u"VLR_DESC"_s), decimal(u"SUBTRACT"_s)}};
}

Consulta vendasNfe() {
    return {
        u"vendasNfe"_s,
        linhas({
            u"select nf_numero, nf_serie, nf_modelo, dt_emissao, cli.nome, sum(totalProd) as vlrMedio,"_s,
            u"  sum(total) as total, nat.descricao, sum(item.vlr_icms) as icms, nat.cfop, nat.descricao"_s,
            u"from v_nfe"_s,
            u"left join (select id_nfvenda, id_cliente, id_natope from tb_nfvenda) nf"_s,
            u"  on nf.id_nfvenda = v_nfe.id_nfvenda"_s,
            u"left join (select id_cliente, nome from v_clientes) cli on cli.id_cliente = nf.id_cliente"_s,
            u"left join "_s + totaisItemVenda(true) + u" on item.id_nfvenda = nf.id_nfvenda"_s,
            u"left join tb_nat_operacao nat on nat.id_natope = nf.id_natope"_s,
            u"where dt_emissao between :dtin and :dtfin and nf_modelo = '55' and v_nfe.status = 100"_s,
            u"  and item.cfop not in ('5929')"_s,
            u"group by 1,2,3,4,5,8,10,11"_s,
            u"order by cfop, nf_numero asc"_s,
        }),
        {inteiro(u"NF_NUMERO"_s), texto(u"NF_SERIE"_s, 3), texto(u"NF_MODELO"_s, 2),
         data(u"DT_EMISSAO"_s), texto(u"NOME"_s, 60), decimal(u"VLRMEDIO"_s), decimal(u"TOTAL"_s),
         texto(u"DESCRICAO"_s, 60), decimal(u"ICMS"_s), texto(u"CFOP"_s, 4),
         texto(u"DESCRICAO_1"_s, 60)}};
}

Consulta VendasCFOP() {
    // The cost of an item line is its unit cost times the quantity, as in the other sales
    // lists: the unit cost alone would understate cost and overstate profit.
    return {
        u"VendasCFOP"_s,
        linhas({
            u"select est.id_identificador, est.prod_serv, sum(vi.qtd_item) as qtd_item,"_s,
            u"  sum(vi.vlr_custo * vi.qtd_item) as vlr_custo, sum("_s + valorLinha +
                u") as subtract,"_s,
            u"  sum(("_s + valorLinha + u") - vi.vlr_custo * vi.qtd_item) as subtract_1,"_s,
            u"  est.cod_ncm,"_s,
            u"  iif(nf.nf_modelo = '55', nfe.nf_numero, nfce.nf_numero) as nf_numero,"_s,
            u"  iif(nf.nf_modelo = '55', nfe.nf_serie, nfce.nf_serie) as nf_serie,"_s,
            u"  iif(nf.nf_modelo = '55', nfe.dt_emissao, nfce.dt_emissao) as dt_emissao,"_s,
            u"  op.id_natope, op.descricao, vi.cfop,"_s,
            u"  iif(nf.nf_modelo = '55', nfe.nf_modelo, nfce.nf_modelo) as nf_modelo"_s,
            u"from v_estoque est"_s,
            u"left join tb_nfv_item vi on vi.id_identificador = est.id_identificador"_s,
            u"left join tb_nfvenda nf on nf.id_nfvenda = vi.id_nfvenda"_s,
            u"left join v_nfe nfe on nfe.id_nfvenda = vi.id_nfvenda"_s,
            u"left join v_nfce nfce on nfce.id_nfvenda = vi.id_nfvenda"_s,
            u"left join tb_nat_operacao op on op.id_natope = nf.id_natope"_s,
            u"where iif(nf.nf_modelo = '55', nfe.dt_emissao, nfce.dt_emissao) between :dtin and :dtfin"_s,
            u"  and (case when nf.nf_modelo = '55' then nfe.status when nf.nf_modelo = '65' "
            u"then nfce.status end) =  100"_s,
            u"group by 1,2,7,8,9,10,11,12,13,14"_s,
            u"order by 8,10 asc"_s,
        }),
        {inteiro(u"ID_IDENTIFICADOR"_s), texto(u"PROD_SERV"_s, 120), decimal(u"QTD_ITEM"_s),
         decimal(u"VLR_CUSTO"_s), decimal(u"SUBTRACT"_s), decimal(u"SUBTRACT_1"_s),
         texto(u"COD_NCM"_s, 8), inteiro(u"NF_NUMERO"_s), texto(u"NF_SERIE"_s, 3),
         data(u"DT_EMISSAO"_s), inteiro(u"ID_NATOPE"_s), texto(u"DESCRICAO"_s, 60),
         texto(u"CFOP"_s, 4), texto(u"NF_MODELO"_s, 2)}};
}

Consulta VendasMono(bool monofasica, const QString& filtroCst, const QString& filtroCstIgnorar) {
    const QString sql = linhas({
        u"select est.id_identificador, prod_serv, sum(qtd_item) as qtd_item,"_s,
        u"  sum(vlr_custo*qtd_Item) as vlr_custo, sum("_s + valorLinha + u") as VlrVenda,"_s,
        u"  sum(("_s + valorLinha + u") - vlr_custo*qtd_item) as VlrLucro,"_s,
        u"  est.cod_ncm, pis.cst_pis as cst_pis, null as cst_cofins, null as cst_icms,"_s,
        u"  sum(coalesce(pis.vlr_pis,0)) as VlrPis,"_s,
        u"  cast(sum(coalesce(cofins.vlr_cofins,0)) as decimal(15,2)) as VlrCofins,"_s,
        monofasica ? u"  nf.dt_emissao,"_s : u"  min(nf.dt_emissao) as dt_emissao,"_s,
        u"  pis.aliq_pis as pis, cofins.aliq_cofins as cofins, vi.cfop"_s,
        u"from tb_nfv_item vi"_s,
        u"left join v_estoque est on vi.id_identificador = est.id_identificador"_s,
        u"left join tb_nfvenda nf on nf.id_nfvenda = vi.id_nfvenda"_s,
        u"inner join tb_nfv_item_pis pis on pis.id_nfvitem = vi.id_nfvitem"_s,
        u"inner join tb_nfv_item_cofins cofins on cofins.id_nfvitem = vi.id_nfvitem"_s,
        u"left join v_nfe nfe on nfe.id_nfvenda = vi.id_nfvenda"_s,
        u"left join v_nfce nfce on nfce.id_nfvenda = vi.id_nfvenda"_s,
        u"where iif(nf.nf_modelo = '55', nfe.dt_emissao, nfce.dt_emissao) between :dtin and :dtfin "
        u"and FILTRO_CSTPIS and FILTRO_CSTPISIG and (case when nf.nf_modelo = '55' then "
        u"nfe.status else nfce.status end) = 100 and vi.cfop not in ('5929')"_s,
        monofasica ? u"group by 1,2,7,8,9,10,13,14,15,16 "_s : u"group by 1,2,7,8,14,15,16 "_s,
        monofasica ? u"order by 13,8, id_identificador asc"_s
                   : u"order by cst_pis, id_identificador asc"_s,
    });
    return {u"VendasMono"_s,
            substituirPrimeira(substituirPrimeira(sql, u"FILTRO_CSTPIS"_s, filtroCst),
                               u"FILTRO_CSTPISIG"_s, filtroCstIgnorar),
            {inteiro(u"ID_IDENTIFICADOR"_s), texto(u"PROD_SERV"_s, 120), decimal(u"QTD_ITEM"_s),
             decimal(u"VLR_CUSTO"_s), decimal(u"VLRVENDA"_s), decimal(u"VLRLUCRO"_s),
             texto(u"COD_NCM"_s, 8), texto(u"CST_PIS"_s, 3), texto(u"CST_COFINS"_s, 1),
             texto(u"CST_ICMS"_s, 3), decimal(u"VLRPIS"_s), decimal(u"VLRCOFINS"_s),
             data(u"DT_EMISSAO"_s), decimal(u"PIS"_s), decimal(u"COFINS"_s), texto(u"CFOP"_s, 4)}};
}

Consulta NfeCanceladas() {
    return {
        u"NfeCanceladas"_s,
        linhas({
            u"select "_s + dataHora +
                u" as dt_emissao, v_nfe.nf_numero, cli.nome, v_nfe.nf_modelo,"_s,
            u"  sum(coalesce(total,0)) as total, v_nfe.nf_serie, status_des, v_nfe.id_nfe as chave"_s,
            origemNFeEvento(),
            u"where v_nfe.status in (101,135) and "_s + dataHora +
                u" between :dtin and :dtfin and v_nfe.nf_modelo = 55"_s,
            u"group by 1,2,3,4,6,7,8"_s,
            u"order by 1,2 asc"_s,
        }),
        {data(u"DT_EMISSAO"_s), inteiro(u"NF_NUMERO"_s), texto(u"NOME"_s, 60),
         texto(u"NF_MODELO"_s, 2), decimal(u"TOTAL"_s), texto(u"NF_SERIE"_s, 3),
         texto(u"STATUS_DES"_s, 200), texto(u"CHAVE"_s, 44)}};
}

Consulta NfeInutilizadas() {
    return {u"NfeInutilizadas"_s,
            linhas({
                u"select v_nfe.nf_numero, v_nfe.nf_serie, v_nfe.nf_modelo, "_s + dataHora +
                    u" as dt_emissao,"_s,
                u"  cli.nome, status_des, sum(coalesce(total,0)) as total, v_nfe.id_nfe as chave"_s,
                origemNFeEvento(),
                u"where v_nfe.status = 102 and "_s + dataHora +
                    u" between :dtin and :dtfin and v_nfe.nf_modelo = 55"_s,
                u"group by 1,2,3,4,5,6,8"_s,
                u"order by 4,1 asc"_s,
            }),
            {inteiro(u"NF_NUMERO"_s), texto(u"NF_SERIE"_s, 3), texto(u"NF_MODELO"_s, 2),
             data(u"DT_EMISSAO"_s), texto(u"NOME"_s, 60), texto(u"STATUS_DES"_s, 200),
             decimal(u"TOTAL"_s), texto(u"CHAVE"_s, 44)}};
}

Consulta NfCompras() {
    const QString valor = u"tb_nfc_item.vlr_total+tb_nfc_item.vlr_frete+tb_nfc_item.vlr_despesa+"
                          u"tb_nfc_item.vlr_seguro-tb_nfc_item.vlr_desc"_s;
    return {
        u"NfCompras"_s,
        linhas({
            u"select nfc.nf_numero, nfc.nf_serie, nfc.nf_modelo, nf.dt_emissao, nf.dt_entrada,"_s,
            u"  nfc.cfop, fornec.nome, sum(item.vlr_total) as TotalProd, sum(total) as totalNF,"_s,
            u"  sum(coalesce(item.vlr_icms,0)) as icms, nat.descricao, item.cfop, nf.id_nfcompra"_s,
            u"from v_nfc nfc"_s,
            u"left join tb_nfcompra nf on nf.id_nfcompra = nfc.id_nfcompra"_s,
            u"left join tb_fornecedor fornec on fornec.id_fornec = nf.id_fornec"_s,
            u"left join (select "_s + valor + u" as TotalProd,"_s,
            u"   "_s + valor + u" + coalesce(ipi.vlr_ipi,0) + coalesce(st.vlr_st,0)"_s,
            u"   - coalesce(tb_nfc_item.vlr_icm_deso,0) + coalesce(fcp.vlr_fcp_st,0) as Total,"_s,
            u"   tb_nfc_item.vlr_total, tb_nfc_item.vlr_unit, tb_nfc_item.id_nfcompra, icms.vlr_icms,"_s,
            u"   tb_nfc_item.id_nfcitem, tb_nfc_item.cfop"_s,
            u" from tb_nfc_item"_s,
            u" left join tb_nfc_item_icms icms on icms.id_nfcitem = tb_nfc_item.id_nfcitem"_s,
            u" left join tb_nfc_item_ipi ipi on ipi.id_nfcitem = tb_nfc_item.id_nfcitem"_s,
            u" left join tb_nfc_item_st st on st.id_nfcitem = tb_nfc_item.id_nfcitem"_s,
            u" left join tb_nfc_item_fcp fcp on fcp.id_nfcitem = tb_nfc_item.id_nfcitem) item"_s,
            u"  on item.id_nfcompra = nf.id_nfcompra"_s,
            u"left join tb_nat_operacao nat on nat.id_natope = nf.id_natope"_s,
            u"where nf.dt_entrada between :dtin and :dtfin and nf.status <> 'C'"_s,
            u"group by 1,2,3,4,5,6,7,11,12,13"_s,
            u"order by nf.dt_entrada, nf.id_nfcompra, nfc.cfop, item.cfop asc"_s,
        }),
        {inteiro(u"NF_NUMERO"_s),
         texto(u"NF_SERIE"_s, 3),
         texto(u"NF_MODELO"_s, 2),
         data(u"DT_EMISSAO"_s),
         data(u"DT_ENTRADA"_s),
         texto(u"CFOP"_s, 5),
         texto(u"NOME"_s, 60),
         decimal(u"TOTALPROD"_s),
         decimal(u"TOTALNF"_s),
         decimal(u"ICMS"_s),
         texto(u"DESCRICAO"_s, 60),
         texto(u"CFOP_1"_s, 4),
         {}}};
}

QString filtroCstPis(const QString& texto, bool ignorar) {
    const QString lista = texto.trimmed();
    if (lista.isEmpty()) return u"1=1"_s;
    static const QRegularExpression codigo(u"^\\d{1,3}$"_s);
    QStringList codigos = lista.split(u',');
    for (QString& c : codigos) {
        c = c.trimmed();
        if (!codigo.match(c).hasMatch()) {
            throw ErroAplicacao(
                u"CST Pis/Cofins inválido na aba Parâmetros: \"%1\". Use códigos separados por "
                u"vírgula, por exemplo 04,06."_s.arg(texto));
        }
    }
    if (codigos.size() > 1) {
        return (ignorar ? u"pis.cst_pis not IN ("_s : u"pis.cst_pis IN ("_s) + u"'"_s +
               codigos.join(u"','"_s) + u"')"_s;
    }
    return (ignorar ? u"pis.cst_pis not in ("_s : u"pis.cst_pis in ("_s) + codigos[0] + u")"_s;
}

ConjuntoDados abrir(const QSqlDatabase& conexao, const Consulta& consulta, const QDate& dtin,
                    const QDate& dtfin, const QString& nome) {
    QSqlQuery instrucao(conexao);
    // Rows are read once, in order, straight into the data set.
    instrucao.setForwardOnly(true);
    if (!instrucao.prepare(consulta.sql)) {
        throw ErroAplicacao(u"Erro ao preparar a consulta %1: %2"_s.arg(
            consulta.nome, instrucao.lastError().text()));
    }
    instrucao.bindValue(u":dtin"_s, dtin);
    instrucao.bindValue(u":dtfin"_s, dtfin);
    if (!instrucao.exec()) {
        throw ErroAplicacao(
            u"Erro na consulta %1: %2"_s.arg(consulta.nome, instrucao.lastError().text()));
    }
    ConjuntoDados conjunto = ConjuntoDados::daConsulta(nome, consulta.colunas, instrucao);
    if (instrucao.lastError().isValid()) {
        throw ErroAplicacao(
            u"Erro na consulta %1: %2"_s.arg(consulta.nome, instrucao.lastError().text()));
    }
    return conjunto;
}

} // namespace ConsultasRelatorios
