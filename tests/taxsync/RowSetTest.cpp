// Rows held in memory, each row's texts kept one after another in one string: every value
// comes back as it went in, whatever the lengths around it, NULL apart from the empty text.
#include "RowSet.h"

#include "ErroAplicacao.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

RowSet linhas() {
    RowSet rows({{u"codigo"_s, RowSet::Kind::Integer},
                 {u"nome"_s, RowSet::Kind::Text},
                 {u"taxa"_s, RowSet::Kind::Number},
                 {u"obs"_s, RowSet::Kind::Text}},
                u',');
    rows.appendRow({u"1"_s, u"ARROZ"_s, u"7.6"_s, u""_s});
    rows.appendRow({u"2"_s, QString(), u"-0.65"_s, u"X"_s}, {false, true, false, false});
    rows.appendRow({u"3"_s, u"ÇÃO 🍬"_s, QString(), u"  "_s}, {false, false, true, false});
    return rows;
}

// Every value of every row as text|null|value, row by row.
QStringList conteudo(const RowSet& rows) {
    QStringList valores;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList linha;
        for (int c = 0; c < rows.columnCount(); ++c) {
            const QString texto = rows.text(r, c);
            EXPECT_EQ(rows.trecho(r, c), QStringView(texto));
            EXPECT_EQ(texto.isNull(), rows.isNull(r, c));
            linha << texto + (rows.isNull(r, c) ? u"|NULL"_s : u""_s) + u'|' +
                         rows.value(r, c).toString();
        }
        valores << linha.join(u" ; "_s);
    }
    return valores;
}

TEST(RowSetTest, ValoresVoltamComoEntraram) {
    const RowSet rows = linhas();
    EXPECT_EQ(conteudo(rows), (QStringList{
                                  u"1|1 ; ARROZ|ARROZ ; 7,6|7.6 ; |"_s,
                                  u"2|2 ; |NULL| ; -0,65|-0.65 ; X|X"_s,
                                  u"3|3 ; ÇÃO 🍬|ÇÃO 🍬 ; |NULL| ;   |  "_s,
                              }));
    EXPECT_FALSE(rows.text(0, 3).isNull()); // empty, not NULL
    EXPECT_EQ(rows.value(0, 2).metaType().id(), QMetaType::Double);
    EXPECT_EQ(rows.value(0, 0).metaType().id(), QMetaType::LongLong);
    EXPECT_FALSE(rows.value(1, 1).isValid());
}

TEST(RowSetTest, LinhaTrocadaPorTextosMaioresOuMenoresNaoMexeNasOutras) {
    RowSet rows = linhas();
    const RowSet antes = rows;
    RowSet outra({{u"OBS"_s, RowSet::Kind::Text}, {u"nome"_s, RowSet::Kind::Text}}, u',');
    outra.appendRow({u"uma observação bem mais longa"_s, u"A"_s});
    outra.appendRow({QString(), u""_s}, {true, false});
    rows.setRow(0, RowRef(outra, 0));
    rows.setRow(2, RowRef(outra, 1));
    EXPECT_EQ(conteudo(rows), (QStringList{
                                  u"1|1 ; A|A ; 7,6|7.6 ; uma observação bem mais longa|uma "
                                  u"observação bem mais longa"_s,
                                  u"2|2 ; |NULL| ; -0,65|-0.65 ; X|X"_s,
                                  u"3|3 ; | ; |NULL| ; |NULL|"_s,
                              }));
    EXPECT_EQ(conteudo(antes), conteudo(linhas())); // a copy keeps what it had
}

TEST(RowSetTest, LinhasDasMesmasColunasSeJuntam) {
    RowSet rows = linhas();
    rows.acrescentarLinhas(linhas());
    ASSERT_EQ(rows.rowCount(), 6);
    EXPECT_EQ(conteudo(rows).mid(3), conteudo(linhas()));
    RowSet outras({{u"codigo"_s, RowSet::Kind::Integer}});
    EXPECT_THROW(rows.acrescentarLinhas(outras), ErroAplicacao);
    EXPECT_EQ(rows.rowCount(), 6);
}

} // namespace
