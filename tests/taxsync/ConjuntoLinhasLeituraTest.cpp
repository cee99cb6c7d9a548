// Rows read from a real embedded Firebird database into memory: each value as BancoDados::texto()
// gives it (a CHAR without its pad blanks), numbers with the decimal comma, NULL apart from the
// empty text, and only the columns asked for.
#include "BancoDados.h"
#include "BancosTeste.h"
#include "ConjuntoLinhas.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ConjuntoLinhasLeituraTest : public ApoioTeste::ErpTest {};

TEST_F(ConjuntoLinhasLeituraTest, LeTodasAsLinhasOuSoAsColunasPedidas) {
    for (const QString& sql :
         {u"create table amostra (id integer, codigo char(3), nome varchar(20), taxa "
          u"numeric(18,4), obs varchar(10))"_s,
          u"insert into amostra values (1, 'T1', 'ARROZ', 7.6, '')"_s,
          u"insert into amostra values (2, null, 'FEIJÃO ', -0.65, null)"_s,
          u"insert into amostra values (3, 'ABC', null, null, 'x')"_s}) {
        BancoDados::executar(banco(), sql);
    }
    const QString consulta = u"select * from amostra order by id"_s;
    const ConjuntoLinhas todas = ConjuntoLinhas::consultar(banco(), consulta, {}, u',');
    ASSERT_EQ(todas.quantidadeColunas(), 5);
    ASSERT_EQ(todas.quantidadeLinhas(), 3);
    QStringList lidas;
    for (int r = 0; r < todas.quantidadeLinhas(); ++r) {
        QStringList linha;
        for (int c = 0; c < todas.quantidadeColunas(); ++c)
            linha << (todas.ehNulo(r, c) ? u"NULL"_s : u'[' + todas.texto(r, c) + u']');
        lidas << linha.join(u' ');
    }
    EXPECT_EQ(lidas,
              (QStringList{u"[1] [T1] [ARROZ] [7,6] []"_s, u"[2] NULL [FEIJÃO ] [-0,65] NULL"_s,
                           u"[3] [ABC] NULL NULL [x]"_s}));
    EXPECT_EQ(todas.valor(1, 3).toDouble(), -0.65);

    const ConjuntoLinhas algumas =
        ConjuntoLinhas::consultar(banco(), consulta, {}, u',', {u"OBS"_s, u"codigo"_s});
    ASSERT_EQ(algumas.quantidadeColunas(), 2);
    EXPECT_EQ(algumas.coluna(0).nome.toLower(), u"codigo"_s); // in the result's order
    EXPECT_EQ(algumas.indiceDe(u"nome"_s), -1);
    EXPECT_EQ(algumas.texto(0, 0), u"T1"_s);
    EXPECT_TRUE(algumas.ehNulo(1, 1));
    EXPECT_EQ(algumas.texto(2, algumas.exigirColuna(u"obs"_s)), u"x"_s);
}

} // namespace
