#include "SintegraValidador.h"

#include "ErroAplicacao.h"
#include "SintegraTestSupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A line of `tamanho` bytes that begins with `inicio`.
QByteArray linhaDeTeste(QByteArray inicio, int tamanho = 126) {
    inicio.resize(tamanho, ' ');
    return inicio;
}

// A register 90 with its totals area.
QByteArray reg90(const QByteArray& totais, char sequencia = '1') {
    return linhaDeTeste("90" + QByteArray(28, '0') + totais, 125) + sequencia;
}

QByteArray juntar(const QList<QByteArray>& linhas, const QByteArray& brk = "\r\n") {
    QByteArray tudo;
    for (const QByteArray& l : linhas)
        tudo += l + brk;
    return tudo;
}

const QByteArray r10 = linhaDeTeste("10");
const QByteArray r11 = linhaDeTeste("11");
const QByteArray r90 = reg90("9900000003");

class SintegraValidadorTest : public ::testing::Test {
protected:
    QString gravar(const QByteArray& conteudo, const QString& nome = u"SINTEGRA_202403.txt"_s) {
        const QString caminho = m_pasta.filePath(nome);
        gravarArquivo(caminho, conteudo);
        return caminho;
    }

    TSintegraValidacao validar(const QByteArray& conteudo) {
        return SintegraValidarArquivo(gravar(conteudo));
    }

    QTemporaryDir m_pasta;
};

TEST_F(SintegraValidadorTest, ArquivosPequenos) {
    const QString vazio = u"Arquivo vazio."_s;
    const QString so10 = u"Deve existir exatamente 1 registro 10."_s;
    const QString so11 = u"Deve existir exatamente 1 registro 11."_s;
    const QString sem90 = u"Registro 90 (totalizador) não encontrado."_s;
    const QString inicio10 = u"Arquivo deve iniciar com registro 10."_s;
    const QString fim90 = u"Arquivo deve terminar com registro 90."_s;

    struct Caso {
        const char* oque;
        QByteArray conteudo;
        QStringList erros;
        QString resumo;
    };
    const Caso casos[] = {
        {"a sound file",
         juntar({r10, r11, linhaDeTeste("50"), linhaDeTeste("54"), r90}),
         {},
         u"Linhas: 5 | Tipos: 10=1 11=1 50=1 54=1 90=1 | Totais90=9900000003"_s},
        {"empty", "", {vazio, so10, so11, sem90}, u"Linhas: 0 | Tipos: "_s},
        {"only line breaks",
         "\r\n\n",
         {u"Linha 1 vazia."_s, u"Linha 2 vazia."_s, so10, so11, sem90, inicio10, fim90},
         u"Linhas: 2 | Tipos: "_s},
        {"ends with an empty line",
         juntar({r10, r11, r90}) + "\r\n",
         {u"Linha 4 vazia."_s, fim90},
         u"Linhas: 4 | Tipos: 10=1 11=1 90=1 | Totais90=9900000003"_s},
        {"lines of 125 and 127",
         juntar({r10, linhaDeTeste("11", 125), linhaDeTeste("50", 127), r90}),
         {u"Linha 2 com tamanho 125 (esperado 126)."_s,
          u"Linha 3 com tamanho 127 (esperado 126)."_s},
         u"Linhas: 4 | Tipos: 10=1 11=1 50=1 90=1 | Totais90=9900000003"_s},
        {"a register 90 of any length, its short area the last read",
         juntar({r10, r11, r90, "90X"}),
         {},
         u"Linhas: 4 | Tipos: 10=1 11=1 90=2 "_s},
        {"two registers 10 are one error",
         juntar({r10, r10, r11, r90}),
         {so10},
         u"Linhas: 4 | Tipos: 10=2 11=1 90=1 | Totais90=9900000003"_s},
        {"no 11, begins elsewhere",
         juntar({linhaDeTeste("50"), r10, r90}),
         {so11, inicio10},
         u"Linhas: 3 | Tipos: 50=1 10=1 90=1 | Totais90=9900000003"_s},
        {"register keys",
         juntar({r10, r11, linhaDeTeste("88EAN"), linhaDeTeste("88DV"), linhaDeTeste("88X"),
                 linhaDeTeste("60A"), linhaDeTeste("60M"), linhaDeTeste("60D"), linhaDeTeste("60R"),
                 linhaDeTeste("61R"), linhaDeTeste("61"), linhaDeTeste("88EAX"), r90}),
         {},
         u"Linhas: 13 | Tipos: 10=1 11=1 88EAN=2 88DV=1 88=1 60A=1 60M=1 60D=1 60R=1 61R=1 61=1 "
         "90=1 | Totais90=9900000003"_s},
        {"key letter case counts",
         juntar({r10, r11, linhaDeTeste("6r"), linhaDeTeste("6R"), r90}),
         {},
         u"Linhas: 5 | Tipos: 10=1 11=1 6r=1 6R=1 90=1 | Totais90=9900000003"_s},
        {"the last of several 90s",
         juntar({r10, r11, reg90("5000000001", '2'), reg90("  9900000005  ", '2')}),
         {},
         u"Linhas: 4 | Tipos: 10=1 11=1 90=2 | Totais90=9900000005"_s},
        {"other lines in any order",
         juntar({r10, linhaDeTeste("75"), r11, linhaDeTeste("54"), linhaDeTeste("50"), r90}),
         {},
         u"Linhas: 6 | Tipos: 10=1 75=1 11=1 54=1 50=1 90=1 | Totais90=9900000003"_s},
        {"LF only",
         juntar({r10, r11, r90}, "\n"),
         {},
         u"Linhas: 3 | Tipos: 10=1 11=1 90=1 | Totais90=9900000003"_s},
        {"CR only, no break at the end",
         juntar({r10, r11}, "\r") + r90,
         {},
         u"Linhas: 3 | Tipos: 10=1 11=1 90=1 | Totais90=9900000003"_s},
        {"LF CR is two breaks",
         r10 + "\r\n" + r11 + "\n\r" + r90,
         {u"Linha 3 vazia."_s},
         u"Linhas: 4 | Tipos: 10=1 11=1 90=1 | Totais90=9900000003"_s},
        {"no line break at all", r10, {so11, sem90, fim90}, u"Linhas: 1 | Tipos: 10=1 "_s},
        // One byte per character: "é" as Windows-1252 fits, as UTF-8 it takes two.
        {"Windows-1252 text",
         juntar({r10, linhaDeTeste("11Jos\xE9"),
                 linhaDeTeste("50Jos\xE9").replace("\xE9", "\xC3\xA9"), r90}),
         {u"Linha 3 com tamanho 127 (esperado 126)."_s},
         u"Linhas: 4 | Tipos: 10=1 11=1 50=1 90=1 | Totais90=9900000003"_s},
        {"key of Windows-1252 letters",
         juntar({r10, r11, linhaDeTeste("\xC7\x80"), r90}),
         {},
         u"Linhas: 4 | Tipos: 10=1 11=1 Ç€=1 90=1 | Totais90=9900000003"_s},
        {"keys are shown as they stand",
         juntar({r10, r11, linhaDeTeste("%1"), linhaDeTeste("%2"), r90}),
         {},
         u"Linhas: 5 | Tipos: 10=1 11=1 %1=1 %2=1 90=1 | Totais90=9900000003"_s},
        {"a line of one character",
         juntar({r10, r11, "7", r90}),
         {u"Linha 3 com tamanho 1 (esperado 126)."_s},
         u"Linhas: 4 | Tipos: 10=1 11=1 7=1 90=1 | Totais90=9900000003"_s},
    };
    for (const Caso& c : casos) {
        const TSintegraValidacao r = validar(c.conteudo);
        EXPECT_EQ(r.Erros, c.erros) << c.oque;
        EXPECT_EQ(r.Ok, c.erros.isEmpty()) << c.oque;
        EXPECT_EQ(r.Resumo, c.resumo) << c.oque;
    }
}

TEST_F(SintegraValidadorTest, NenhumArquivoNoCaminho) {
    for (const QString& caminho : {m_pasta.filePath(u"nada.txt"_s), m_pasta.path(), QString()}) {
        const TSintegraValidacao r = SintegraValidarArquivo(caminho);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Resumo, u"Arquivo inexistente."_s);
        EXPECT_EQ(r.Erros, QStringList{u"Arquivo não encontrado: "_s + caminho});
    }
}

TEST_F(SintegraValidadorTest, ArquivoQueNaoPodeSerLidoLevantaErroAplicacao) {
    // Reading the start of a process's own memory file fails with an input/output error.
    try {
        SintegraValidarArquivo(u"/proc/self/mem"_s);
        ADD_FAILURE() << "no error raised";
    } catch (const ErroAplicacao& e) {
        EXPECT_TRUE(e.mensagem().contains(u"/proc/self/mem"_s)) << e.what();
    }
}

TEST_F(SintegraValidadorTest, ErrosDeLinhaAlemDoLimiteSaoContados) {
    const qsizetype limite = TSintegraValidador::kMaxErrosDeLinha;
    QList<QByteArray> linhas{r10, r11};
    for (qsizetype i = 0; i < limite + 500; ++i)
        linhas << "54";
    linhas << r90;
    const TSintegraValidacao r = validar(juntar(linhas));
    ASSERT_EQ(r.Erros.size(), limite + 1);
    EXPECT_EQ(r.Erros.first(), u"Linha 3 com tamanho 2 (esperado 126)."_s);
    EXPECT_EQ(r.Erros.last(), u"Mais 500 linhas com erro não foram listadas."_s);
    EXPECT_TRUE(r.Resumo.startsWith(u"Linhas: 1503 | Tipos: 10=1 11=1 54=1500 90=1"_s));
}

// The validator must give the same result however its input is cut into pieces.
TEST(SintegraValidadorPedacos, TodoCorteDaOMesmoResultado) {
    const QByteArray conteudo = r10 + "\r\n" + r11 + "\r" + linhaDeTeste("50", 20) + "\n\r\n" +
                                "\r" + reg90("9900000006") + "\r";
    TSintegraValidador inteiro;
    inteiro.Acrescentar(conteudo);
    const TSintegraValidacao esperado = inteiro.Concluir();
    ASSERT_EQ(esperado.Erros.size(), 3);

    for (qsizetype a = 0; a <= conteudo.size(); ++a) {
        for (qsizetype b = a; b <= conteudo.size(); b += 7) {
            TSintegraValidador v;
            v.Acrescentar(QByteArrayView(conteudo).first(a));
            v.Acrescentar(QByteArrayView(conteudo).sliced(a, b - a));
            v.Acrescentar(QByteArrayView(conteudo).sliced(b));
            const TSintegraValidacao r = v.Concluir();
            EXPECT_EQ(r.Erros, esperado.Erros) << a << ' ' << b;
            EXPECT_EQ(r.Resumo, esperado.Resumo) << a << ' ' << b;
        }
    }
}

TEST_F(SintegraValidadorTest, LixoBinarioEhRelatadoNaoLevantado) {
    QRandomGenerator aleatorio(1234);
    for (int rodada = 0; rodada < 20; ++rodada) {
        QByteArray lixo(aleatorio.bounded(1, 200000), Qt::Uninitialized);
        for (char& c : lixo)
            c = char(aleatorio.bounded(256));
        const TSintegraValidacao r = validar(lixo);
        EXPECT_FALSE(r.Ok);
        EXPECT_FALSE(r.Erros.isEmpty());
        EXPECT_LE(r.Erros.size(), TSintegraValidador::kMaxErrosDeLinha + 6);
        EXPECT_TRUE(r.Resumo.startsWith(u"Linhas: "_s));
    }
}

// A file of 200 MiB without a line break: read in pieces, one line, one error.
TEST_F(SintegraValidadorTest, ArquivoEnormeDeUmaLinha) {
    const QString caminho = m_pasta.filePath(u"grande.txt"_s);
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray mega = "10" + QByteArray((1 << 20) - 2, 'x');
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(f.write(mega), mega.size());
    }
    const TSintegraValidacao r = SintegraValidarArquivo(caminho);
    EXPECT_EQ(r.Erros, (QStringList{u"Linha 1 com tamanho 209715200 (esperado 126)."_s,
                                    u"Deve existir exatamente 1 registro 11."_s,
                                    u"Registro 90 (totalizador) não encontrado."_s,
                                    u"Arquivo deve terminar com registro 90."_s}));
    EXPECT_EQ(r.Resumo, u"Linhas: 1 | Tipos: 10=1 "_s);
}

} // namespace
