-- Tables the ERP ships with its own content: cities, parameter rows and the fiscal code lists
-- that the tax-row editor offers. Firebird 3, dialect 3; the database's default character set
-- is WIN1252. Files of this folder run in name order; each statement ends with ";" (PSQL
-- blocks are wrapped in SET TERM).

create table tb_cidade_sis (
    id_cidade   integer not null,
    nome        varchar(30) not null,
    sigla_uf    char(2) not null,
    cod_ibge    integer,
    constraint pk_tb_cidade_sis primary key (id_cidade)
);

-- One row per named setting of the ERP (INFORMACAO is the setting's name).
create table tb_parametro (
    id_parametro integer not null,
    informacao   varchar(60) not null,
    conteudo     varchar(500),
    constraint pk_tb_parametro primary key (id_parametro),
    constraint uk_tb_parametro_informacao unique (informacao)
);

create generator gen_tb_parametro;

-- ICMS/ISS rate codes of the fiscal printer era ("T18", "F00", ...).
create table tb_taxa_uf (
    id_cti      char(3) not null,
    descricao   varchar(70) not null,
    aliquota    numeric(9,4) default 0 not null,
    constraint pk_tb_taxa_uf primary key (id_cti)
);

create table tb_cst_sis (
    cst         varchar(3) not null,
    descricao   varchar(200) not null,
    constraint pk_tb_cst_sis primary key (cst)
);

create table tb_csosn_sis (
    csosn       varchar(3) not null,
    descricao   varchar(200) not null,
    constraint pk_tb_csosn_sis primary key (csosn)
);

create table tb_cst_pis_sis (
    cst_pis     varchar(3) not null,
    descricao   varchar(200) not null,
    constraint pk_tb_cst_pis_sis primary key (cst_pis)
);

create table tb_cst_cofins_sis (
    cst_cofins  varchar(3) not null,
    descricao   varchar(200) not null,
    constraint pk_tb_cst_cofins_sis primary key (cst_cofins)
);

create table tb_cfop_sis (
    cfop        varchar(4) not null,
    descricao   varchar(250) not null,
    constraint pk_tb_cfop_sis primary key (cfop)
);

-- Tax classification codes of IBS/CBS (cClassTrib). The text column is deliberately not
-- called DESCRICAO: the product statements join this table three times next to TB_ESTOQUE
-- and select an unqualified DESCRICAO, which must stay unambiguous.
create table tb_class_trib (
    id_class_trib   integer not null,
    cod_class_trib  varchar(6) not null,
    cst_ibs_cbs     varchar(3),
    nome_class_trib varchar(250),
    status          char(1) default 'A' not null,
    constraint pk_tb_class_trib primary key (id_class_trib),
    constraint uk_tb_class_trib_cod unique (cod_class_trib),
    constraint ck_tb_class_trib_status check (status in ('A', 'I'))
);

create generator gen_tb_class_trib;

set term ^ ;

create trigger tb_parametro_bi for tb_parametro active before insert position 0 as
begin
    if (new.id_parametro is null) then
        new.id_parametro = gen_id(gen_tb_parametro, 1);
end^

create trigger tb_class_trib_bi for tb_class_trib active before insert position 0 as
begin
    if (new.id_class_trib is null) then
        new.id_class_trib = gen_id(gen_tb_class_trib, 1);
end^

set term ; ^
