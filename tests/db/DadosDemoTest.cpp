// The demo-data generator: the same options give the same rows, and the rows look like a
// shop's (valid codes, recent purchases for the robot, an emitter with its logo).
#include "DadosDemo.h"

#include "BancoDados.h"
#include "BancosTeste.h"
#include "CatalogoDemo.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using BancoDados::executar;
using BancoDados::texto;

namespace {

// Every row of the tables the generator writes, as text, in key order.
QStringList despejo(const QSqlDatabase& banco) {
    const std::pair<const char*, const char*> tabelas[] = {
        {"tb_emitente", "id_emitente"},
        {"tb_parametro", "id_parametro"},
        {"tb_fornecedor", "id_fornec"},
        {"tb_estoque", "id_estoque"},
        {"tb_est_identificador", "id_identificador"},
        {"tb_est_produto", "id_identificador"},
        {"tb_est_tributos", "id_estoque"},
        {"tb_est_tributos_nfce", "id_estoque"},
        {"tb_nfcompra", "id_nfcompra"},
        {"tb_nfc_item", "id_nfcitem"},
        {"tb_nfvenda", "id_nfvenda"},
        {"tb_nfv_item", "id_nfvitem"},
    };
    QStringList linhas;
    for (const auto& [tabela, chave] : tabelas) {
        QSqlQuery q = executar(banco, u"select * from %1 order by %2"_s.arg(QLatin1String(tabela),
                                                                            QLatin1String(chave)));
        const int colunas = q.record().count();
        while (q.next()) {
            QStringList valores{QLatin1String(tabela)};
            for (int i = 0; i < colunas; ++i)
                valores << texto(q, i);
            linhas << valores.join(u'|');
        }
    }
    return linhas;
}

int contar(const QSqlDatabase& banco, const QString& sql) {
    QSqlQuery q = executar(banco, sql);
    return q.next() ? q.value(0).toInt() : -1;
}

DadosDemo::Opcoes opcoesPequenas(quint64 semente) {
    DadosDemo::Opcoes opcoes;
    opcoes.produtos = 60;
    opcoes.compras = 8;
    opcoes.vendas = 15;
    opcoes.semente = semente;
    opcoes.hoje = QDate(2025, 3, 10);
    return opcoes;
}

class DadosDemoTest : public ApoioTeste::ErpTest {};

TEST_F(DadosDemoTest, MesmasOpcoesDaoAsMesmasLinhas) {
    DadosDemo::preencherErp(banco(), opcoesPequenas(7));
    ApoioTeste::BancoErp segundo;
    DadosDemo::preencherErp(segundo.banco(), opcoesPequenas(7));
    const QStringList primeiro = despejo(banco());
    EXPECT_GT(primeiro.size(), 200);
    EXPECT_EQ(primeiro, despejo(segundo.banco()));

    ApoioTeste::BancoErp outro;
    DadosDemo::preencherErp(outro.banco(), opcoesPequenas(8));
    EXPECT_NE(primeiro, despejo(outro.banco()));
}

TEST_F(DadosDemoTest, PreencheAsQuantidadesPedidasComComprasRecentesParaORobo) {
    const DadosDemo::Resumo resumo = DadosDemo::preencherErp(banco(), opcoesPequenas(3));
    EXPECT_EQ(resumo.produtos, 60);
    EXPECT_EQ(contar(banco(), u"select count(*) from tb_estoque"_s), 60);
    EXPECT_EQ(contar(banco(), u"select count(*) from tb_est_identificador"_s),
              resumo.identificadores);
    EXPECT_EQ(contar(banco(), u"select count(*) from tb_nfcompra"_s), 8);
    EXPECT_EQ(contar(banco(), u"select count(*) from tb_nfvenda where nf_modelo = '65'"_s), 15);
    EXPECT_EQ(contar(banco(), u"select count(*) from tb_nfc_item"_s), resumo.itensCompra);
    EXPECT_EQ(contar(banco(), u"select count(*) from tb_nfv_item"_s), resumo.itensVenda);
    EXPECT_GT(contar(banco(), u"select count(*) from tb_nfc_item i join tb_nfcompra n on "
                              u"n.id_nfcompra = i.id_nfcompra where i.consultar_imendes = 'S' and "
                              u"n.dt_entrada >= date '2025-03-10' - 10"_s),
              0);
    EXPECT_GT(contar(banco(), u"select count(*) from tb_est_tributos"_s), 0);

    QSqlQuery emitente = executar(banco(), u"select logo, simples from tb_emitente"_s);
    ASSERT_TRUE(emitente.next());
    EXPECT_TRUE(emitente.value(0).toByteArray().startsWith("\x89PNG"));
    EXPECT_EQ(texto(emitente, 1), u"S"_s);
    EXPECT_EQ(contar(banco(), u"select count(*) from tb_parametro where informacao = "
                              u"'Norvask_MSG_RODAPE_PED'"_s),
              1);
    // Sale totals are the sums of their items.
    EXPECT_EQ(contar(banco(), u"select count(*) from tb_nfvenda v where v.vlr_total <> (select "
                              u"coalesce(sum(vlr_total - vlr_desc), 0) from tb_nfv_item i where "
                              u"i.id_nfvenda = v.id_nfvenda)"_s),
              0);
}

TEST_F(DadosDemoTest, CodigosTrazemDigitosVerificadoresValidos) {
    DadosDemo::preencherErp(banco(), opcoesPequenas(5));
    QSqlQuery codigosBarras = executar(banco(), u"select cod_barra from tb_est_identificador where "
                                                u"char_length(cod_barra) >= 13"_s);
    QSet<QString> vistos;
    while (codigosBarras.next()) {
        const QString codigo = texto(codigosBarras, 0);
        EXPECT_EQ(codigo.right(1).toInt(), DadosDemo::digitoVerificadorGtin(codigo.chopped(1)))
            << codigo;
        EXPECT_FALSE(vistos.contains(codigo)) << codigo;
        vistos.insert(codigo);
    }
    EXPECT_GT(vistos.size(), 40);
    QSqlQuery chaves =
        executar(banco(), u"select nfe_origem from tb_nfcompra union all select id_nfe "
                          u"from tb_nfvenda"_s);
    while (chaves.next()) {
        const QString chave = texto(chaves, 0);
        ASSERT_EQ(chave.size(), 44) << chave;
        EXPECT_EQ(chave.right(1).toInt(), DadosDemo::digitoVerificadorChaveAcesso(chave.chopped(1)))
            << chave;
    }
}

TEST(CatalogoDemoTest, DigitosVerificadoresConferemComExemplosPublicados) {
    EXPECT_EQ(DadosDemo::digitoVerificadorGtin(u"400638133393"_s), 1); // EAN-13 4006381333931
    EXPECT_EQ(DadosDemo::cnpjDaBase(u"114447770001"_s), u"11.444.777/0001-61"_s);
}

TEST_F(DadosDemoTest, PreencherDeNovoAcrescentaDepoisDasLinhasExistentes) {
    DadosDemo::preencherErp(banco(), opcoesPequenas(1));
    DadosDemo::Opcoes mais = opcoesPequenas(2);
    mais.produtos = 10;
    DadosDemo::preencherErp(banco(), mais);
    EXPECT_EQ(contar(banco(), u"select count(*) from tb_estoque"_s), 70);
    EXPECT_EQ(contar(banco(), u"select count(*) from tb_emitente"_s), 1);
    EXPECT_EQ(contar(banco(), u"select count(*) from tb_nfcompra"_s), 16);
    // The ERP's own inserts go on after the demo rows.
    executar(banco(), u"insert into tb_estoque (descricao) values ('NOVO')"_s);
    EXPECT_EQ(contar(banco(), u"select id_estoque from tb_estoque where descricao = 'NOVO'"_s), 71);
}

} // namespace
