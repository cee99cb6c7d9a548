#include "SqlTributos.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace SqlTributos {

QString produtosEnvio() {
    return u"select est.id_identificador, est.prod_serv descricao, est.cod_barra codbarra, est.id_cti taxaicms_iss_contrib, est.id_cti_cfe taxaicms_iss_fce_nfe, est.cst cstnfe, est.csosn csosnnfe, est.cst_cfe cstcfe, est.csosn_cfe csosncfe, est.cod_ncm ncm, est.cod_cest cest, est.cofins perccofins, est.pis percpis, est.cst_cofins cstcofins, est.cst_pis cstpis, est.cfop cfopecf, est.cfop_nf cfopnf, class_nfe.cod_class_trib as class_trib_nfe, est.diferimento_cbs_nfe, est.cod_cred_presu_cbs_nfe, est.aliq_cred_presu_cbs_nfe, est.diferimento_ibs_uf_nfe, est.diferimento_ibs_mun_nfe, est.cod_cred_presu_ibs_nfe, est.aliq_cred_presu_ibs_nfe, class_regular.cod_class_trib as class_trib_regular_nfe, est.deduz_cred_presu_cbs_nfe, est.deduz_cred_presu_ibs_nfe, est.ind_bem_movel_usado, class_nfce.cod_class_trib as class_trib_nfce, est.diferimento_cbs_nfce, est.diferimento_ibs_uf_nfce, est.diferimento_ibs_mun_nfce from v_estoque est left join tb_class_trib class_nfe   on class_nfe.id_class_trib = est.id_class_trib_nfe left join tb_class_trib class_regular   on class_regular.id_class_trib = est.id_class_trib_regular_nfe left join tb_class_trib class_nfce   on class_nfce.id_class_trib = est.id_class_trib_nfce where char_length(est.cod_barra) >= 13"_s;
}

namespace {

// The upload's insert-or-update in its parts: the columns, one row of values (named
// parameters; the flag is the literal 1) and the update of every column but the key.
struct PartesEnvio {
    QString insercao;
    QString linha;
    QString atualizacao;
};

const PartesEnvio& partesEnvio() {
    static const PartesEnvio partes{
        u"INSERT INTO tributos (simples, cnpjrevenda, descricao, codbarra, taxaicms_iss_contrib, taxaicms_iss_fce_nfe, cstnfe, csosnnfe, cstcfe, csosncfe, ncm, cest, perccofins, percpis, cstcofins, cstpis, cfopecf, cfopnf, ibs_cbs_sincronizado, class_trib_nfe, diferimento_cbs_nfe, cod_cred_presu_cbs_nfe, aliq_cred_presu_cbs_nfe, diferimento_ibs_uf_nfe, diferimento_ibs_mun_nfe, cod_cred_presu_ibs_nfe, aliq_cred_presu_ibs_nfe, class_trib_regular_nfe, deduz_cred_presu_cbs_nfe, deduz_cred_presu_ibs_nfe, ind_bem_movel_usado, class_trib_nfce, diferimento_cbs_nfce, diferimento_ibs_uf_nfce, diferimento_ibs_mun_nfce)"_s,
        u"(:simples, :cnpjrevenda, :descricao, :codbarra, :taxaicms_iss_contrib, :taxaicms_iss_fce_nfe, :cstnfe, :csosnnfe, :cstcfe, :csosncfe, :ncm, :cest, :perccofins, :percpis, :cstcofins, :cstpis, :cfopecf, :cfopnf, 1, :class_trib_nfe, :diferimento_cbs_nfe, :cod_cred_presu_cbs_nfe, :aliq_cred_presu_cbs_nfe, :diferimento_ibs_uf_nfe, :diferimento_ibs_mun_nfe, :cod_cred_presu_ibs_nfe, :aliq_cred_presu_ibs_nfe, :class_trib_regular_nfe, :deduz_cred_presu_cbs_nfe, :deduz_cred_presu_ibs_nfe, :ind_bem_movel_usado, :class_trib_nfce, :diferimento_cbs_nfce, :diferimento_ibs_uf_nfce, :diferimento_ibs_mun_nfce)"_s,
        QStringList{
            u"ON DUPLICATE KEY UPDATE descricao = VALUES(descricao), taxaicms_iss_contrib = VALUES(taxaicms_iss_contrib), taxaicms_iss_fce_nfe = VALUES(taxaicms_iss_fce_nfe), cstnfe = VALUES(cstnfe), csosnnfe = VALUES(csosnnfe), "_s,
            u"cstcfe = VALUES(cstcfe), csosncfe = VALUES(csosncfe), ncm = VALUES(ncm), cest = VALUES(cest), perccofins = VALUES(perccofins), percpis = VALUES(percpis), cstcofins = VALUES(cstcofins), cstpis = VALUES(cstpis), "_s,
            u"cfopecf = VALUES(cfopecf), cfopnf = VALUES(cfopnf), ibs_cbs_sincronizado = 1, class_trib_nfe = VALUES(class_trib_nfe), diferimento_cbs_nfe = VALUES(diferimento_cbs_nfe), cod_cred_presu_cbs_nfe = VALUES(cod_cred_presu_cbs_nfe), aliq_cred_presu_cbs_nfe = VALUES(aliq_cred_presu_cbs_nfe), diferimento_ibs_uf_nfe = VALUES(diferimento_ibs_uf_nfe), diferimento_ibs_mun_nfe = VALUES(diferimento_ibs_mun_nfe), cod_cred_presu_ibs_nfe = VALUES(cod_cred_presu_ibs_nfe), aliq_cred_presu_ibs_nfe = VALUES(aliq_cred_presu_ibs_nfe), class_trib_regular_nfe = VALUES(class_trib_regular_nfe), deduz_cred_presu_cbs_nfe = VALUES(deduz_cred_presu_cbs_nfe), deduz_cred_presu_ibs_nfe = VALUES(deduz_cred_presu_ibs_nfe), ind_bem_movel_usado = VALUES(ind_bem_movel_usado), class_trib_nfce = VALUES(class_trib_nfce), diferimento_cbs_nfce = VALUES(diferimento_cbs_nfce), diferimento_ibs_uf_nfce = VALUES(diferimento_ibs_uf_nfce), diferimento_ibs_mun_nfce = VALUES(diferimento_ibs_mun_nfce)"_s,
        }
            .join(u'\n'),
    };
    return partes;
}

} // namespace

QString envioNuvem() {
    const PartesEnvio& p = partesEnvio();
    static const QString sql =
        QStringList{p.insercao, u"VALUES "_s + p.linha, p.atualizacao}.join(u'\n');
    return sql;
}

QString envioNuvemLote(int linhas) {
    // The same row with "?" in place of each named parameter, as many times as rows.
    const PartesEnvio& p = partesEnvio();
    static const QString linhaPosicional =
        QString(p.linha).replace(QRegularExpression(u":\\w+"_s), u"?"_s);
    const QStringList valores(linhas, linhaPosicional);
    return QStringList{p.insercao, u"VALUES "_s + valores.join(u", "_s), p.atualizacao}.join(u'\n');
}

const QStringList& parametrosEnvio() {
    static const QStringList nomes = [] {
        QStringList n;
        for (const QRegularExpressionMatch& m :
             QRegularExpression(u":(\\w+)"_s).globalMatch(partesEnvio().linha))
            n << m.captured(1);
        return n;
    }();
    return nomes;
}

const QStringList& camposTextoEnvio() {
    static const QStringList campos{
        u"descricao"_s,
        u"codbarra"_s,
        u"taxaicms_iss_contrib"_s,
        u"taxaicms_iss_fce_nfe"_s,
        u"cstnfe"_s,
        u"csosnnfe"_s,
        u"cstcfe"_s,
        u"csosncfe"_s,
        u"ncm"_s,
        u"cest"_s,
        u"perccofins"_s,
        u"percpis"_s,
        u"cstcofins"_s,
        u"cstpis"_s,
        u"cfopecf"_s,
        u"cfopnf"_s,
    };
    return campos;
}

QString produtosAplicacao(bool robo) {
    static const QStringList linhas{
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
    // Products of purchase invoices: the latest item flagged for consultation, on an invoice
    // entered in the last ten days.
    static const QStringList linhasRobo{
        u"left join tb_nfc_item item on item.id_nfcitem = (  select first 1 i.id_nfcitem   from tb_nfc_item i   where i.id_identificador = prod.id_identificador and consultar_imendes = 'S'  order by i.id_nfcitem desc)"_s,
        u"left join tb_nfcompra nf on nf.id_nfcompra = item.id_nfcompra"_s,
        u"where nf.dt_entrada >= current_date - 10"_s,
    };
    static const QString manual = linhas.join(u'\n');
    static const QString doRobo = (linhas + linhasRobo).join(u'\n');
    return robo ? doRobo : manual;
}

QString tributosDaRevenda() {
    return u"select * from tributos where cnpjrevenda = :cnpj and simples = :tipo order by "
           u"codbarra asc"_s;
}

QString contaTributosDaRevenda() {
    return u"select count(*) from tributos where cnpjrevenda = :cnpj and simples = :tipo"_s;
}

QString tributosDosCodigos(int quantos) {
    QStringList marcas;
    for (int i = 0; i < quantos; ++i)
        marcas << u":c"_s + QString::number(i);
    return u"select * from tributos where cnpjrevenda = :cnpj and simples = :tipo and codbarra "
           u"in (%1) order by codbarra asc"_s.arg(marcas.join(u", "_s));
}

QString atualizaEstoque() {
    return u"update tb_estoque set id_cti = :id_cti, id_cti_cfe = :id_cti_cfe, cst_pis = :cst_pis, "
           u"cst_cofins = :cst_cofins, pis = :pis, cofins = :cofins, cfop = :cfop, cfop_nf = "
           u":cfop_nf\n"
           u"where id_estoque = :id_estoque"_s;
}

QString atualizaProduto() {
    return u"update tb_est_produto set cst = :cst, csosn = :csosn, cst_cfe = :cst_cfe, csosn_cfe = "
           u":csosn_cfe, cod_ncm = :cod_ncm, cod_cest = :cod_cest\n"
           u"where id_identificador = :id_identificador"_s;
}

QString gravaTributosNfe() {
    return u"update or insert into tb_est_tributos (id_estoque, id_class_trib, diferimento_cbs, "
           u"cod_cred_presu_cbs, aliq_cred_presu_cbs, diferimento_ibs_uf, diferimento_ibs_mun, "
           u"cod_cred_presu_ibs, aliq_cred_presu_ibs, id_class_trib_regular, deduz_cred_presu_cbs, "
           u"deduz_cred_presu_ibs, ind_bem_movel_usado)\n"
           u"values (:id_estoque, (select first 1 id_class_trib from tb_class_trib  where cod_class_trib = :class_trib_nfe), :diferimento_cbs_nfe, :cod_cred_presu_cbs_nfe, :aliq_cred_presu_cbs_nfe, :diferimento_ibs_uf_nfe, :diferimento_ibs_mun_nfe, :cod_cred_presu_ibs_nfe, :aliq_cred_presu_ibs_nfe, (select first 1 id_class_trib from tb_class_trib  where cod_class_trib = :class_trib_regular_nfe), coalesce(:deduz_cred_presu_cbs_nfe, 'N'), coalesce(:deduz_cred_presu_ibs_nfe, 'N'), :ind_bem_movel_usado) matching (id_estoque)"_s;
}

QString apagaTributosNfe() {
    return u"delete from tb_est_tributos where id_estoque = :id_estoque"_s;
}

QString gravaTributosNfce() {
    return u"update or insert into tb_est_tributos_nfce (id_estoque, id_class_trib, "
           u"diferimento_cbs, "
           u"diferimento_ibs_uf, diferimento_ibs_mun)\n"
           u"values (:id_estoque, (select first 1 id_class_trib from tb_class_trib  where cod_class_trib = :class_trib_nfce), :diferimento_cbs_nfce, :diferimento_ibs_uf_nfce, :diferimento_ibs_mun_nfce) matching (id_estoque)"_s;
}

QString apagaTributosNfce() {
    return u"delete from tb_est_tributos_nfce where id_estoque = :id_estoque"_s;
}

QString listaTaxas() {
    return u"select id_cti, descricao from tb_taxa_uf"_s;
}

const QList<ListaCodigos>& listasCodigos() {
    static const QList<ListaCodigos> listas{
        {u"select cst, descricao from tb_cst_sis order by cst asc"_s, u"cst"_s},
        {u"select csosn, descricao from tb_csosn_sis order by csosn asc"_s, u"csosn"_s},
        {u"select cst_cofins, descricao from tb_cst_cofins_sis order by cst_cofins asc"_s,
         u"cst_cofins"_s},
        {u"select cst_pis, descricao from tb_cst_pis_sis order by cst_pis asc"_s, u"cst_pis"_s},
        {u"select cfop, descricao from tb_cfop_sis order by cfop asc"_s, u"cfop"_s},
        {u"select cod_class_trib from tb_class_trib where status = 'A' order by cod_class_trib"_s,
         u"cod_class_trib"_s},
    };
    return listas;
}

} // namespace SqlTributos
