-- Files the ERP keeps inside its database. For a purchase invoice DESCRICAO holds the
-- invoice's access key and ARQUIVO the bytes of its XML file.
create table tb_arquivos (
    id_arquivos integer not null,
    arquivo     blob sub_type 0,
    descricao   varchar(100),
    dthr_upload timestamp default current_timestamp,
    constraint pk_tb_arquivos primary key (id_arquivos)
);

create index ix_tb_arquivos_descricao on tb_arquivos (descricao);

create generator gen_tb_arquivos;

set term ^ ;

create trigger tb_arquivos_bi for tb_arquivos active before insert position 0 as
begin
    if (new.id_arquivos is null) then
        new.id_arquivos = gen_id(gen_tb_arquivos, 1);
end^

set term ; ^
