-- What the Sintegra file is made from: customers, the ICMS/IPI/ST data of invoice items,
-- transport documents (CT-e), stock per location and inventories, the fiscal printer (ECF)
-- with its coupons and returns, and the views the generator reads.
--
-- Every date column that a view offers for the period filter is a DATE, never a TIMESTAMP:
-- the generator compares it with the first and last day of the period, and a timestamp of
-- the last day's afternoon would fall outside.
--
-- Tax values of an item live in tables of their own, keyed by the item, as the ERP keeps
-- them; the item tables get no column named like a product column (see 040_compras.sql).

-- Customers: one row each, with the company (CNPJ) or the person (CPF) in a table of its own.
create table tb_cliente (
    id_cliente  integer not null,
    nome        varchar(60) not null,
    id_cidade   integer,
    constraint pk_tb_cliente primary key (id_cliente),
    constraint fk_tb_cliente_cidade foreign key (id_cidade) references tb_cidade_sis (id_cidade)
);

create table tb_cli_pj (
    id_cliente  integer not null,
    cnpj        varchar(18),
    insc_estad  varchar(16),
    constraint pk_tb_cli_pj primary key (id_cliente),
    constraint fk_tb_cli_pj_cliente foreign key (id_cliente)
        references tb_cliente (id_cliente) on delete cascade
);

create table tb_cli_pf (
    id_cliente  integer not null,
    cpf         varchar(14),
    identidade  varchar(20),
    constraint pk_tb_cli_pf primary key (id_cliente),
    constraint fk_tb_cli_pf_cliente foreign key (id_cliente)
        references tb_cliente (id_cliente) on delete cascade
);

-- Moment the NF-e/NFC-e was authorised; the item's number within its document (nItem).
alter table tb_nfvenda add dt_autorizacao timestamp;
alter table tb_nfv_item add num_item smallint;
alter table tb_nfc_item add num_item smallint;

create table tb_nfv_item_icms (
    id_nfvitem  integer not null,
    cst_icms    varchar(3),
    aliq_icms   numeric(9,2),
    vlr_bc_icms numeric(18,2),
    vlr_icms    numeric(18,2),
    constraint pk_tb_nfv_item_icms primary key (id_nfvitem),
    constraint fk_tb_nfv_item_icms_item foreign key (id_nfvitem)
        references tb_nfv_item (id_nfvitem) on delete cascade
);

create table tb_nfv_item_ipi (
    id_nfvitem  integer not null,
    aliq_ipi    numeric(9,2),
    vlr_ipi     numeric(18,2),
    constraint pk_tb_nfv_item_ipi primary key (id_nfvitem),
    constraint fk_tb_nfv_item_ipi_item foreign key (id_nfvitem)
        references tb_nfv_item (id_nfvitem) on delete cascade
);

create table tb_nfv_item_st (
    id_nfvitem  integer not null,
    vlr_bc_st   numeric(18,2),
    vlr_st      numeric(18,2),
    constraint pk_tb_nfv_item_st primary key (id_nfvitem),
    constraint fk_tb_nfv_item_st_item foreign key (id_nfvitem)
        references tb_nfv_item (id_nfvitem) on delete cascade
);

create table tb_nfc_item_icms (
    id_nfcitem  integer not null,
    cst_icms    varchar(3),
    csosn_icms  varchar(3),
    aliq_icms   numeric(9,2),
    vlr_bc_icms numeric(18,2),
    vlr_icms    numeric(18,2),
    constraint pk_tb_nfc_item_icms primary key (id_nfcitem),
    constraint fk_tb_nfc_item_icms_item foreign key (id_nfcitem)
        references tb_nfc_item (id_nfcitem) on delete cascade
);

create table tb_nfc_item_ipi (
    id_nfcitem  integer not null,
    aliq_ipi    numeric(9,2),
    vlr_ipi     numeric(18,2),
    constraint pk_tb_nfc_item_ipi primary key (id_nfcitem),
    constraint fk_tb_nfc_item_ipi_item foreign key (id_nfcitem)
        references tb_nfc_item (id_nfcitem) on delete cascade
);

create table tb_nfc_item_st (
    id_nfcitem  integer not null,
    vlr_bc_st   numeric(18,2),
    vlr_st      numeric(18,2),
    constraint pk_tb_nfc_item_st primary key (id_nfcitem),
    constraint fk_tb_nfc_item_st_item foreign key (id_nfcitem)
        references tb_nfc_item (id_nfcitem) on delete cascade
);

-- Transport documents (CT-e, model 57). The party is the service taker, else the recipient,
-- else the sender. STATUS: 'N' normal, 'C' cancelled, empty when not yet sent.
-- TOMADOR_SERVICO: who takes (pays for) the service, as the CT-e codes it: 0 sender,
-- 1 dispatcher, 2 receiver, 3 recipient, 4 other.
create table tb_cte (
    id_cte              integer not null,
    ct_modelo           varchar(2) default '57' not null,
    ct_serie            varchar(3),
    ct_numero           integer,
    dt_emissao          date,
    cfop                varchar(4),
    vtprest             numeric(18,2),
    icms_base           numeric(18,2),
    icms_valor          numeric(18,2),
    status              char(1),
    tomador_servico     smallint,
    id_tomador_servico  integer,
    id_destinatario     integer,
    id_remetente        integer,
    constraint pk_tb_cte primary key (id_cte)
);

create index ix_tb_cte_emissao on tb_cte (dt_emissao);

-- Current stock of a product per stock location (shop, warehouse ...).
create table tb_estoque_locais (
    id_estoque  integer not null,
    id_local    integer not null,
    qtd_atual   numeric(18,4),
    constraint pk_tb_estoque_locais primary key (id_estoque, id_local),
    constraint fk_tb_estoque_locais_est foreign key (id_estoque)
        references tb_estoque (id_estoque) on delete cascade
);

-- Inventories taken on a base date, one row per product identifier.
create table tb_inventario (
    id_inventario    integer not null,
    id_identificador integer not null,
    data_base        date not null,
    qtd_atual        numeric(18,4),
    prc_custo        numeric(18,4),
    prc_medio        numeric(18,4),
    constraint pk_tb_inventario primary key (id_inventario)
);

create index ix_tb_inventario_data_base on tb_inventario (data_base);

-- Fiscal printer (ECF): its daily reduction Z, its coupons and their items. COD_TOTALP is
-- the printer's tax totalizer ("1800" for 18%, "F", "I", "N").
create table tb_ecf_reducaoz (
    id_reducaoz integer not null,
    fabricacao  varchar(20) not null,
    caixa       varchar(3),
    dt_movto    date not null,
    coo_inicial integer,
    coo_final   integer,
    crz         integer,
    cro         integer,
    tot_bruto   numeric(18,2),
    vlr_totalf  numeric(18,2),
    constraint pk_tb_ecf_reducaoz primary key (id_reducaoz)
);

create index ix_tb_ecf_reducaoz_movto on tb_ecf_reducaoz (dt_movto);

-- STATUS: 'N' normal, 'C' cancelled.
create table tb_cupom (
    id_cupom    integer not null,
    fabricacao  varchar(20) not null,
    caixa       varchar(3),
    coo         integer not null,
    dt_cupom    date not null,
    status      char(1) default 'N' not null,
    constraint pk_tb_cupom primary key (id_cupom)
);

create index ix_tb_cupom_data on tb_cupom (dt_cupom);

create table tb_cupom_item (
    id_cupomitem     integer not null,
    id_cupom         integer not null,
    num_item         smallint not null,
    id_identificador integer,
    qtd_item         numeric(18,4) default 0 not null,
    vlr_unit         numeric(18,4) default 0 not null,
    vlr_total        numeric(18,2) default 0 not null,
    cod_totalp       varchar(4),
    aliq_icms        numeric(9,2),
    vlr_icms         numeric(18,2),
    cancelado        char(1) default 'N' not null,
    constraint pk_tb_cupom_item primary key (id_cupomitem),
    constraint fk_tb_cupom_item_cupom foreign key (id_cupom)
        references tb_cupom (id_cupom) on delete cascade
);

-- An item brought back by the customer, with the entry invoice that took it in (when made).
create table tb_cupom_item_dev (
    id_cupomitem integer not null,
    id_nfcompra  integer,
    qtd_item     numeric(18,4),
    constraint pk_tb_cupom_item_dev primary key (id_cupomitem),
    constraint fk_tb_cupom_item_dev_item foreign key (id_cupomitem)
        references tb_cupom_item (id_cupomitem) on delete cascade,
    constraint fk_tb_cupom_item_dev_nf foreign key (id_nfcompra)
        references tb_nfcompra (id_nfcompra)
);

-- Invoices per document, CFOP and ICMS rate: the shop's own sales (IMPRESSO 'P') and the
-- purchases it received (IMPRESSO 'T'). Consumer documents (NFC-e) have views of their own:
-- leaving them out here spares the grouping of every coupon item. A received invoice is dated by its entry in the
-- shop, which stands for the authorisation of the shop's own. STATUS is the Sintegra
-- situation: 'N' normal, 'S' cancelled, 'X' voided number.
create view V_SINTEGRA_50_53 (
    CPF_CNPJ, IE, UF, DT_EMISSAO, DATA_AUTORIZACAO, NF_MODELO, NF_SERIE, NF_NUMERO, CFOP,
    IMPRESSO, VLR_TOTAL, VLR_BASE_ICMS, VLR_ICMS, VLR_BC_ICMS_ST, VLR_ICMS_ST, ALIQ_ICMS,
    VLR_IPI, STATUS, STATUS_NFE
) as
select coalesce(pj.cnpj, pf.cpf), pj.insc_estad, cid.sigla_uf, nf.dt_emissao,
       cast(nf.dt_autorizacao as date), nf.nf_modelo, nf.nf_serie, nf.nf_numero, vi.cfop,
       cast('P' as char(1)),
       sum(vi.vlr_total + vi.vlr_frete + vi.vlr_seguro + vi.vlr_despesa - vi.vlr_desc),
       sum(coalesce(icms.vlr_bc_icms, 0)), sum(coalesce(icms.vlr_icms, 0)),
       sum(coalesce(st.vlr_bc_st, 0)), sum(coalesce(st.vlr_st, 0)), coalesce(icms.aliq_icms, 0),
       sum(coalesce(ipi.vlr_ipi, 0)),
       cast(case when nf.status in (101, 135) then 'S' when nf.status = 102 then 'X' else 'N' end
            as char(1)),
       cast(nf.status as varchar(3))
from tb_nfvenda nf
join tb_nfv_item vi on vi.id_nfvenda = nf.id_nfvenda
left join tb_nfv_item_icms icms on icms.id_nfvitem = vi.id_nfvitem
left join tb_nfv_item_ipi ipi on ipi.id_nfvitem = vi.id_nfvitem
left join tb_nfv_item_st st on st.id_nfvitem = vi.id_nfvitem
left join tb_cliente cl on cl.id_cliente = nf.id_cliente
left join tb_cli_pj pj on pj.id_cliente = cl.id_cliente
left join tb_cli_pf pf on pf.id_cliente = cl.id_cliente
left join tb_cidade_sis cid on cid.id_cidade = cl.id_cidade
where nf.nf_modelo <> '65'
group by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 18, 19
union all
select f.cnpj, f.insc_estad, cid.sigla_uf, nf.dt_emissao, nf.dt_entrada, nf.nf_modelo,
       nf.nf_serie, nf.nf_numero, vi.cfop, cast('T' as char(1)),
       sum(vi.vlr_total + vi.vlr_frete + vi.vlr_seguro + vi.vlr_despesa - vi.vlr_desc),
       sum(coalesce(icms.vlr_bc_icms, 0)), sum(coalesce(icms.vlr_icms, 0)),
       sum(coalesce(st.vlr_bc_st, 0)), sum(coalesce(st.vlr_st, 0)), coalesce(icms.aliq_icms, 0),
       sum(coalesce(ipi.vlr_ipi, 0)),
       cast(case when nf.status = 'C' then 'S' else 'N' end as char(1)),
       cast(null as varchar(3))
from tb_nfcompra nf
join tb_nfc_item vi on vi.id_nfcompra = nf.id_nfcompra
left join tb_nfc_item_icms icms on icms.id_nfcitem = vi.id_nfcitem
left join tb_nfc_item_ipi ipi on ipi.id_nfcitem = vi.id_nfcitem
left join tb_nfc_item_st st on st.id_nfcitem = vi.id_nfcitem
left join tb_fornecedor f on f.id_fornec = nf.id_fornec
left join tb_cidade_sis cid on cid.id_cidade = f.id_cidade
group by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 18, 19;

-- Invoice items with their product (NFC-e left out, as above). IDENTIFICADOR is the product code the file uses
-- everywhere: the identifier's number.
create view V_SINTEGRA_54_75 (
    CNPJ, NF_MODELO, NF_SERIE, NF_NUMERO, CFOP, CST, CSOSN, NUM_ITEM, IDENTIFICADOR,
    ID_ESTOQUE, DESCRICAO, UNI_MEDIDA, NCM, COD_BARRA, QTD_ITEM, VLR_TOTAL, VLR_DESC,
    VLR_DESPESA, VLR_BC_ICMS, VLR_BC_ICMS_ST, VLR_IPI, ALIQ_ICMS, ALIQ_IPI, IMPRESSO,
    DT_EMISSAO, DT_AUTORIZACAO, STATUS
) as
select coalesce(pj.cnpj, pf.cpf), nf.nf_modelo, nf.nf_serie, nf.nf_numero, vi.cfop,
       icms.cst_icms, vi.csosn, vi.num_item, cast(vi.id_identificador as varchar(14)),
       ident.id_estoque, est.descricao, est.unidade, prod.cod_ncm, ident.cod_barra,
       vi.qtd_item, vi.vlr_total, vi.vlr_desc, vi.vlr_despesa + vi.vlr_frete + vi.vlr_seguro,
       icms.vlr_bc_icms, st.vlr_bc_st, ipi.vlr_ipi, icms.aliq_icms, ipi.aliq_ipi,
       cast('P' as char(1)), nf.dt_emissao, cast(nf.dt_autorizacao as date),
       cast(nf.status as varchar(3))
from tb_nfvenda nf
join tb_nfv_item vi on vi.id_nfvenda = nf.id_nfvenda
left join tb_est_identificador ident on ident.id_identificador = vi.id_identificador
left join tb_estoque est on est.id_estoque = ident.id_estoque
left join tb_est_produto prod on prod.id_identificador = vi.id_identificador
left join tb_nfv_item_icms icms on icms.id_nfvitem = vi.id_nfvitem
left join tb_nfv_item_ipi ipi on ipi.id_nfvitem = vi.id_nfvitem
left join tb_nfv_item_st st on st.id_nfvitem = vi.id_nfvitem
left join tb_cliente cl on cl.id_cliente = nf.id_cliente
left join tb_cli_pj pj on pj.id_cliente = cl.id_cliente
left join tb_cli_pf pf on pf.id_cliente = cl.id_cliente
where nf.nf_modelo <> '65'
union all
select f.cnpj, nf.nf_modelo, nf.nf_serie, nf.nf_numero, vi.cfop, icms.cst_icms,
       icms.csosn_icms, vi.num_item, cast(vi.id_identificador as varchar(14)),
       ident.id_estoque, est.descricao, est.unidade, prod.cod_ncm, ident.cod_barra,
       vi.qtd_item, vi.vlr_total, vi.vlr_desc, vi.vlr_despesa + vi.vlr_frete + vi.vlr_seguro,
       icms.vlr_bc_icms, st.vlr_bc_st, ipi.vlr_ipi, icms.aliq_icms, ipi.aliq_ipi,
       cast('T' as char(1)), nf.dt_emissao, nf.dt_entrada, cast(nf.status as varchar(3))
from tb_nfcompra nf
join tb_nfc_item vi on vi.id_nfcompra = nf.id_nfcompra
left join tb_est_identificador ident on ident.id_identificador = vi.id_identificador
left join tb_estoque est on est.id_estoque = ident.id_estoque
left join tb_est_produto prod on prod.id_identificador = vi.id_identificador
left join tb_nfc_item_icms icms on icms.id_nfcitem = vi.id_nfcitem
left join tb_nfc_item_ipi ipi on ipi.id_nfcitem = vi.id_nfcitem
left join tb_nfc_item_st st on st.id_nfcitem = vi.id_nfcitem
left join tb_fornecedor f on f.id_fornec = nf.id_fornec;

-- The fiscal printer's day.
create view V_SINTEGRA_60M (
    DT_MOVTO, FABRICACAO, CAIXA, COO_INICIAL, COO_FINAL, CRZ, CRO, TOT_BRUTO, VLR_TOTALF
) as
select dt_movto, fabricacao, caixa, coo_inicial, coo_final, crz, cro, tot_bruto, vlr_totalf
from tb_ecf_reducaoz;

-- Sold items of the printer per day, product and totalizer (cancelled coupons and items
-- left out).
create view V_SINTEGRA_60D (
    DT_CUPOM, FABRICACAO, IDENTIFICADOR, COD_TOTALP, ALIQ_ICMS, QT_TOTAL, VLR_TOTAL, VLR_ICMS
) as
select c.dt_cupom, c.fabricacao, cast(i.id_identificador as varchar(14)), i.cod_totalp,
       coalesce(i.aliq_icms, 0), sum(i.qtd_item), sum(i.vlr_total), sum(coalesce(i.vlr_icms, 0))
from tb_cupom c
join tb_cupom_item i on i.id_cupom = c.id_cupom
where c.status <> 'C' and i.cancelado <> 'S'
group by 1, 2, 3, 4, 5;

-- The same per month; MES_ANO is the month without a leading zero, "/" and the year
-- ("3/2024").
create view V_SINTEGRA_60R (
    MES_ANO, IDENTIFICADOR, COD_TOTALP, QTIDADE, VLR_TOTAL, VLR_ICM
) as
select cast(extract(month from c.dt_cupom) || '/' || extract(year from c.dt_cupom)
            as varchar(7)),
       cast(i.id_identificador as varchar(14)), i.cod_totalp, sum(i.qtd_item), sum(i.vlr_total),
       sum(coalesce(i.vlr_icms, 0))
from tb_cupom c
join tb_cupom_item i on i.id_cupom = c.id_cupom
where c.status <> 'C' and i.cancelado <> 'S'
group by 1, 2, 3;

-- Consumer documents issued without a fiscal printer (NFC-e), one row per item. SITUACAO:
-- 'N' normal, 'C' cancelled, 'X' voided number; STATUS_NFE the NF-e standard's code.
create view V_SINTEGRA_61 (
    DT_EMISSAO, DT_DOC, COD_MODELO, SER, NUM_DOC, ALIQ_ICMS, VL_TOTAL, VL_BC_ICMS, VL_ICMS,
    VL_OUTRAS, VL_FRETE, VL_SEGURO, STATUS_NFE, SITUACAO, IDENTIFICADOR, QTD_ITEM
) as
select nf.dt_emissao, nf.dt_emissao, nf.nf_modelo, nf.nf_serie, nf.nf_numero, icms.aliq_icms,
       vi.vlr_total - vi.vlr_desc, icms.vlr_bc_icms, icms.vlr_icms, vi.vlr_despesa,
       vi.vlr_frete, vi.vlr_seguro, cast(nf.status as varchar(3)),
       cast(case when nf.status in (101, 135) then 'C' when nf.status = 102 then 'X' else 'N'
            end as char(1)),
       cast(vi.id_identificador as varchar(14)), vi.qtd_item
from tb_nfvenda nf
join tb_nfv_item vi on vi.id_nfvenda = nf.id_nfvenda
left join tb_nfv_item_icms icms on icms.id_nfvitem = vi.id_nfvitem
where nf.nf_modelo = '65';

-- Products of the consumer documents.
create view V_SINTEGRA_61_75 (
    DT_DOC, IDENTIFICADOR, NCM, DESCRICAO, UNI_MEDIDA, ALIQ_ICMS
) as
select nf.dt_emissao, cast(vi.id_identificador as varchar(14)), prod.cod_ncm, est.descricao,
       est.unidade, icms.aliq_icms
from tb_nfvenda nf
join tb_nfv_item vi on vi.id_nfvenda = nf.id_nfvenda
left join tb_nfv_item_icms icms on icms.id_nfvitem = vi.id_nfvitem
left join tb_est_identificador ident on ident.id_identificador = vi.id_identificador
left join tb_estoque est on est.id_estoque = ident.id_estoque
left join tb_est_produto prod on prod.id_identificador = vi.id_identificador
where nf.nf_modelo = '65';

-- Returned coupon items with the entry invoice that took them back. CNPJ is the shop's.
create view V_SINTEGRA_88DV (
    CNPJ, FABRICACAO, DT_CUPOM, COO, NUM_ITEM, IDENTIFICADOR, QTD_ITEM, VLR_UNIT, VLR_BC_ICMS,
    VLR_ICMS, DT_EMISSAO_COMPRA, SERIE, NUMERO
) as
select (select first 1 e.cnpj from tb_emitente e order by e.id_emitente), c.fabricacao,
       c.dt_cupom, c.coo, i.num_item, cast(i.id_identificador as varchar(14)), d.qtd_item,
       i.vlr_unit, case when coalesce(i.vlr_icms, 0) > 0 then d.qtd_item * i.vlr_unit end,
       case when i.qtd_item <> 0 then i.vlr_icms * d.qtd_item / i.qtd_item end,
       nf.dt_emissao, nf.nf_serie, nf.nf_numero
from tb_cupom_item_dev d
join tb_cupom_item i on i.id_cupomitem = d.id_cupomitem
join tb_cupom c on c.id_cupom = i.id_cupom
left join tb_nfcompra nf on nf.id_nfcompra = d.id_nfcompra;
