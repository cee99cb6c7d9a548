// The upload of the shop's products into the cloud table, on real databases.
#include "InserirTributos.h"

#include "ApoioTributosTeste.h"
#include "ProdutosErp.h"

#include <QSet>
#include <utility>

using namespace Qt::StringLiterals;
using ApoioTributos::SaidaGravada;

namespace {

class InserirTributosTest : public ApoioTributos::TributosTest {
protected:
    void enviar(const PedidoParada& parar = {}) {
        bool verificado = true;
        InserirTributos(dados(), verificado, m_saida, parar);
    }
    QString nuvem(const QString& codbarra, const QString& colunas) {
        return linha(bancoNuvem(),
                     u"select %1 from tributos where codbarra = '%2'"_s.arg(colunas, codbarra));
    }
    int linhasNuvem() {
        return linha(bancoNuvem(), u"select count(*) n from tributos"_s).section(u'=', 1).toInt();
    }

    SaidaGravada m_saida;
};

const QString classicas =
    u"cnpjrevenda, simples, descricao, taxaicms_iss_contrib, taxaicms_iss_fce_nfe, cstnfe, "
    u"csosnnfe, cstcfe, csosncfe, ncm, cest, perccofins, percpis, cstcofins, cstpis, cfopecf, "
    u"cfopnf"_s;
const QString ibsCbs = TabelaTributos::Nomes().join(u", "_s);

TEST_F(InserirTributosTest, InsereDepoisAtualizaAMesmaLinha) {
    acrescentarProduto(1, u"ARROZ"_s, u"7890000000011"_s, {{u"id_cti"_s, u"T07"_s}});
    executarErp(u"insert into tb_est_tributos (id_estoque, id_class_trib, diferimento_cbs, "
                u"id_class_trib_regular, cod_cred_presu_ibs) values (1, (select id_class_trib from "
                u"tb_class_trib where cod_class_trib = '000001'), 10.5, (select id_class_trib from "
                u"tb_class_trib where cod_class_trib = '200034'), ' ')"_s);
    acrescentarProduto(2, u"FEIJAO"_s, u"17890000000022"_s);
    acrescentarProduto(3, u"CURTO"_s, u"789000000003"_s); // 12 characters: stays out
    acrescentarProduto(4, u"SEM CODIGO"_s, QVariant());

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
    QStringList memo = m_saida.memo(Memo::mTributos);
    memo.sort(); // the ERP statement has no order
    EXPECT_EQ(memo, (QStringList{u""_s, u"2 produto(s) enviado(s)/atualizado(s)"_s,
                                 u"Processo finalizado..."_s,
                                 u"Produto enviado/atualizado: ARROZ - Data/Hora <agora>"_s,
                                 u"Produto enviado/atualizado: FEIJAO - Data/Hora <agora>"_s,
                                 u"enviando produto ARROZ - Cód. Barra 7890000000011"_s,
                                 u"enviando produto FEIJAO - Cód. Barra 17890000000022"_s}));
    EXPECT_EQ(m_saida.memo(Memo::mTributos).mid(4),
              (QStringList{u""_s, u"Processo finalizado..."_s,
                           u"2 produto(s) enviado(s)/atualizado(s)"_s}));
    EXPECT_EQ(m_saida.com(u"lbstatus: "_s),
              (QStringList{u"Produtos enviado(s)/atualizado(s) 1 de 2 50%"_s,
                           u"Produtos enviado(s)/atualizado(s) 2 de 2 100%"_s}));
    EXPECT_FALSE(m_saida.chamadas().join(u'\n').contains(u"limpar"_s));

    // Second upload after the ERP changed and the cloud row lost its flag.
    const QString id = nuvem(u"7890000000011"_s, u"id"_s);
    executarNuvem(u"update tributos set ibs_cbs_sincronizado = 0"_s);
    executarErp(u"update tb_estoque set descricao = 'ARROZ 5KG', pis = 0 where id_estoque = 1"_s);
    executarErp(u"update tb_est_produto set cst = '060', cod_cest = '1709600' where "
                u"id_identificador = 11"_s);
    executarErp(u"delete from tb_est_tributos where id_estoque = 1"_s);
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
    EXPECT_EQ(m_saida.memo(Memo::mTributos).size(), 14); // appended, not cleared
}

TEST_F(InserirTributosTest, ProdutoQueFalhaEhRelatadoContadoEAExecucaoSegue) {
    executarNuvem(u"alter table tributos modify descricao varchar(10)"_s);
    acrescentarProduto(1, u"CURTA"_s, u"7890000000011"_s);
    acrescentarProduto(2, u"DESCRICAO LONGA DEMAIS"_s, u"7890000000022"_s);
    acrescentarProduto(3, u"OUTRA"_s, u"7890000000033"_s);

    enviar();

    EXPECT_EQ(linhasNuvem(), 2);
    const QStringList memo = m_saida.memo(Memo::mTributos);
    EXPECT_EQ(memo.filter(u"enviando produto "_s).size(), 3);
    EXPECT_EQ(memo.filter(u"Produto enviado/atualizado: "_s).size(), 2);
    const QStringList erros = memo.filter(u"Erro no produto "_s);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].startsWith(u"Erro no produto DESCRICAO LONGA DEMAIS: "_s));
    EXPECT_TRUE(erros[0].contains(u"Data too long"_s)) << erros[0].toStdString();
    // The count says how many landed; the failed one has a line of its own.
    EXPECT_EQ(memo.mid(memo.size() - 4), (QStringList{u""_s, u"Processo finalizado..."_s,
                                                      u"2 produto(s) enviado(s)/atualizado(s)"_s,
                                                      u"1 produto(s) com erro, não enviado(s)"_s}));
    EXPECT_EQ(m_saida.com(u"lbstatus: "_s),
              (QStringList{u"Produtos enviado(s)/atualizado(s) 1 de 3 33,33%"_s,
                           u"Produtos enviado(s)/atualizado(s) 2 de 3 66,67%"_s,
                           u"Produtos enviado(s)/atualizado(s) 3 de 3 100%"_s}));
}

TEST_F(InserirTributosTest, NenhumProdutoComCodigoDeBarrasLongo) {
    acrescentarProduto(1, u"CURTO"_s, u"789000000001"_s);
    enviar();
    EXPECT_EQ(m_saida.chamadas(),
              (QStringList{u"mTributos: "_s, u"mTributos: Processo finalizado..."_s,
                           u"mTributos: 0 produto(s) enviado(s)/atualizado(s)"_s}));
    EXPECT_EQ(linhasNuvem(), 0);
}

// Two identifiers with one barcode in the same statement: the later one's values stay, as
// when each product had a statement of its own.
TEST_F(InserirTributosTest, MesmoCodigoDeBarrasDuasVezesFicaComOProdutoPosterior) {
    acrescentarProduto(1, u"PRIMEIRO"_s, u"7890000000011"_s);
    acrescentarProduto(2, u"SEGUNDO"_s, u"7890000000011"_s, {{u"cst"_s, u"060"_s}});
    enviar();
    EXPECT_EQ(linhasNuvem(), 1);
    const QStringList enviando = m_saida.memo(Memo::mTributos).filter(u"enviando produto"_s);
    ASSERT_EQ(enviando.size(), 2);
    const bool segundoPorUltimo = enviando[1].contains(u"SEGUNDO"_s);
    EXPECT_EQ(nuvem(u"7890000000011"_s, u"descricao, cstnfe"_s),
              segundoPorUltimo ? u"descricao=SEGUNDO|cstnfe=060"_s
                               : u"descricao=PRIMEIRO|cstnfe=000"_s);
}

// Products go several to a statement. When the server refuses one (a value too long for its
// column), each product of that batch goes again on its own: only the bad one fails, and the
// memo reads product by product as if each had gone alone.
TEST_F(InserirTributosTest, LinhaRuimFalhaSoSeuProdutoEORestoDoLoteChega) {
    executarNuvem(u"alter table tributos modify descricao varchar(10)"_s);
    constexpr int total = 1100; // three statements: 500, 500 and 100 products
    constexpr int ruim = 777;
    ApoioTeste::inserirProdutos(bancoErp(), 1, total, [](int n) {
        return n == ruim ? u"DESCRICAO LONGA DEMAIS"_s : u"P%1"_s.arg(n);
    });

    enviar();

    EXPECT_EQ(linhasNuvem(), total - 1);
    EXPECT_EQ(nuvem(ApoioTeste::codBarraProduto(ruim), u"descricao"_s), u"<nenhuma>"_s);
    EXPECT_EQ(nuvem(ApoioTeste::codBarraProduto(ruim + 1), u"descricao, percpis, "
                                                           u"ibs_cbs_sincronizado"_s),
              u"descricao=P778|percpis=1,65|ibs_cbs_sincronizado=1"_s);

    const QStringList memo = m_saida.memo(Memo::mTributos);
    ASSERT_EQ(memo.size(), 2 * total + 4);
    QSet<QString> vistos;
    for (int i = 0; i < 2 * total; i += 2) {
        // Each product's line is followed by its own outcome.
        const QString descricao = memo[i].section(u' ', 2, -5);
        ASSERT_TRUE(memo[i].startsWith(u"enviando produto "_s)) << memo[i];
        vistos.insert(descricao);
        if (descricao == u"DESCRICAO LONGA DEMAIS"_s) {
            EXPECT_TRUE(memo[i + 1].startsWith(u"Erro no produto DESCRICAO LONGA DEMAIS: "_s))
                << memo[i + 1];
            EXPECT_TRUE(memo[i + 1].contains(u"Data too long"_s)) << memo[i + 1];
        } else {
            EXPECT_EQ(memo[i + 1],
                      u"Produto enviado/atualizado: "_s + descricao + u" - Data/Hora <agora>"_s);
        }
    }
    EXPECT_EQ(vistos.size(), total);
    EXPECT_EQ(memo.mid(2 * total), (QStringList{u""_s, u"Processo finalizado..."_s,
                                                u"1099 produto(s) enviado(s)/atualizado(s)"_s,
                                                u"1 produto(s) com erro, não enviado(s)"_s}));
    const QStringList status = m_saida.com(u"lbstatus: "_s);
    ASSERT_EQ(status.size(), total);
    EXPECT_EQ(status[9], u"Produtos enviado(s)/atualizado(s) 10 de 1100 ,91%"_s);
    EXPECT_EQ(status.last(), u"Produtos enviado(s)/atualizado(s) 1100 de 1100 100%"_s);
}

// On a table without transactions (MyISAM) the server keeps the rows of a multi-row insert that
// come before a value too long, and only strict mode for every table makes it refuse the rest
// instead of cutting the value. The session the upload opens is strict, and so is the one the
// client library opens on its own after the first was ended between two statements.
TEST_F(InserirTributosTest, SessaoRetomadaNoMeioDoEnvioContinuaEstrita) {
    executarNuvem(u"alter table tributos modify descricao varchar(10), engine = MyISAM"_s);
    constexpr int total = 1100; // statements of 500, 500 and 100 products
    constexpr int ruim = 1050;  // in the last one, which is prepared on the new session
    ApoioTeste::inserirProdutos(bancoErp(), 1, total, [](int n) {
        return n == ruim ? u"DESCRICAO LONGA DEMAIS"_s : u"P%1"_s.arg(n);
    });
    int perguntas = 0;
    qulonglong derrubada = 0;
    enviar([&] {
        if (++perguntas == 3) {
            // The upload's own session, the only other one on this database.
            QSqlQuery q = BancoDados::executar(
                bancoNuvem(), u"select id from information_schema.processlist where db = "
                              u"database() and id <> connection_id()"_s);
            if (q.next()) derrubada = q.value(0).toULongLong();
            if (derrubada != 0) m_nuvem->derrubarSessao(derrubada);
        }
        return false;
    });
    ASSERT_NE(derrubada, 0u) << "a sessão do envio não foi achada";

    EXPECT_EQ(linhasNuvem(), total - 1);
    EXPECT_EQ(nuvem(ApoioTeste::codBarraProduto(ruim), u"descricao"_s), u"<nenhuma>"_s);
    EXPECT_EQ(nuvem(ApoioTeste::codBarraProduto(ruim + 1), u"descricao"_s), u"descricao=P1051"_s);
    const QStringList memo = m_saida.memo(Memo::mTributos);
    const QStringList erros = memo.filter(u"Erro no produto "_s);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].startsWith(u"Erro no produto DESCRICAO LONGA DEMAIS: "_s)) << erros[0];
    EXPECT_TRUE(erros[0].contains(u"Data too long"_s)) << erros[0];
    EXPECT_EQ(memo.mid(memo.size() - 2), (QStringList{u"1099 produto(s) enviado(s)/atualizado(s)"_s,
                                                      u"1 produto(s) com erro, não enviado(s)"_s}));
}

// Strict mode does not refuse a number with more decimals than its DECIMAL column keeps: the
// server would round it with only a note. Such a product fails on its own before anything is
// sent, and the cloud keeps its earlier row; a number that fits, trailing zeros aside, goes.
TEST_F(InserirTributosTest, NumeroComMaisCasasDoQueAColunaGuardaFalhaSoSeuProduto) {
    executarNuvem(u"alter table tributos modify diferimento_cbs_nfe decimal(18,2) null"_s);
    acrescentarNuvem(u"7890000000022"_s, u"ANTES"_s, {{u"diferimento_cbs_nfe"_s, 10.12}});
    acrescentarProduto(1, u"UM"_s, u"7890000000011"_s);
    acrescentarProduto(2, u"DOIS"_s, u"7890000000022"_s);
    acrescentarProduto(3, u"TRES"_s, u"7890000000033"_s);
    acrescentarProduto(4, u"QUATRO"_s, u"7890000000044"_s);
    for (const auto& [id, valor] : {std::pair{1, 10.5}, std::pair{2, 10.1234}, std::pair{4, 7.6}}) {
        executarErp(u"insert into tb_est_tributos (id_estoque, diferimento_cbs) values (:i, :v)"_s,
                    {{u"i"_s, id}, {u"v"_s, valor}});
    }

    enviar();

    EXPECT_EQ(nuvem(u"7890000000011"_s, u"diferimento_cbs_nfe"_s), u"diferimento_cbs_nfe=10.5"_s);
    EXPECT_EQ(nuvem(u"7890000000022"_s, u"descricao, diferimento_cbs_nfe, ibs_cbs_sincronizado"_s),
              u"descricao=ANTES|diferimento_cbs_nfe=10.12|ibs_cbs_sincronizado=0"_s);
    EXPECT_EQ(nuvem(u"7890000000033"_s, u"diferimento_cbs_nfe"_s), u"diferimento_cbs_nfe=NULL"_s);
    EXPECT_EQ(nuvem(u"7890000000044"_s, u"diferimento_cbs_nfe"_s), u"diferimento_cbs_nfe=7.6"_s);
    const QStringList memo = m_saida.memo(Memo::mTributos);
    EXPECT_EQ(memo.filter(u"Erro no produto "_s),
              QStringList{u"Erro no produto DOIS: O valor \"10,1234\" de diferimento_cbs_nfe tem 4 "
                          u"casas decimais, mas a nuvem guarda no máximo 2 nessa coluna: ele seria "
                          u"gravado arredondado."_s});
    EXPECT_EQ(memo.filter(u"Produto enviado/atualizado: "_s).size(), 3);
    EXPECT_EQ(memo.mid(memo.size() - 2), (QStringList{u"3 produto(s) enviado(s)/atualizado(s)"_s,
                                                      u"1 produto(s) com erro, não enviado(s)"_s}));
}

// The stop request is honoured between statements: the products of the statements sent
// before stay in the cloud, with their lines; no end lines.
TEST_F(InserirTributosTest, PedidoDeParadaEncerraEntreLotesSemLinhasDeFim) {
    ApoioTeste::inserirProdutos(bancoErp(), 1, 600, [](int n) { return u"P%1"_s.arg(n); });
    int perguntas = 0;
    enviar([&] { return ++perguntas == 2; });
    EXPECT_EQ(linhasNuvem(), 500);
    const QStringList memo = m_saida.memo(Memo::mTributos);
    EXPECT_EQ(memo.size(), 1000);
    EXPECT_EQ(memo.filter(u"Produto enviado/atualizado: "_s).size(), 500);
    EXPECT_EQ(m_saida.com(u"lbstatus: "_s).last(),
              u"Produtos enviado(s)/atualizado(s) 500 de 600 83,33%"_s);
}

} // namespace
