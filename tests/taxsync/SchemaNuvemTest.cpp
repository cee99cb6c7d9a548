// The upkeep of the cloud table's IBS/CBS columns on a real MariaDB table.
#include "BancoDados.h"
#include "BancosTeste.h"
#include "ErroAplicacao.h"
#include "TabelaTributos.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using BancoDados::executar;

namespace {

class SchemaNuvemTest : public ApoioTeste::NuvemTest {
protected:
    QString valor(const QString& sql) {
        QSqlQuery q = executar(bancoNuvem(), sql);
        return q.next() ? BancoDados::texto(q, 0) : QString();
    }
    // ALTER TABLE statements this connection has run so far.
    int alteracoes() {
        return valor(u"select variable_value from information_schema.session_status where "
                     u"variable_name = 'COM_ALTER_TABLE'"_s)
            .toInt();
    }
    // name type nullability default, per column of the table, in the table's order.
    QStringList colunas() {
        QSqlQuery q = executar(bancoNuvem(),
                               u"select column_name, column_type, is_nullable, column_default from "
                               u"information_schema.columns where table_schema = database() and "
                               u"table_name = 'tributos' order by ordinal_position"_s);
        QStringList saida;
        while (q.next()) {
            saida << u"%1 %2 %3 %4"_s.arg(BancoDados::texto(q, 0), BancoDados::texto(q, 1),
                                          BancoDados::texto(q, 2), BancoDados::texto(q, 3));
        }
        return saida;
    }
    void adicionar(int primeiras) {
        for (int i = 0; i < primeiras; ++i) {
            executar(bancoNuvem(),
                     u"alter table tributos add column `%1` %2"_s.arg(
                         TabelaTributos::Nomes()[i], TabelaTributos::Definicoes()[i]));
        }
    }
};

// The columns as the server describes them once the upkeep has run.
const QStringList colunasIBSCBS{
    u"ibs_cbs_sincronizado tinyint(1) NO 0"_s,
    u"class_trib_nfe varchar(6) YES NULL"_s,
    u"diferimento_cbs_nfe decimal(18,4) YES NULL"_s,
    u"cod_cred_presu_cbs_nfe varchar(8) YES NULL"_s,
    u"aliq_cred_presu_cbs_nfe decimal(18,4) YES NULL"_s,
    u"diferimento_ibs_uf_nfe decimal(18,4) YES NULL"_s,
    u"diferimento_ibs_mun_nfe decimal(18,4) YES NULL"_s,
    u"cod_cred_presu_ibs_nfe varchar(8) YES NULL"_s,
    u"aliq_cred_presu_ibs_nfe decimal(18,4) YES NULL"_s,
    u"class_trib_regular_nfe varchar(6) YES NULL"_s,
    u"deduz_cred_presu_cbs_nfe char(1) YES NULL"_s,
    u"deduz_cred_presu_ibs_nfe char(1) YES NULL"_s,
    u"ind_bem_movel_usado char(1) YES NULL"_s,
    u"class_trib_nfce varchar(6) YES NULL"_s,
    u"diferimento_cbs_nfce decimal(18,4) YES NULL"_s,
    u"diferimento_ibs_uf_nfce decimal(18,4) YES NULL"_s,
    u"diferimento_ibs_mun_nfce decimal(18,4) YES NULL"_s,
};

TEST_F(SchemaNuvemTest, AcrescentaCadaColunaAusenteEmOrdemNoFim) {
    const int antes = int(colunas().size());
    bool verificado = false;
    GarantirSchemaIBSCBSNuvem(bancoNuvem(), verificado);
    EXPECT_TRUE(verificado);
    EXPECT_EQ(colunas().mid(antes), colunasIBSCBS);
}

TEST_F(SchemaNuvemTest, AcrescentaExatamenteAsQuatroColunasNfceAusentes) {
    adicionar(13);
    const QStringList antes = colunas();
    const int alteradas = alteracoes();
    bool verificado = false;
    GarantirSchemaIBSCBSNuvem(bancoNuvem(), verificado);
    EXPECT_TRUE(verificado);
    EXPECT_EQ(alteracoes() - alteradas, 4);
    EXPECT_EQ(colunas(), antes + colunasIBSCBS.mid(13));
}

TEST_F(SchemaNuvemTest, TodasAsColunasPresentesNaoAlteraNada) {
    adicionar(17);
    const QStringList antes = colunas();
    const int alteradas = alteracoes();
    bool verificado = false;
    GarantirSchemaIBSCBSNuvem(bancoNuvem(), verificado);
    EXPECT_TRUE(verificado);
    EXPECT_EQ(alteracoes(), alteradas);
    EXPECT_EQ(colunas(), antes);
}

TEST_F(SchemaNuvemTest, UmaVezVerificadoNenhumaInstrucaoRodaDeNovo) {
    bool verificado = true;
    // No connection at all: any statement would fail.
    EXPECT_NO_THROW(GarantirSchemaIBSCBSNuvem(QSqlDatabase(), verificado));
    EXPECT_TRUE(verificado);
}

TEST_F(SchemaNuvemTest, AlteracaoQueFalhaDeixaAMarcaDesligadaEAsColunasJaAcrescentadas) {
    adicionar(2);
    // Fill the row up until a DECIMAL still fits but a VARCHAR(8) does not: the third column
    // is added, the fourth fails.
    int cabe = 0, naoCabe = 65536;
    while (naoCabe - cabe > 1) {
        const int meio = (cabe + naoCabe) / 2;
        try {
            executar(bancoNuvem(),
                     u"alter table tributos add column enchimento varbinary(%1)"_s.arg(meio));
            executar(bancoNuvem(), u"alter table tributos drop column enchimento"_s);
            cabe = meio;
        } catch (const ErroAplicacao&) {
            naoCabe = meio;
        }
    }
    executar(bancoNuvem(),
             u"alter table tributos add column enchimento varbinary(%1)"_s.arg(cabe - 20));

    bool verificado = false;
    try {
        GarantirSchemaIBSCBSNuvem(bancoNuvem(), verificado);
        ADD_FAILURE() << "a alteração não falhou";
    } catch (const ErroAplicacao& e) {
        EXPECT_TRUE(e.mensagem().contains(u"Row size too large"_s)) << e.what();
    }
    EXPECT_FALSE(verificado);
    QStringList nomes;
    for (const QString& c : colunas())
        nomes << c.section(u' ', 0, 0);
    EXPECT_TRUE(nomes.contains(u"diferimento_cbs_nfe"_s));
    EXPECT_FALSE(nomes.contains(u"cod_cred_presu_cbs_nfe"_s));

    // The next job checks again from the first column.
    executar(bancoNuvem(), u"alter table tributos drop column enchimento"_s);
    GarantirSchemaIBSCBSNuvem(bancoNuvem(), verificado);
    EXPECT_TRUE(verificado);
    EXPECT_EQ(colunas().mid(colunas().size() - 17), colunasIBSCBS);
}

} // namespace
