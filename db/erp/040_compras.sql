-- Suppliers, natures of operation and purchase invoices with their items. The robot looks
-- at the items flagged CONSULTAR_IMENDES = 'S' of the invoices entered in the last days.
-- An item has no column named like the product's fiscal columns (cst, pis, cod_ncm ...):
-- the robot's statement joins it next to the product tables and selects those unqualified.

create table tb_fornecedor (
    id_fornec   integer not null,
    nome        varchar(60) not null,
    nome_fanta  varchar(40),
    cnpj        varchar(18),
    insc_estad  varchar(16),
    id_cidade   integer,
    constraint pk_tb_fornecedor primary key (id_fornec),
    constraint fk_tb_fornecedor_cidade foreign key (id_cidade) references tb_cidade_sis (id_cidade)
);

create table tb_nat_operacao (
    id_natope   integer not null,
    descricao   varchar(60) not null,
    cfop        varchar(4),
    constraint pk_tb_nat_operacao primary key (id_natope)
);

-- STATUS: 'A' open, 'F' finished, 'C' cancelled.
create table tb_nfcompra (
    id_nfcompra integer not null,
    id_fornec   integer,
    id_natope   integer,
    nf_numero   integer,
    nf_serie    varchar(3),
    nf_modelo   varchar(2) default '55' not null,
    dt_emissao  date,
    dt_entrada  date,
    vlr_total   numeric(18,2) default 0 not null,
    nfe_origem  varchar(44),
    status      char(1) default 'A' not null,
    constraint pk_tb_nfcompra primary key (id_nfcompra),
    constraint fk_tb_nfcompra_fornec foreign key (id_fornec) references tb_fornecedor (id_fornec),
    constraint fk_tb_nfcompra_natope foreign key (id_natope) references tb_nat_operacao (id_natope),
    constraint ck_tb_nfcompra_status check (status in ('A', 'F', 'C'))
);

create index ix_tb_nfcompra_entrada on tb_nfcompra (dt_entrada);

create table tb_nfc_item (
    id_nfcitem        integer not null,
    id_nfcompra       integer not null,
    id_identificador  integer,
    qtd_item          numeric(18,4) default 0 not null,
    vlr_unit          numeric(18,4) default 0 not null,
    vlr_total         numeric(18,2) default 0 not null,
    vlr_frete         numeric(18,2) default 0 not null,
    vlr_seguro        numeric(18,2) default 0 not null,
    vlr_despesa       numeric(18,2) default 0 not null,
    vlr_desc          numeric(18,2) default 0 not null,
    vlr_icm_deso      numeric(18,2),
    cfop              varchar(4),
    consultar_imendes char(1) default 'N' not null,
    constraint pk_tb_nfc_item primary key (id_nfcitem),
    constraint fk_tb_nfc_item_nfcompra foreign key (id_nfcompra)
        references tb_nfcompra (id_nfcompra) on delete cascade,
    constraint fk_tb_nfc_item_ident foreign key (id_identificador)
        references tb_est_identificador (id_identificador),
    constraint ck_tb_nfc_item_imendes check (consultar_imendes in ('N', 'S'))
);

create generator gen_tb_fornecedor;
create generator gen_tb_nfcompra;
create generator gen_tb_nfc_item;

set term ^ ;

create trigger tb_fornecedor_bi for tb_fornecedor active before insert position 0 as
begin
    if (new.id_fornec is null) then
        new.id_fornec = gen_id(gen_tb_fornecedor, 1);
end^

create trigger tb_nfcompra_bi for tb_nfcompra active before insert position 0 as
begin
    if (new.id_nfcompra is null) then
        new.id_nfcompra = gen_id(gen_tb_nfcompra, 1);
end^

create trigger tb_nfc_item_bi for tb_nfc_item active before insert position 0 as
begin
    if (new.id_nfcitem is null) then
        new.id_nfcitem = gen_id(gen_tb_nfc_item, 1);
end^

set term ; ^
