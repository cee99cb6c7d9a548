// The upload of the shop's products into the cloud table, on real databases.
#include "InserirTributos.h"

#include "TaxsyncTestSupport.h"

using namespace Qt::StringLiterals;
using TaxsyncTest::SaidaGravada;

namespace {

class InserirTributosTest : public TaxsyncTest::TributosTest {
protected:
    void enviar(const PedidoParada& parar = {}) {
        bool verificado = true;
        InserirTributos(dados(), verificado, saida, parar);
    }
    QString nuvem(const QString& codbarra, const QString& colunas) {
        return linha(cloudDb(),
                     u"select %1 from tributos where codbarra = '%2'"_s.arg(colunas, codbarra));
    }
    int linhasNuvem() {
        return linha(cloudDb(), u"select count(*) n from tributos"_s).section(u'=', 1).toInt();
    }

    SaidaGravada saida;
};

const QString classicas =
    u"cnpjrevenda, simples, descricao, taxaicms_iss_contrib, taxaicms_iss_fce_nfe, cstnfe, "
    u"csosnnfe, cstcfe, csosncfe, ncm, cest, perccofins, percpis, cstcofins, cstpis, cfopecf, "
    u"cfopnf"_s;
const QString ibsCbs = TabelaTributos::Nomes().join(u", "_s);

TEST_F(InserirTributosTest, InsertsThenUpdatesTheSameRow) {
    addProduto(1, u"ARROZ"_s, u"7890000000011"_s, {{u"id_cti"_s, u"T07"_s}});
    erpExec(u"insert into tb_est_tributos (id_estoque, id_class_trib, diferimento_cbs, "
            u"id_class_trib_regular, cod_cred_presu_ibs) values (1, (select id_class_trib from "
            u"tb_class_trib where cod_class_trib = '000001'), 10.5, (select id_class_trib from "
            u"tb_class_trib where cod_class_trib = '200034'), ' ')"_s);
    addProduto(2, u"FEIJAO"_s, u"17890000000022"_s);
    addProduto(3, u"CURTO"_s, u"789000000003"_s); // 12 characters: stays out
    addProduto(4, u"SEM CODIGO"_s, QVariant());

    enviar();

    EXPECT_EQ(linhasNuvem(), 2);
    EXPECT_EQ(nuvem(u"7890000000011"_s, classicas),
              u"cnpjrevenda=11444777000161|simples=S|descricao=ARROZ|taxaicms_iss_contrib=T07|"
              u"taxaicms_iss_fce_nfe=T18|cstnfe=000|csosnnfe=102|cstcfe=000|csosncfe=102|"
              u"ncm=10063021|cest=|perccofins=7,6|percpis=1,65|cstcofins=01|cstpis=01|"
              u"cfopecf=5102|cfopnf=5102"_s);
    EXPECT_EQ(nuvem(u"7890000000011"_s, ibsCbs),
              u"ibs_cbs_sincronizado=1|class_trib_nfe=000001|diferimento_cbs_nfe=10.5|"
              u"cod_cred_presu_cbs_nfe=NULL|aliq_cred_presu_cbs_nfe=NULL|"
              u"diferimento_ibs_uf_nfe=NULL|diferimento_ibs_mun_nfe=NULL|"
              u"cod_cred_presu_ibs_nfe=NULL|aliq_cred_presu_ibs_nfe=NULL|"
              u"class_trib_regular_nfe=200034|deduz_cred_presu_cbs_nfe=N|"
              u"deduz_cred_presu_ibs_nfe=N|ind_bem_movel_usado=NULL|class_trib_nfce=NULL|"
              u"diferimento_cbs_nfce=NULL|diferimento_ibs_uf_nfce=NULL|"
              u"diferimento_ibs_mun_nfce=NULL"_s);
    EXPECT_EQ(nuvem(u"17890000000022"_s, u"descricao, ibs_cbs_sincronizado"_s),
              u"descricao=FEIJAO|ibs_cbs_sincronizado=1"_s);
    QStringList memo = saida.memo(Memo::mTributos);
    memo.sort(); // the ERP statement has no order
    EXPECT_EQ(memo, (QStringList{u""_s, u"2 produto(s) enviado(s)/atualizado(s)"_s,
                                 u"Processo finalizado..."_s,
                                 u"Produto enviado/atualizado: ARROZ - Data/Hora <agora>"_s,
                                 u"Produto enviado/atualizado: FEIJAO - Data/Hora <agora>"_s,
                                 u"enviando produto ARROZ - Cód. Barra 7890000000011"_s,
                                 u"enviando produto FEIJAO - Cód. Barra 17890000000022"_s}));
    EXPECT_EQ(saida.memo(Memo::mTributos).mid(4),
              (QStringList{u""_s, u"Processo finalizado..."_s,
                           u"2 produto(s) enviado(s)/atualizado(s)"_s}));
    EXPECT_EQ(saida.com(u"lbstatus: "_s),
              (QStringList{u"Produtos enviado(s)/atualizado(s) 1 de 2 50%"_s,
                           u"Produtos enviado(s)/atualizado(s) 2 de 2 100%"_s}));
    EXPECT_FALSE(saida.chamadas().join(u'\n').contains(u"limpar"_s));

    // Second upload after the ERP changed and the cloud row lost its flag.
    const QString id = nuvem(u"7890000000011"_s, u"id"_s);
    cloudExec(u"update tributos set ibs_cbs_sincronizado = 0"_s);
    erpExec(u"update tb_estoque set descricao = 'ARROZ 5KG', pis = 0 where id_estoque = 1"_s);
    erpExec(u"update tb_est_produto set cst = '060', cod_cest = '1709600' where "
            u"id_identificador = 11"_s);
    erpExec(u"delete from tb_est_tributos where id_estoque = 1"_s);
    enviar();

    EXPECT_EQ(linhasNuvem(), 2);
    EXPECT_EQ(nuvem(u"7890000000011"_s, u"id"_s), id);
    EXPECT_EQ(nuvem(u"7890000000011"_s,
                    u"cnpjrevenda, simples, codbarra, descricao, cstnfe, cest, percpis, "
                    u"ibs_cbs_sincronizado, class_trib_nfe, diferimento_cbs_nfe, "
                    u"deduz_cred_presu_cbs_nfe"_s),
              u"cnpjrevenda=11444777000161|simples=S|codbarra=7890000000011|"
              u"descricao=ARROZ 5KG|cstnfe=060|cest=1709600|percpis=0|ibs_cbs_sincronizado=1|"
              u"class_trib_nfe=NULL|diferimento_cbs_nfe=NULL|deduz_cred_presu_cbs_nfe=NULL"_s);
    EXPECT_EQ(saida.memo(Memo::mTributos).size(), 14); // appended, not cleared
}

TEST_F(InserirTributosTest, FailingProductIsReportedCountedAndTheRunGoesOn) {
    cloudExec(u"alter table tributos modify descricao varchar(10)"_s);
    addProduto(1, u"CURTA"_s, u"7890000000011"_s);
    addProduto(2, u"DESCRICAO LONGA DEMAIS"_s, u"7890000000022"_s);
    addProduto(3, u"OUTRA"_s, u"7890000000033"_s);

    enviar();

    EXPECT_EQ(linhasNuvem(), 2);
    const QStringList memo = saida.memo(Memo::mTributos);
    EXPECT_EQ(memo.filter(u"enviando produto "_s).size(), 3);
    EXPECT_EQ(memo.filter(u"Produto enviado/atualizado: "_s).size(), 2);
    const QStringList erros = memo.filter(u"Erro no produto "_s);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].startsWith(u"Erro no produto DESCRICAO LONGA DEMAIS: "_s));
    EXPECT_TRUE(erros[0].contains(u"Data too long"_s)) << erros[0].toStdString();
    EXPECT_EQ(memo.last(), u"3 produto(s) enviado(s)/atualizado(s)"_s);
    EXPECT_EQ(saida.com(u"lbstatus: "_s),
              (QStringList{u"Produtos enviado(s)/atualizado(s) 1 de 3 33,33%"_s,
                           u"Produtos enviado(s)/atualizado(s) 2 de 3 66,67%"_s,
                           u"Produtos enviado(s)/atualizado(s) 3 de 3 100%"_s}));
}

TEST_F(InserirTributosTest, NoProductWithALongBarcode) {
    addProduto(1, u"CURTO"_s, u"789000000001"_s);
    enviar();
    EXPECT_EQ(saida.chamadas(),
              (QStringList{u"mTributos: "_s, u"mTributos: Processo finalizado..."_s,
                           u"mTributos: 0 produto(s) enviado(s)/atualizado(s)"_s}));
    EXPECT_EQ(linhasNuvem(), 0);
}

TEST_F(InserirTributosTest, StopRequestEndsBeforeTheNextProductWithoutEndLines) {
    for (int id = 1; id <= 3; ++id)
        addProduto(id, u"P%1"_s.arg(id), u"789000000000%1"_s.arg(id));
    int perguntas = 0;
    enviar([&] { return ++perguntas == 2; });
    EXPECT_EQ(linhasNuvem(), 1);
    EXPECT_EQ(saida.memo(Memo::mTributos).size(), 2);
    EXPECT_EQ(saida.com(u"lbstatus: "_s),
              QStringList{u"Produtos enviado(s)/atualizado(s) 1 de 3 33,33%"_s});
}

} // namespace
