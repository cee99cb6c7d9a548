-- The shop's own company record. The widths follow the ERP: the emitter query joins these
-- columns into texts whose widths the reports rely on (address 119, CNPJ line 60, phones 17).

create table tb_emitente (
    id_emitente integer not null,
    nome        varchar(60) not null,
    nome_fanta  varchar(40),
    cnpj        varchar(18) not null,
    insc_estad  varchar(16),
    insc_munic  varchar(16),
    end_tipo    varchar(10),
    end_lograd  varchar(50),
    end_numero  varchar(10),
    end_comple  varchar(15),
    end_bairro  varchar(24),
    end_cep     varchar(9),
    id_cidade   integer,
    ddd_comer   varchar(3),
    fone_comer  varchar(12),
    ddd_celul   varchar(3),
    fone_celul  varchar(12),
    email_cont  varchar(50),
    logo        blob sub_type 0,
    simples     char(1) default 'S' not null,
    constraint pk_tb_emitente primary key (id_emitente),
    constraint fk_tb_emitente_cidade foreign key (id_cidade) references tb_cidade_sis (id_cidade)
);
