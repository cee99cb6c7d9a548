#include "Compactacao.h"

#include "ArquivosTeste.h"
#include "ErroAplicacao.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

struct Entrada {
    QByteArray nome; // as stored
    QByteArray conteudo;
    zip_uint16_t metodo = 0;
    time_t modificado = 0;
    bool utf8 = false; // general purpose bit 11 in the central directory
};

// The archive read back with libzip; the UTF-8 flag from the central directory's own bytes.
QList<Entrada> lerZip(const QString& caminho) {
    QList<Entrada> entradas;
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_RDONLY, &erro);
    if (!z) {
        ADD_FAILURE() << "zip_open " << erro;
        return entradas;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st);
        Entrada e;
        e.nome = st.name;
        e.metodo = st.comp_method;
        e.modificado = st.mtime;
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        e.conteudo.resize(static_cast<qsizetype>(st.size));
        zip_fread(f, e.conteudo.data(), st.size);
        zip_fclose(f);
        entradas << e;
    }
    zip_close(z);

    QFile bruto(caminho);
    bruto.open(QIODevice::ReadOnly);
    const QByteArray b = bruto.readAll();
    auto u16 = [&b](qsizetype p) { return quint16(uchar(b[p]) | uchar(b[p + 1]) << 8); };
    for (qsizetype p = b.indexOf("PK\x01\x02"); p >= 0; p = b.indexOf("PK\x01\x02", p + 4)) {
        const QByteArray nome = b.mid(p + 46, u16(p + 28));
        for (Entrada& e : entradas)
            if (e.nome == nome) e.utf8 = u16(p + 8) & 0x0800;
    }
    return entradas;
}

class CompactacaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_raiz.isValid());
        pasta = m_raiz.filePath(u"Março2026_LOJA"_s);
        ASSERT_TRUE(QDir().mkpath(pasta));
    }
    void escrever(const QString& relativo, const QByteArray& conteudo, const QDateTime& quando) {
        escreverArquivo(pasta + u'/' + relativo, conteudo, quando);
    }
    QTemporaryDir m_raiz;
    QString pasta;
};

TEST_F(CompactacaoTest, TodoArquivoDaPastaComNomesComBarraUtf8DeflateEDatas) {
    const QDateTime quando(QDate(2026, 3, 14), QTime(9, 26, 54));
    const QByteArray xml = QByteArray("<nfeProc>").repeated(300);
    escrever(u"Vendas por NCM.pdf"_s, "%PDF-1.4 relatorio", quando);
    escrever(u"EscrituraçãoFiscal.txt"_s, "|0000|sped|", quando.addSecs(-3600));
    escrever(u"xmlnfe/35260311222333000181550010000000011000000010-nfe.xml"_s, xml, quando);
    escrever(u"xmlnfe/sub/.oculto"_s, "x", quando);
    QDir().mkpath(pasta + u"/xmlcompra"_s);                 // empty: no entry
    QFile::link(u"/etc/hostname"_s, pasta + u"/ligacao"_s); // not followed

    QStringList linhas;
    CompactarArquivos(pasta, [&linhas](const QString& l) { linhas << l; });

    EXPECT_EQ(linhas, QStringList{u"Compactando arquivos, aguarde..."_s});
    QMap<QByteArray, Entrada> porNome;
    for (const Entrada& e : lerZip(pasta + u".zip"_s))
        porNome.insert(e.nome, e);
    EXPECT_EQ(porNome.keys(),
              (QList<QByteArray>{u"EscrituraçãoFiscal.txt"_s.toUtf8(), "Vendas por NCM.pdf",
                                 "xmlnfe/35260311222333000181550010000000011000000010-nfe.xml",
                                 "xmlnfe/sub/.oculto"}));
    for (const Entrada& e : porNome) {
        SCOPED_TRACE(e.nome.toStdString());
        EXPECT_EQ(e.metodo, ZIP_CM_DEFLATE);
    }
    const Entrada& acentuado = porNome[u"EscrituraçãoFiscal.txt"_s.toUtf8()];
    EXPECT_TRUE(acentuado.utf8);
    EXPECT_EQ(acentuado.conteudo, "|0000|sped|");
    EXPECT_EQ(acentuado.modificado, quando.addSecs(-3600).toSecsSinceEpoch());
    const Entrada& nota = porNome["xmlnfe/35260311222333000181550010000000011000000010-nfe.xml"];
    EXPECT_EQ(nota.conteudo, xml);
    EXPECT_EQ(nota.modificado, quando.toSecsSinceEpoch());
}

// Every file under a folder as relative path -> content.
QMap<QString, QByteArray> conteudoDaArvore(const QString& raiz) {
    QMap<QString, QByteArray> arvore;
    QDirIterator it(raiz, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        QFile f(caminho);
        f.open(QIODevice::ReadOnly);
        arvore.insert(QDir(raiz).relativeFilePath(caminho), f.readAll());
    }
    return arvore;
}

// The archive as the accountant's tools unpack it: the package's folders come back as folders,
// accented names intact.
TEST_F(CompactacaoTest, UnzipEPythonExtraemAsPastasComoPastas) {
    const QDateTime quando(QDate(2026, 3, 14), QTime(9, 26, 54));
    escrever(u"Vendas por NCM.pdf"_s, "%PDF-1.4 relatorio", quando);
    escrever(u"EscrituraçãoFiscal.txt"_s, "|0000|sped|", quando);
    escrever(u"xmlnfe/35260311222333000181550010000000011000000010-nfe.xml"_s, "<nfe/>", quando);
    escrever(u"xmlnfce_Cancelados/35260311222333000181650010000000021000000020-procEventoNFe.xml"_s,
             "<evento/>", quando);
    CompactarPasta(pasta, pasta + u".zip"_s);
    const QMap<QString, QByteArray> esperado = conteudoDaArvore(pasta);
    ASSERT_EQ(esperado.size(), 4);

    const QString arquivo = pasta + u".zip"_s;
    struct Extrator {
        const char* nome;
        QString programa;
        std::function<QStringList(const QString& destino)> argumentos;
    };
    const Extrator extratores[] = {
        {"unzip", u"unzip"_s,
         [&](const QString& destino) {
             return QStringList{u"-q"_s, arquivo, u"-d"_s, destino};
         }},
        {"Python zipfile", QStringLiteral(PYTHON_SISTEMA),
         [&](const QString& destino) {
             return QStringList{
                 u"-c"_s,
                 u"import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])"_s,
                 arquivo, destino};
         }},
    };
    for (const Extrator& e : extratores) {
        SCOPED_TRACE(e.nome);
        const QString destino = m_raiz.filePath(u"extraido-"_s + QString::fromLatin1(e.nome));
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
        processo.setProcessEnvironment(ambiente);
        processo.start(e.programa, e.argumentos(destino));
        ASSERT_TRUE(processo.waitForFinished(60000)) << processo.errorString().toStdString();
        ASSERT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
        EXPECT_EQ(conteudoDaArvore(destino), esperado);
        EXPECT_TRUE(QFileInfo(destino + u"/xmlnfce_Cancelados"_s).isDir());
    }
}

TEST_F(CompactacaoTest, ArquivoAnteriorESubstituidoEPacoteVazioAindaDaArquivo) {
    const QDateTime quando(QDate(2026, 3, 1), QTime(8, 0));
    escrever(u"velho.txt"_s, "velho", quando);
    CompactarPasta(pasta, pasta + u".zip"_s);
    QFile::remove(pasta + u"/velho.txt"_s);
    escrever(u"novo.txt"_s, "novo", quando);
    CompactarPasta(pasta, pasta + u".zip"_s);
    const auto entradas = lerZip(pasta + u".zip"_s);
    ASSERT_EQ(entradas.size(), 1);
    EXPECT_EQ(entradas[0].nome, "novo.txt");

    QFile::remove(pasta + u"/novo.txt"_s);
    CompactarPasta(pasta, pasta + u".zip"_s);
    EXPECT_TRUE(lerZip(pasta + u".zip"_s).isEmpty());
    EXPECT_EQ(QFileInfo(pasta + u".zip"_s).size(), 22);
}

TEST_F(CompactacaoTest, ArquivoQueNaoPodeSerGravadoLevantaErro) {
    EXPECT_THROW(CompactarPasta(pasta, m_raiz.filePath(u"nao/existe/pacote.zip"_s)), ErroAplicacao);
}

} // namespace
