-- Products. A product (TB_ESTOQUE) has one or more identifiers (TB_EST_IDENTIFICADOR), each
-- with its own barcode and its own fiscal codes (TB_EST_PRODUTO). The IBS/CBS data of a
-- product live in TB_EST_TRIBUTOS (NF-e) and TB_EST_TRIBUTOS_NFCE (NFC-e), keyed by product.
--
-- Column names that the product statements select unqualified (descricao, id_cti, cst,
-- cst_cfe, csosn_cfe, cod_ncm, cod_cest, pis, cofins, cst_pis, cst_cofins, cfop_nf,
-- consultar_imendes) exist in exactly one of the tables those statements join.

create table tb_estoque (
    id_estoque  integer not null,
    descricao   varchar(120) not null,
    unidade     varchar(6) default 'UN' not null,
    id_cti      char(3),
    id_cti_cfe  char(3),
    pis         numeric(18,4),
    cofins      numeric(18,4),
    cst_pis     varchar(3),
    cst_cofins  varchar(3),
    cfop        varchar(4),
    cfop_nf     varchar(4),
    prc_custo   numeric(18,4),
    prc_venda   numeric(18,4),
    qtd_atual   numeric(18,4),
    ativo       char(1) default 'S' not null,
    dt_cadastro date,
    constraint pk_tb_estoque primary key (id_estoque),
    -- The ERP refuses rate codes it does not know.
    constraint fk_tb_estoque_cti foreign key (id_cti) references tb_taxa_uf (id_cti),
    constraint fk_tb_estoque_cti_cfe foreign key (id_cti_cfe) references tb_taxa_uf (id_cti)
);

create table tb_est_identificador (
    id_identificador integer not null,
    id_estoque       integer not null,
    cod_barra        varchar(18),
    constraint pk_tb_est_identificador primary key (id_identificador),
    constraint fk_tb_est_identificador_est foreign key (id_estoque)
        references tb_estoque (id_estoque) on delete cascade
);

create index ix_tb_est_identificador_barra on tb_est_identificador (cod_barra);

create table tb_est_produto (
    id_identificador integer not null,
    cst         varchar(3),
    csosn       varchar(3),
    cst_cfe     varchar(3),
    csosn_cfe   varchar(3),
    cod_ncm     varchar(8),
    cod_cest    varchar(7),
    marca       varchar(30),
    peso_liq    numeric(18,4),
    constraint pk_tb_est_produto primary key (id_identificador),
    constraint fk_tb_est_produto_ident foreign key (id_identificador)
        references tb_est_identificador (id_identificador) on delete cascade
);

create table tb_est_tributos (
    id_estoque            integer not null,
    id_class_trib         integer,
    diferimento_cbs       numeric(18,4),
    cod_cred_presu_cbs    varchar(8),
    aliq_cred_presu_cbs   numeric(18,4),
    diferimento_ibs_uf    numeric(18,4),
    diferimento_ibs_mun   numeric(18,4),
    cod_cred_presu_ibs    varchar(8),
    aliq_cred_presu_ibs   numeric(18,4),
    id_class_trib_regular integer,
    deduz_cred_presu_cbs  char(1) default 'N' not null,
    deduz_cred_presu_ibs  char(1) default 'N' not null,
    ind_bem_movel_usado   char(1),
    constraint pk_tb_est_tributos primary key (id_estoque),
    constraint fk_tb_est_tributos_est foreign key (id_estoque)
        references tb_estoque (id_estoque) on delete cascade,
    constraint fk_tb_est_tributos_class foreign key (id_class_trib)
        references tb_class_trib (id_class_trib),
    constraint fk_tb_est_tributos_regular foreign key (id_class_trib_regular)
        references tb_class_trib (id_class_trib),
    constraint ck_tb_est_tributos_deduz_cbs check (deduz_cred_presu_cbs in ('N', 'S')),
    constraint ck_tb_est_tributos_deduz_ibs check (deduz_cred_presu_ibs in ('N', 'S')),
    constraint ck_tb_est_tributos_bem_usado check (ind_bem_movel_usado in ('N', 'S'))
);

create table tb_est_tributos_nfce (
    id_estoque          integer not null,
    id_class_trib       integer,
    diferimento_cbs     numeric(18,4),
    diferimento_ibs_uf  numeric(18,4),
    diferimento_ibs_mun numeric(18,4),
    constraint pk_tb_est_tributos_nfce primary key (id_estoque),
    constraint fk_tb_est_tributos_nfce_est foreign key (id_estoque)
        references tb_estoque (id_estoque) on delete cascade,
    constraint fk_tb_est_tributos_nfce_class foreign key (id_class_trib)
        references tb_class_trib (id_class_trib)
);

create generator gen_tb_estoque;
create generator gen_tb_est_identificador;

set term ^ ;

create trigger tb_estoque_bi for tb_estoque active before insert position 0 as
begin
    if (new.id_estoque is null) then
        new.id_estoque = gen_id(gen_tb_estoque, 1);
end^

create trigger tb_est_identificador_bi for tb_est_identificador active before insert position 0 as
begin
    if (new.id_identificador is null) then
        new.id_identificador = gen_id(gen_tb_est_identificador, 1);
end^

set term ; ^

-- One row per identifier (barcode) with the product's data, its fiscal codes and its IBS/CBS
-- data under the names of the cloud table's columns.
create view v_estoque (
    id_identificador, id_estoque, prod_serv, cod_barra, unidade,
    id_cti, id_cti_cfe, cst, csosn, cst_cfe, csosn_cfe, cod_ncm, cod_cest,
    pis, cofins, cst_pis, cst_cofins, cfop, cfop_nf,
    prc_custo, prc_venda, qtd_atual, ativo, marca,
    id_class_trib_nfe, diferimento_cbs_nfe, cod_cred_presu_cbs_nfe, aliq_cred_presu_cbs_nfe,
    diferimento_ibs_uf_nfe, diferimento_ibs_mun_nfe, cod_cred_presu_ibs_nfe,
    aliq_cred_presu_ibs_nfe, id_class_trib_regular_nfe, deduz_cred_presu_cbs_nfe,
    deduz_cred_presu_ibs_nfe, ind_bem_movel_usado,
    id_class_trib_nfce, diferimento_cbs_nfce, diferimento_ibs_uf_nfce, diferimento_ibs_mun_nfce
) as
select ident.id_identificador, est.id_estoque, est.descricao, ident.cod_barra, est.unidade,
       est.id_cti, est.id_cti_cfe, prod.cst, prod.csosn, prod.cst_cfe, prod.csosn_cfe,
       prod.cod_ncm, prod.cod_cest,
       est.pis, est.cofins, est.cst_pis, est.cst_cofins, est.cfop, est.cfop_nf,
       est.prc_custo, est.prc_venda, est.qtd_atual, est.ativo, prod.marca,
       trib.id_class_trib, trib.diferimento_cbs, trib.cod_cred_presu_cbs, trib.aliq_cred_presu_cbs,
       trib.diferimento_ibs_uf, trib.diferimento_ibs_mun, trib.cod_cred_presu_ibs,
       trib.aliq_cred_presu_ibs, trib.id_class_trib_regular, trib.deduz_cred_presu_cbs,
       trib.deduz_cred_presu_ibs, trib.ind_bem_movel_usado,
       nfce.id_class_trib, nfce.diferimento_cbs, nfce.diferimento_ibs_uf, nfce.diferimento_ibs_mun
from tb_est_identificador ident
join tb_estoque est on est.id_estoque = ident.id_estoque
left join tb_est_produto prod on prod.id_identificador = ident.id_identificador
left join tb_est_tributos trib on trib.id_estoque = est.id_estoque
left join tb_est_tributos_nfce nfce on nfce.id_estoque = est.id_estoque;
