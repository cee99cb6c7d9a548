#include "ArquivoIni.h"

#include "ErroAplicacao.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

class ArquivoIniTest : public ::testing::Test {
protected:
    QString caminho() const { return m_pasta.filePath(u"quarvel.ini"_s); }

    void gravarBruto(const QByteArray& bytes) const {
        QFile f(caminho());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray lerBruto() const {
        QFile f(caminho());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_pasta;
};

TEST_F(ArquivoIniTest, ArquivoESecaoAusentesLidosComoPadroes) {
    ArquivoIni ini(caminho());
    EXPECT_EQ(ini.lerTexto(u"config"_s, u"cnpj"_s), QString());
    EXPECT_EQ(ini.lerTexto(u"config"_s, u"tempsinc"_s, u"0"_s), u"0"_s);
    EXPECT_TRUE(ini.lerBooleano(u"config"_s, u"fmt_x_pdf"_s, true));
    EXPECT_FALSE(ini.existeSecao(u"config"_s));

    gravarBruto("[FB]\nDatabase=/dados/erp.fdb\n");
    EXPECT_EQ(ini.lerTexto(u"config"_s, u"cnpj"_s, u"d"_s), u"d"_s);
}

// A file edited by hand: odd case, blanks, quotes, comments, odd Booleans.
TEST_F(ArquivoIniTest, ValoresEditadosAMaoLidosPelasRegras) {
    gravarBruto("; settings of the shop\r\n"
                "[Config]\r\n"
                "  EMPRESA =  Loja do Zé  \r\n"
                "Remetente=\"  com aspas  \"\r\n"
                "site='x'\r\n"
                "meia=\"sem fim\r\n"
                "vazio=\r\n"
                "chwpp= 1 \r\n"
                "chdelarq=2\r\n"
                "inWindows=-1\r\n"
                "fxencerrar=true\r\n"
                "tempsinc=abc\r\n"
                "linha sem igual\r\n"
                "[fb]\r\n"
                "DATABASE=c:\\erp\\dados.fdb\r\n"
                "[config]\r\n"
                "empresa=segunda seção ignorada\r\n");
    ArquivoIni ini(caminho());
    struct Caso {
        const char16_t* secao;
        const char16_t* chave;
        QString esperado;
    } casos[] = {
        {u"config", u"empresa", u"Loja do Zé"_s},
        {u"CONFIG", u"remetente", u"  com aspas  "_s},
        {u"config", u"site", u"x"_s},
        {u"config", u"meia", u"\"sem fim"_s},
        {u"config", u"vazio", QString()},
        {u"FB", u"Database", u"c:\\erp\\dados.fdb"_s},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ini.lerTexto(QString::fromUtf16(c.secao), QString::fromUtf16(c.chave)),
                  c.esperado)
            << QString::fromUtf16(c.chave).toStdString();

    EXPECT_TRUE(ini.lerBooleano(u"config"_s, u"chwpp"_s, false));
    EXPECT_TRUE(ini.lerBooleano(u"config"_s, u"chdelarq"_s, false));
    EXPECT_TRUE(ini.lerBooleano(u"config"_s, u"inWindows"_s, false));
    EXPECT_FALSE(ini.lerBooleano(u"config"_s, u"fxencerrar"_s, false)); // not a number: default
    EXPECT_TRUE(ini.lerBooleano(u"config"_s, u"fxencerrar"_s, true));
    EXPECT_EQ(ini.lerInteiro(u"config"_s, u"tempsinc"_s, 30), 30);
    EXPECT_FALSE(ini.existeValor(u"config"_s, u"linha sem igual"_s));
}

TEST_F(ArquivoIniTest, GravacoesMantemOrdemGrafiaEQuebrasDeLinha) {
    gravarBruto("[FB]\r\nDatabase=a.fdb\r\n\r\n[config]\r\nCNPJ=1\r\nempresa=X\r\n");
    ArquivoIni ini(caminho());
    ini.gravarTexto(u"config"_s, u"cnpj"_s, u"123"_s);     // replaced in place
    ini.gravarTexto(u"fb"_s, u"remetente"_s, u"r"_s);      // new key at the section's end
    ini.gravarBooleano(u"Sintegra"_s, u"Tipo50"_s, false); // new section at the end
    EXPECT_EQ(lerBruto(), QByteArray("[FB]\r\nDatabase=a.fdb\r\nremetente=r\r\n\r\n"
                                     "[config]\r\nCNPJ=123\r\nempresa=X\r\n"
                                     "[Sintegra]\r\nTipo50=0\r\n"));
    EXPECT_EQ(ini.lerTexto(u"CONFIG"_s, u"Cnpj"_s), u"123"_s);
}

TEST_F(ArquivoIniTest, TodaGravacaoChegaAoArquivoNaHora) {
    ArquivoIni gravador(caminho());
    ArquivoIni leitor(caminho());
    gravador.gravarTexto(u"config"_s, u"empresa"_s, u"Açaí & Cia"_s);
    EXPECT_EQ(leitor.lerTexto(u"config"_s, u"empresa"_s), u"Açaí & Cia"_s);
    gravador.gravarInteiro(u"config"_s, u"tempsinc"_s, 45);
    EXPECT_EQ(leitor.lerInteiro(u"config"_s, u"tempsinc"_s, 0), 45);
    EXPECT_EQ(lerBruto(), "[config]\nempresa=Açaí & Cia\ntempsinc=45\n");
}

TEST_F(ArquivoIniTest, ArquivoWindows1252AntigoEhLidoEContinuaLegivelDepoisDeUmaGravacao) {
    gravarBruto("[config]\r\nempresa=Padaria S\xE3o Jo\xE3o\r\n"); // "São João" in Windows-1252
    ArquivoIni ini(caminho());
    EXPECT_EQ(ini.lerTexto(u"config"_s, u"empresa"_s), u"Padaria São João"_s);
    ini.gravarTexto(u"config"_s, u"cnpj"_s, u"1"_s);
    EXPECT_EQ(ini.lerTexto(u"config"_s, u"empresa"_s), u"Padaria São João"_s);
}

// A file with a byte order mark (Notepad's "Unicode" is UTF-16 LE) is read in its form and
// written back in it, line breaks included.
TEST_F(ArquivoIniTest, ArquivosComMarcaDeOrdemDeBytesMantemSuaForma) {
    const QString texto = u"[config]\r\nempresa=Padaria São João\r\n"_s;
    const QString depois = u"[config]\r\nempresa=Padaria São João\r\ncnpj=1\r\n"_s;
    struct Caso {
        const char* nome;
        QByteArray bom;
        QStringConverter::Encoding codificacao;
    } casos[] = {
        {"UTF-16 LE", "\xFF\xFE", QStringConverter::Utf16LE},
        {"UTF-16 BE", "\xFE\xFF", QStringConverter::Utf16BE},
        {"UTF-8", "\xEF\xBB\xBF", QStringConverter::Utf8},
    };
    for (const Caso& c : casos) {
        const auto codificar = [&c](const QString& t) {
            return c.bom + QByteArray(QStringEncoder(c.codificacao).encode(t));
        };
        gravarBruto(codificar(texto));
        ArquivoIni ini(caminho());
        EXPECT_EQ(ini.lerTexto(u"config"_s, u"empresa"_s), u"Padaria São João"_s) << c.nome;
        ini.gravarTexto(u"config"_s, u"cnpj"_s, u"1"_s);
        EXPECT_EQ(lerBruto(), codificar(depois)) << c.nome;
        EXPECT_EQ(ini.lerTexto(u"config"_s, u"cnpj"_s), u"1"_s) << c.nome;
    }
}

// The robot stores its state at every tick: a value that is already there is not written.
TEST_F(ArquivoIniTest, GravacaoQueNaoMudaNadaNaoTocaNoArquivo) {
    gravarBruto("[config]\r\nroboexe=1\r\nempresa=Loja\r\n");
    const QDateTime antiga(QDate(2020, 1, 2), QTime(3, 4, 5));
    {
        QFile f(caminho());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(antiga, QFileDevice::FileModificationTime));
    }
    const auto inode = [this] { // a new file renamed over it would have another
        struct stat estado {};
        return ::stat(QFile::encodeName(caminho()).constData(), &estado) == 0 ? estado.st_ino : 0;
    };
    const auto antes = inode();
    ArquivoIni ini(caminho());
    ini.gravarBooleano(u"CONFIG"_s, u"RoboExe"_s, true);
    ini.gravarTexto(u"config"_s, u"empresa"_s, u"Loja"_s);
    EXPECT_EQ(QFileInfo(caminho()).lastModified(), antiga);
    EXPECT_EQ(inode(), antes);
    ini.gravarBooleano(u"config"_s, u"roboexe"_s, false);
    EXPECT_EQ(lerBruto(), "[config]\r\nroboexe=0\r\nempresa=Loja\r\n");
}

TEST_F(ArquivoIniTest, ArquivoSoDoDonoEhRestritoACadaGravacao) {
    gravarBruto("[config]\nsenha=x\n");
    QFile::setPermissions(caminho(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                         QFile::ReadOther);
    ArquivoIni ini(caminho());
    ini.definirSoDoDono(true);
    ini.gravarTexto(u"config"_s, u"senha"_s, u"y"_s);
    EXPECT_EQ(QFile::permissions(caminho()) & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_EQ(ini.lerTexto(u"config"_s, u"senha"_s), u"y"_s);
}

TEST_F(ArquivoIniTest, ValorComQuebraDeLinhaEhRecusadoEArquivoIntacto) {
    ArquivoIni ini(caminho());
    ini.gravarTexto(u"config"_s, u"corpoEmail"_s, u"a#13#10b"_s);
    EXPECT_THROW(ini.gravarTexto(u"config"_s, u"corpoEmail"_s, u"a\r\nb"_s), ErroAplicacao);
    EXPECT_EQ(ini.lerTexto(u"config"_s, u"corpoEmail"_s), u"a#13#10b"_s);
}

TEST_F(ArquivoIniTest, ArquivoSemPermissaoLevantaComOCaminhoEAMotivoDoSistema) {
    // A folder where the file should be cannot be written even by root.
    ASSERT_TRUE(QDir(m_pasta.path()).mkdir(u"quarvel.ini"_s));
    ArquivoIni ini(caminho());
    EXPECT_EQ(ini.lerTexto(u"FB"_s, u"Database"_s, u"x"_s), u"x"_s);
    try {
        ini.gravarTexto(u"FB"_s, u"Database"_s, u"/dados/erp.fdb"_s);
        FAIL() << "write should fail";
    } catch (const ErroAplicacao& e) {
        EXPECT_EQ(e.mensagem(), u"Não foi possível gravar o arquivo de configurações "_s +
                                    caminho() + u": "_s + qt_error_string(EISDIR));
    }
}

} // namespace
