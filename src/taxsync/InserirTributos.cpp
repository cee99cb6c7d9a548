#include "InserirTributos.h"

#include "AppError.h"
#include "Database.h"
#include "FormatosLoja.h"
#include "ParametrosTributos.h"
#include "RowSet.h"
#include "TabelaTributos.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString sqlProdutos =
    u"select est.id_identificador, est.prod_serv descricao, est.cod_barra codbarra, est.id_cti taxaicms_iss_contrib, est.id_cti_cfe taxaicms_iss_fce_nfe, est.cst cstnfe, est.csosn csosnnfe, est.cst_cfe cstcfe, est.csosn_cfe csosncfe, est.cod_ncm ncm, est.cod_cest cest, est.cofins perccofins, est.pis percpis, est.cst_cofins cstcofins, est.cst_pis cstpis, est.cfop cfopecf, est.cfop_nf cfopnf, class_nfe.cod_class_trib as class_trib_nfe, est.diferimento_cbs_nfe, est.cod_cred_presu_cbs_nfe, est.aliq_cred_presu_cbs_nfe, est.diferimento_ibs_uf_nfe, est.diferimento_ibs_mun_nfe, est.cod_cred_presu_ibs_nfe, est.aliq_cred_presu_ibs_nfe, class_regular.cod_class_trib as class_trib_regular_nfe, est.deduz_cred_presu_cbs_nfe, est.deduz_cred_presu_ibs_nfe, est.ind_bem_movel_usado, class_nfce.cod_class_trib as class_trib_nfce, est.diferimento_cbs_nfce, est.diferimento_ibs_uf_nfce, est.diferimento_ibs_mun_nfce from v_estoque est left join tb_class_trib class_nfe   on class_nfe.id_class_trib = est.id_class_trib_nfe left join tb_class_trib class_regular   on class_regular.id_class_trib = est.id_class_trib_regular_nfe left join tb_class_trib class_nfce   on class_nfce.id_class_trib = est.id_class_trib_nfce where char_length(est.cod_barra) >= 13"_s;

const QString sqlEnvio =
    QStringList{
        u"INSERT INTO tributos (simples, cnpjrevenda, descricao, codbarra, taxaicms_iss_contrib, taxaicms_iss_fce_nfe, cstnfe, csosnnfe, cstcfe, csosncfe, ncm, cest, perccofins, percpis, cstcofins, cstpis, cfopecf, cfopnf, ibs_cbs_sincronizado, class_trib_nfe, diferimento_cbs_nfe, cod_cred_presu_cbs_nfe, aliq_cred_presu_cbs_nfe, diferimento_ibs_uf_nfe, diferimento_ibs_mun_nfe, cod_cred_presu_ibs_nfe, aliq_cred_presu_ibs_nfe, class_trib_regular_nfe, deduz_cred_presu_cbs_nfe, deduz_cred_presu_ibs_nfe, ind_bem_movel_usado, class_trib_nfce, diferimento_cbs_nfce, diferimento_ibs_uf_nfce, diferimento_ibs_mun_nfce)"_s,
        u"VALUES (:simples, :cnpjrevenda, :descricao, :codbarra, :taxaicms_iss_contrib, :taxaicms_iss_fce_nfe, :cstnfe, :csosnnfe, :cstcfe, :csosncfe, :ncm, :cest, :perccofins, :percpis, :cstcofins, :cstpis, :cfopecf, :cfopnf, 1, :class_trib_nfe, :diferimento_cbs_nfe, :cod_cred_presu_cbs_nfe, :aliq_cred_presu_cbs_nfe, :diferimento_ibs_uf_nfe, :diferimento_ibs_mun_nfe, :cod_cred_presu_ibs_nfe, :aliq_cred_presu_ibs_nfe, :class_trib_regular_nfe, :deduz_cred_presu_cbs_nfe, :deduz_cred_presu_ibs_nfe, :ind_bem_movel_usado, :class_trib_nfce, :diferimento_cbs_nfce, :diferimento_ibs_uf_nfce, :diferimento_ibs_mun_nfce)"_s,
        u"ON DUPLICATE KEY UPDATE descricao = VALUES(descricao), taxaicms_iss_contrib = VALUES(taxaicms_iss_contrib), taxaicms_iss_fce_nfe = VALUES(taxaicms_iss_fce_nfe), cstnfe = VALUES(cstnfe), csosnnfe = VALUES(csosnnfe), "_s,
        u"cstcfe = VALUES(cstcfe), csosncfe = VALUES(csosncfe), ncm = VALUES(ncm), cest = VALUES(cest), perccofins = VALUES(perccofins), percpis = VALUES(percpis), cstcofins = VALUES(cstcofins), cstpis = VALUES(cstpis), "_s,
        u"cfopecf = VALUES(cfopecf), cfopnf = VALUES(cfopnf), ibs_cbs_sincronizado = 1, class_trib_nfe = VALUES(class_trib_nfe), diferimento_cbs_nfe = VALUES(diferimento_cbs_nfe), cod_cred_presu_cbs_nfe = VALUES(cod_cred_presu_cbs_nfe), aliq_cred_presu_cbs_nfe = VALUES(aliq_cred_presu_cbs_nfe), diferimento_ibs_uf_nfe = VALUES(diferimento_ibs_uf_nfe), diferimento_ibs_mun_nfe = VALUES(diferimento_ibs_mun_nfe), cod_cred_presu_ibs_nfe = VALUES(cod_cred_presu_ibs_nfe), aliq_cred_presu_ibs_nfe = VALUES(aliq_cred_presu_ibs_nfe), class_trib_regular_nfe = VALUES(class_trib_regular_nfe), deduz_cred_presu_cbs_nfe = VALUES(deduz_cred_presu_cbs_nfe), deduz_cred_presu_ibs_nfe = VALUES(deduz_cred_presu_ibs_nfe), ind_bem_movel_usado = VALUES(ind_bem_movel_usado), class_trib_nfce = VALUES(class_trib_nfce), diferimento_cbs_nfce = VALUES(diferimento_cbs_nfce), diferimento_ibs_uf_nfce = VALUES(diferimento_ibs_uf_nfce), diferimento_ibs_mun_nfce = VALUES(diferimento_ibs_mun_nfce)"_s,
    }
        .join(u'\n');

// The classic values, sent as the ERP's texts: untrimmed, NULL as the empty text, the rates
// with a decimal comma.
const QStringList camposTexto{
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

} // namespace

void InserirTributos(const DadosTarefa& dados, bool& FSchemaIBSCBSVerificado, SaidaTributos& saida,
                     const PedidoParada& parar) {
    ValidarChaveRevenda(dados);
    ConexoesTarefa conexoes(dados);
    GarantirSchemaIBSCBSNuvem(conexoes.nuvem(), FSchemaIBSCBSVerificado);

    const RowSet produtos =
        RowSet::query(conexoes.erp(), sqlProdutos, {}, TabelaTributos::separadorDecimal);
    const int prodbanco = produtos.rowCount();
    int prodenviado = 0;

    // Prepared once; after a failure it is prepared again, since a connection that the
    // driver re-established has lost the server's prepared statements.
    std::optional<Database::Statement> envio;
    for (int i = 0; i < prodbanco; ++i) {
        if (parar && parar()) return;
        const RowRef produto(produtos, i);
        const QString& descricao = produto.text(u"descricao"_s);
        saida.linhaMemo(Memo::mTributos, u"enviando produto "_s + descricao + u" - Cód. Barra "_s +
                                             produto.text(u"codbarra"_s));

        QVariantMap q{{u"simples"_s, dados.simples}, {u"cnpjrevenda"_s, dados.cnpjRevenda}};
        for (const QString& campo : camposTexto) {
            // A null QString would go as SQL NULL: the cloud gets the empty text instead.
            const QString& texto = produto.text(campo);
            q.insert(campo, texto.isNull() ? u""_s : texto);
        }
        for (const QString& campo : TabelaTributos::Campos())
            ParamCampoOuNull(q, campo, produto.value(campo));
        try {
            if (!envio) envio.emplace(conexoes.nuvem(), sqlEnvio);
            envio->run(q);
            saida.linhaMemo(Memo::mTributos, u"Produto enviado/atualizado: "_s + descricao +
                                                 u" - Data/Hora "_s + FormatosLoja::dataHora());
        } catch (const AppError& e) {
            envio.reset();
            saida.linhaMemo(Memo::mTributos,
                            u"Erro no produto "_s + descricao + u": "_s + e.message());
        }
        ++prodenviado;
        saida.lbstatus(u"Produtos enviado(s)/atualizado(s) %1 de %2 %3"_s.arg(prodenviado)
                           .arg(prodbanco)
                           .arg(FormatosLoja::percentual(100.0 * prodenviado / prodbanco)));
    }
    saida.linhaMemo(Memo::mTributos, QString());
    saida.linhaMemo(Memo::mTributos, u"Processo finalizado..."_s);
    saida.linhaMemo(Memo::mTributos,
                    QString::number(prodbanco) + u" produto(s) enviado(s)/atualizado(s)"_s);
}
