// Rows held in memory, each row's texts kept one after another in one string: every value
// comes back as it went in, whatever the lengths around it, NULL apart from the empty text.
#include "ConjuntoLinhas.h"

#include "ErroAplicacao.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

ConjuntoLinhas amostra() {
    ConjuntoLinhas linhas({{u"codigo"_s, ConjuntoLinhas::Tipo::Inteiro},
                           {u"nome"_s, ConjuntoLinhas::Tipo::Texto},
                           {u"taxa"_s, ConjuntoLinhas::Tipo::Numero},
                           {u"obs"_s, ConjuntoLinhas::Tipo::Texto}},
                          u',');
    linhas.acrescentarLinha({u"1"_s, u"ARROZ"_s, u"7.6"_s, u""_s});
    linhas.acrescentarLinha({u"2"_s, QString(), u"-0.65"_s, u"X"_s}, {false, true, false, false});
    linhas.acrescentarLinha({u"3"_s, u"ÇÃO 🍬"_s, QString(), u"  "_s}, {false, false, true, false});
    return linhas;
}

// Every value of every row as text|null|value, row by row.
QStringList conteudo(const ConjuntoLinhas& linhas) {
    QStringList valores;
    for (int r = 0; r < linhas.quantidadeLinhas(); ++r) {
        QStringList linha;
        for (int c = 0; c < linhas.quantidadeColunas(); ++c) {
            const QString texto = linhas.texto(r, c);
            EXPECT_EQ(linhas.trecho(r, c), QStringView(texto));
            EXPECT_EQ(texto.isNull(), linhas.ehNulo(r, c));
            linha << texto + (linhas.ehNulo(r, c) ? u"|NULL"_s : u""_s) + u'|' +
                         linhas.valor(r, c).toString();
        }
        valores << linha.join(u" ; "_s);
    }
    return valores;
}

TEST(ConjuntoLinhasTest, ValoresVoltamComoEntraram) {
    const ConjuntoLinhas linhas = amostra();
    EXPECT_EQ(conteudo(linhas), (QStringList{
                                    u"1|1 ; ARROZ|ARROZ ; 7,6|7.6 ; |"_s,
                                    u"2|2 ; |NULL| ; -0,65|-0.65 ; X|X"_s,
                                    u"3|3 ; ÇÃO 🍬|ÇÃO 🍬 ; |NULL| ;   |  "_s,
                                }));
    EXPECT_FALSE(linhas.texto(0, 3).isNull()); // empty, not NULL
    EXPECT_EQ(linhas.valor(0, 2).metaType().id(), QMetaType::Double);
    EXPECT_EQ(linhas.valor(0, 0).metaType().id(), QMetaType::LongLong);
    EXPECT_FALSE(linhas.valor(1, 1).isValid());
}

TEST(ConjuntoLinhasTest, LinhaTrocadaPorTextosMaioresOuMenoresNaoMexeNasOutras) {
    ConjuntoLinhas linhas = amostra();
    const ConjuntoLinhas antes = linhas;
    ConjuntoLinhas outra(
        {{u"OBS"_s, ConjuntoLinhas::Tipo::Texto}, {u"nome"_s, ConjuntoLinhas::Tipo::Texto}}, u',');
    outra.acrescentarLinha({u"uma observação bem mais longa"_s, u"A"_s});
    outra.acrescentarLinha({QString(), u""_s}, {true, false});
    linhas.trocarLinha(0, RefLinha(outra, 0));
    linhas.trocarLinha(2, RefLinha(outra, 1));
    EXPECT_EQ(conteudo(linhas), (QStringList{
                                    u"1|1 ; A|A ; 7,6|7.6 ; uma observação bem mais longa|uma "
                                    u"observação bem mais longa"_s,
                                    u"2|2 ; |NULL| ; -0,65|-0.65 ; X|X"_s,
                                    u"3|3 ; | ; |NULL| ; |NULL|"_s,
                                }));
    EXPECT_EQ(conteudo(antes), conteudo(amostra())); // a copy keeps what it had
}

TEST(ConjuntoLinhasTest, LinhasDasMesmasColunasSeJuntam) {
    ConjuntoLinhas linhas = amostra();
    linhas.acrescentarLinhas(amostra());
    ASSERT_EQ(linhas.quantidadeLinhas(), 6);
    EXPECT_EQ(conteudo(linhas).mid(3), conteudo(amostra()));
    ConjuntoLinhas outras({{u"codigo"_s, ConjuntoLinhas::Tipo::Inteiro}});
    EXPECT_THROW(linhas.acrescentarLinhas(outras), ErroAplicacao);
    EXPECT_EQ(linhas.quantidadeLinhas(), 6);
}

} // namespace
