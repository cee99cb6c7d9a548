-- What the reports of the accounting package read: the PIS/COFINS and FCP data of invoice
-- items, the SEFAZ event text of a sale document, and the views over sales, purchases and
-- customers.
--
-- The report statements select some columns unqualified next to TB_NFVENDA, TB_NFCOMPRA and
-- the item tables (DATA_HORA, STATUS_DES, TOTAL, TOTALPROD ...): those names exist only in the
-- views and derived tables that offer them.

-- Moment of the document's last SEFAZ event as the ERP writes it (day/month/year text,
-- "31/03/2026 18:02:11") and SEFAZ's reply text for it. A cancellation or a voiding moves the
-- moment to the day of that event, which may lie after the emission date.
alter table tb_nfvenda add dh_evento varchar(19);
alter table tb_nfvenda add ds_status varchar(200);

create table tb_nfv_item_pis (
    id_nfvitem  integer not null,
    cst_pis     varchar(3),
    aliq_pis    numeric(9,4),
    vlr_bc_pis  numeric(18,2),
    vlr_pis     numeric(18,2),
    constraint pk_tb_nfv_item_pis primary key (id_nfvitem),
    constraint fk_tb_nfv_item_pis_item foreign key (id_nfvitem)
        references tb_nfv_item (id_nfvitem) on delete cascade
);

create table tb_nfv_item_cofins (
    id_nfvitem    integer not null,
    cst_cofins    varchar(3),
    aliq_cofins   numeric(9,4),
    vlr_bc_cofins numeric(18,2),
    vlr_cofins    numeric(18,2),
    constraint pk_tb_nfv_item_cofins primary key (id_nfvitem),
    constraint fk_tb_nfv_item_cofins_item foreign key (id_nfvitem)
        references tb_nfv_item (id_nfvitem) on delete cascade
);

-- Poverty-fund share of the ICMS (FCP) of a sold item and of a bought item (its ST part).
create table tb_nfv_item_fcp (
    id_nfvitem  integer not null,
    aliq_fcp    numeric(9,4),
    vlr_fcp     numeric(18,2),
    constraint pk_tb_nfv_item_fcp primary key (id_nfvitem),
    constraint fk_tb_nfv_item_fcp_item foreign key (id_nfvitem)
        references tb_nfv_item (id_nfvitem) on delete cascade
);

create table tb_nfc_item_fcp (
    id_nfcitem  integer not null,
    vlr_fcp     numeric(18,2),
    vlr_fcp_st  numeric(18,2),
    constraint pk_tb_nfc_item_fcp primary key (id_nfcitem),
    constraint fk_tb_nfc_item_fcp_item foreign key (id_nfcitem)
        references tb_nfc_item (id_nfcitem) on delete cascade
);

-- Consumer documents (NFC-e, model 65) and invoices (NF-e, model 55), one row per document.
-- DATA_HORA falls back to the emission date while no event text was written; STATUS_DES to
-- the standard's text of the status.
create view v_nfce (
    id_nfvenda, nf_numero, nf_serie, nf_modelo, dt_emissao, data_hora, id_nfe, protocolo,
    vlr_total, status, status_des
) as
select nf.id_nfvenda, nf.nf_numero, nf.nf_serie, nf.nf_modelo, nf.dt_emissao,
       cast(coalesce(nf.dh_evento,
                     lpad(extract(day from nf.dt_emissao), 2, '0') || '/' ||
                     lpad(extract(month from nf.dt_emissao), 2, '0') || '/' ||
                     extract(year from nf.dt_emissao)) as varchar(19)),
       nf.id_nfe, nf.protocolo, nf.vlr_total, nf.status,
       cast(coalesce(nf.ds_status,
                     case nf.status
                         when 100 then 'Autorizado o uso da NF-e'
                         when 101 then 'Cancelamento de NF-e homologado'
                         when 102 then 'Inutilização de número homologado'
                         when 135 then 'Evento registrado e vinculado a NF-e'
                     end) as varchar(200))
from tb_nfvenda nf
where nf.nf_modelo = '65';

create view v_nfe (
    id_nfvenda, nf_numero, nf_serie, nf_modelo, dt_emissao, data_hora, id_nfe, protocolo,
    vlr_total, status, status_des
) as
select nf.id_nfvenda, nf.nf_numero, nf.nf_serie, nf.nf_modelo, nf.dt_emissao,
       cast(coalesce(nf.dh_evento,
                     lpad(extract(day from nf.dt_emissao), 2, '0') || '/' ||
                     lpad(extract(month from nf.dt_emissao), 2, '0') || '/' ||
                     extract(year from nf.dt_emissao)) as varchar(19)),
       nf.id_nfe, nf.protocolo, nf.vlr_total, nf.status,
       cast(coalesce(nf.ds_status,
                     case nf.status
                         when 100 then 'Autorizado o uso da NF-e'
                         when 101 then 'Cancelamento de NF-e homologado'
                         when 102 then 'Inutilização de número homologado'
                         when 135 then 'Evento registrado e vinculado a NF-e'
                     end) as varchar(200))
from tb_nfvenda nf
where nf.nf_modelo = '55';

-- Purchase invoices, one row per invoice, with the CFOP of their nature of operation.
create view v_nfc (
    id_nfcompra, nf_numero, nf_serie, nf_modelo, dt_emissao, dt_entrada, cfop, id_fornec,
    id_natope, status
) as
select nf.id_nfcompra, nf.nf_numero, nf.nf_serie, nf.nf_modelo, nf.dt_emissao, nf.dt_entrada,
       cast(nat.cfop as varchar(5)), nf.id_fornec, nf.id_natope, nf.status
from tb_nfcompra nf
left join tb_nat_operacao nat on nat.id_natope = nf.id_natope;

-- Customers with their CNPJ or CPF.
create view v_clientes (id_cliente, nome, cpf_cnpj, id_cidade) as
select cl.id_cliente, cl.nome, coalesce(pj.cnpj, pf.cpf), cl.id_cidade
from tb_cliente cl
left join tb_cli_pj pj on pj.id_cliente = cl.id_cliente
left join tb_cli_pf pf on pf.id_cliente = cl.id_cliente;
