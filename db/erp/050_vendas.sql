-- Sales documents (NF-e model 55, NFC-e model 65) and their items. STATUS holds the NF-e
-- standard's codes: 100 authorised, 101 and 135 cancelled, 102 number voided.

create table tb_nfvenda (
    id_nfvenda  integer not null,
    nf_numero   integer not null,
    nf_serie    varchar(3) not null,
    nf_modelo   varchar(2) not null,
    dt_emissao  date not null,
    id_cliente  integer,
    id_natope   integer,
    vlr_total   numeric(18,2) default 0 not null,
    id_nfe      varchar(44),
    protocolo   varchar(21),
    status      integer,
    constraint pk_tb_nfvenda primary key (id_nfvenda),
    constraint fk_tb_nfvenda_natope foreign key (id_natope) references tb_nat_operacao (id_natope)
);

create index ix_tb_nfvenda_emissao on tb_nfvenda (dt_emissao);

create table tb_nfv_item (
    id_nfvitem       integer not null,
    id_nfvenda       integer not null,
    id_identificador integer,
    qtd_item         numeric(18,4) default 0 not null,
    vlr_unit         numeric(18,4) default 0 not null,
    vlr_total        numeric(18,2) default 0 not null,
    vlr_custo        numeric(18,4) default 0 not null,
    vlr_medio        numeric(18,4) default 0 not null,
    vlr_frete        numeric(18,2) default 0 not null,
    vlr_seguro       numeric(18,2) default 0 not null,
    vlr_despesa      numeric(18,2) default 0 not null,
    vlr_desc         numeric(18,2) default 0 not null,
    cfop             varchar(4),
    csosn            varchar(3),
    constraint pk_tb_nfv_item primary key (id_nfvitem),
    constraint fk_tb_nfv_item_nfvenda foreign key (id_nfvenda)
        references tb_nfvenda (id_nfvenda) on delete cascade,
    constraint fk_tb_nfv_item_ident foreign key (id_identificador)
        references tb_est_identificador (id_identificador)
);

create generator gen_tb_nfvenda;
create generator gen_tb_nfv_item;

set term ^ ;

create trigger tb_nfvenda_bi for tb_nfvenda active before insert position 0 as
begin
    if (new.id_nfvenda is null) then
        new.id_nfvenda = gen_id(gen_tb_nfvenda, 1);
end^

create trigger tb_nfv_item_bi for tb_nfv_item active before insert position 0 as
begin
    if (new.id_nfvitem is null) then
        new.id_nfvitem = gen_id(gen_tb_nfv_item, 1);
end^

set term ; ^
