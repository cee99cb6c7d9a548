#pragma once

#include <QString>
#include <QStringList>

// The statements the program runs on the ERP database, word for word, so that the schema
// tests prove the stand-in database holds every table, view and column they name.
namespace ErpStatements {

using namespace Qt::StringLiterals;

inline const QString emitente =
    QStringList{
        u"select cnpj,PAR.CONTEUDO,emi.nome_fanta as NOME, (coalesce(end_tipo,11)|| ' '||coalesce(end_lograd,'')|| ' - '||coalesce(end_comple,'')||', '||coalesce(end_numero,'')||' - '||coalesce(end_bairro,'')) as Endereco, coalesce('CNPJ: '||cnpj,null)||coalesce(' - Insc. Estadual: '"_s,
        u"||' '|| insc_estad,0) as CGC,cid.nome||' - '||cid.sigla_uf as cidade,logo as Logo,coalesce('('||emi.ddd_comer||')'||emi.fone_comer,'') as Comercial,"_s,
        u"coalesce('('||emi.ddd_celul||')'||emi.fone_celul,'') as Celular,email_cont as Email, cid.sigla_uf as uf, simples from tb_emitente emi"_s,
        u"left join tb_cidade_sis  cid on cid.id_cidade = emi.id_cidade"_s,
        u"left join tb_parametro PAR on PAR.INFORMACAO = 'Norvask_MSG_RODAPE_PED'"_s,
    }
        .join(u'\n');

inline const QString produtosEnvio =
    u"select est.id_identificador, est.prod_serv descricao, est.cod_barra codbarra, est.id_cti taxaicms_iss_contrib, est.id_cti_cfe taxaicms_iss_fce_nfe, est.cst cstnfe, est.csosn csosnnfe, est.cst_cfe cstcfe, est.csosn_cfe csosncfe, est.cod_ncm ncm, est.cod_cest cest, est.cofins perccofins, est.pis percpis, est.cst_cofins cstcofins, est.cst_pis cstpis, est.cfop cfopecf, est.cfop_nf cfopnf, class_nfe.cod_class_trib as class_trib_nfe, est.diferimento_cbs_nfe, est.cod_cred_presu_cbs_nfe, est.aliq_cred_presu_cbs_nfe, est.diferimento_ibs_uf_nfe, est.diferimento_ibs_mun_nfe, est.cod_cred_presu_ibs_nfe, est.aliq_cred_presu_ibs_nfe, class_regular.cod_class_trib as class_trib_regular_nfe, est.deduz_cred_presu_cbs_nfe, est.deduz_cred_presu_ibs_nfe, est.ind_bem_movel_usado, class_nfce.cod_class_trib as class_trib_nfce, est.diferimento_cbs_nfce, est.diferimento_ibs_uf_nfce, est.diferimento_ibs_mun_nfce from v_estoque est left join tb_class_trib class_nfe   on class_nfe.id_class_trib = est.id_class_trib_nfe left join tb_class_trib class_regular   on class_regular.id_class_trib = est.id_class_trib_regular_nfe left join tb_class_trib class_nfce   on class_nfce.id_class_trib = est.id_class_trib_nfce where char_length(est.cod_barra) >= 13"_s;

inline const QStringList produtosAplicacao{
    u"select descricao, ident.id_estoque, ident.id_identificador, coalesce(cod_barra,-1) as cod_barra ,"_s,
    u"id_cti, id_cti_cfe, cst, prod.csosn, cst_cfe,"_s,
    u"csosn_cfe, cod_ncm, cod_cest, cofins, pis, cst_cofins, cst_pis, tb_estoque.cfop, cfop_nf,"_s,
    u"class_nfe.cod_class_trib as class_trib_nfe, trib_nfe.diferimento_cbs as diferimento_cbs_nfe,"_s,
    u"trib_nfe.cod_cred_presu_cbs as cod_cred_presu_cbs_nfe, trib_nfe.aliq_cred_presu_cbs as aliq_cred_presu_cbs_nfe,"_s,
    u"trib_nfe.diferimento_ibs_uf as diferimento_ibs_uf_nfe, trib_nfe.diferimento_ibs_mun as diferimento_ibs_mun_nfe,"_s,
    u"trib_nfe.cod_cred_presu_ibs as cod_cred_presu_ibs_nfe, trib_nfe.aliq_cred_presu_ibs as aliq_cred_presu_ibs_nfe,"_s,
    u"class_regular.cod_class_trib as class_trib_regular_nfe, trib_nfe.deduz_cred_presu_cbs as deduz_cred_presu_cbs_nfe,"_s,
    u"trib_nfe.deduz_cred_presu_ibs as deduz_cred_presu_ibs_nfe, trib_nfe.ind_bem_movel_usado,"_s,
    u"class_nfce.cod_class_trib as class_trib_nfce, trib_nfce.diferimento_cbs as diferimento_cbs_nfce,"_s,
    u"trib_nfce.diferimento_ibs_uf as diferimento_ibs_uf_nfce, trib_nfce.diferimento_ibs_mun as diferimento_ibs_mun_nfce"_s,
    u"from tb_estoque"_s,
    u"left join tb_est_identificador ident on ident.id_estoque = tb_estoque.id_estoque"_s,
    u"left join tb_est_produto prod on prod.id_identificador = ident.id_identificador"_s,
    u"left join tb_est_tributos trib_nfe on trib_nfe.id_estoque = tb_estoque.id_estoque"_s,
    u"left join tb_class_trib class_nfe on class_nfe.id_class_trib = trib_nfe.id_class_trib"_s,
    u"left join tb_class_trib class_regular on class_regular.id_class_trib = trib_nfe.id_class_trib_regular"_s,
    u"left join tb_est_tributos_nfce trib_nfce on trib_nfce.id_estoque = tb_estoque.id_estoque"_s,
    u"left join tb_class_trib class_nfce on class_nfce.id_class_trib = trib_nfce.id_class_trib"_s,
};

// The robot's three extra lines: products of purchase invoices entered in the last ten days.
inline const QStringList produtosRobo{
    u"left join tb_nfc_item item on item.id_nfcitem = (  select first 1 i.id_nfcitem   from tb_nfc_item i   where i.id_identificador = prod.id_identificador and consultar_imendes = 'S'  order by i.id_nfcitem desc)"_s,
    u"left join tb_nfcompra nf on nf.id_nfcompra = item.id_nfcompra"_s,
    u"where nf.dt_entrada >= current_date - 10"_s,
};

inline const QString manual = produtosAplicacao.join(u'\n');
inline const QString robo = (produtosAplicacao + produtosRobo).join(u'\n');

inline const QString updateEstoque =
    u"update tb_estoque set id_cti = :id_cti, id_cti_cfe = :id_cti_cfe, cst_pis = :cst_pis, cst_cofins = :cst_cofins, pis = :pis, cofins = :cofins, cfop = :cfop, cfop_nf = :cfop_nf\nwhere id_estoque = :id_estoque"_s;
inline const QString updateProduto =
    u"update tb_est_produto set cst = :cst, csosn = :csosn, cst_cfe = :cst_cfe, csosn_cfe = :csosn_cfe, cod_ncm = :cod_ncm, cod_cest = :cod_cest\nwhere id_identificador = :id_identificador"_s;
inline const QString gravaTributos =
    u"update or insert into tb_est_tributos (id_estoque, id_class_trib, diferimento_cbs, cod_cred_presu_cbs, aliq_cred_presu_cbs, diferimento_ibs_uf, diferimento_ibs_mun, cod_cred_presu_ibs, aliq_cred_presu_ibs, id_class_trib_regular, deduz_cred_presu_cbs, deduz_cred_presu_ibs, ind_bem_movel_usado)\nvalues (:id_estoque, (select first 1 id_class_trib from tb_class_trib  where cod_class_trib = :class_trib_nfe), :diferimento_cbs_nfe, :cod_cred_presu_cbs_nfe, :aliq_cred_presu_cbs_nfe, :diferimento_ibs_uf_nfe, :diferimento_ibs_mun_nfe, :cod_cred_presu_ibs_nfe, :aliq_cred_presu_ibs_nfe, (select first 1 id_class_trib from tb_class_trib  where cod_class_trib = :class_trib_regular_nfe), coalesce(:deduz_cred_presu_cbs_nfe, 'N'), coalesce(:deduz_cred_presu_ibs_nfe, 'N'), :ind_bem_movel_usado) matching (id_estoque)"_s;
inline const QString gravaTributosNfce =
    u"update or insert into tb_est_tributos_nfce (id_estoque, id_class_trib, diferimento_cbs, diferimento_ibs_uf, diferimento_ibs_mun)\nvalues (:id_estoque, (select first 1 id_class_trib from tb_class_trib  where cod_class_trib = :class_trib_nfce), :diferimento_cbs_nfce, :diferimento_ibs_uf_nfce, :diferimento_ibs_mun_nfce) matching (id_estoque)"_s;
inline const QString apagaTributos =
    u"delete from tb_est_tributos where id_estoque = :id_estoque"_s;
inline const QString apagaTributosNfce =
    u"delete from tb_est_tributos_nfce where id_estoque = :id_estoque"_s;

// The code lists of the tax-row editor.
inline const QStringList listasEditor{
    u"select id_cti, descricao from tb_taxa_uf"_s,
    u"select cst, descricao from tb_cst_sis order by cst asc"_s,
    u"select csosn, descricao from tb_csosn_sis order by csosn asc"_s,
    u"select cst_cofins, descricao from tb_cst_cofins_sis order by cst_cofins asc"_s,
    u"select cst_pis, descricao from tb_cst_pis_sis order by cst_pis asc"_s,
    u"select cfop, descricao from tb_cfop_sis order by cfop asc"_s,
    u"select cod_class_trib from tb_class_trib where status = 'A' order by cod_class_trib"_s,
};

} // namespace ErpStatements
