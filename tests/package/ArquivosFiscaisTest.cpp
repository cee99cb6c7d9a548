#include "ArquivosFiscais.h"

#include "ArquivosTeste.h"
#include "SaidaPacoteGravada.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class CapturaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_raiz.isValid());
        pasta = m_raiz.filePath(u"pacote"_s);
        ASSERT_TRUE(QDir().mkpath(pasta));
    }
    QString escrever(const QString& nome, const QByteArray& conteudo) {
        return escreverArquivo(m_raiz.filePath(nome), conteudo);
    }
    QByteArray ler(const QString& nome) { return lerArquivo(pasta + u'/' + nome); }
    QTemporaryDir m_raiz;
    QString pasta;
    SaidaPacoteGravada m_saida;
};

TEST_F(CapturaTest, CadaArquivoFicaComSeuNomeENovaCapturaTrazONovoConteudo) {
    const QString sintegra = escrever(u"S.txt"_s, "primeiro");
    const QString sped = escrever(u"sped.txt"_s, "sped");
    const QString efd = escrever(u"efd.txt"_s, "efd");

    EXPECT_EQ(CapturarSintegra(sintegra, pasta, m_saida), sintegra);
    EXPECT_EQ(CapturarSped(sped, pasta, m_saida), sped);
    EXPECT_EQ(CapturarSpedefd(efd, pasta, m_saida), efd);
    EXPECT_EQ(ler(u"sintegra.txt"_s), "primeiro");
    EXPECT_EQ(ler(u"EscrituraçãoFiscal.txt"_s), "sped");
    EXPECT_EQ(ler(u"EFD PIS_COFINS.txt"_s), "efd");
    EXPECT_EQ(m_saida.linhas(), (QStringList{u"Salvando arquivo Sintegra. Aguarde..."_s,
                                             u"Salvando arquivo Sped. Aguarde..."_s,
                                             u"Salvando arquivo Sped EFD. Aguarde..."_s}));

    // The Sintegra file produced again for the same month replaces the first copy.
    escrever(u"S.txt"_s, "corrigido");
    CapturarSintegra(sintegra, pasta, m_saida);
    EXPECT_EQ(ler(u"sintegra.txt"_s), "corrigido");
    EXPECT_EQ(QFileInfo(pasta + u"/sintegra.txt"_s).lastModified(),
              QFileInfo(sintegra).lastModified());
}

TEST_F(CapturaTest, CampoVazioNaoFazNadaEArquivoAusenteParaOProcesso) {
    EXPECT_EQ(CapturarSped({}, pasta, m_saida), QString());
    EXPECT_TRUE(m_saida.eventos().isEmpty());

    // A setting of blanks counts as filled and names no file.
    EXPECT_THROW(CapturarSped(u"  "_s, pasta, m_saida), InterrupcaoSilenciosa);
    EXPECT_EQ(m_saida.eventos(), (QStringList{u"status:Salvando arquivo Sped. Aguarde..."_s,
                                              u"erro:|Arquivo Sped não existe!"_s,
                                              u"status:Arquivo Sped não existe!"_s}));
}

TEST_F(CapturaTest, LimpezaApagaSoOsArquivosCapturadosQuandoMarcada) {
    ArquivosCapturados capturados{escrever(u"S.txt"_s, "s"), {}, escrever(u"efd.txt"_s, "e")};
    const QString naoCapturado = escrever(u"sped.txt"_s, "x");

    apagaarquivos(false, capturados);
    EXPECT_TRUE(QFileInfo::exists(capturados.sintegra));

    QFile::remove(capturados.sped2); // already gone: ignored
    apagaarquivos(true, capturados);
    EXPECT_FALSE(QFileInfo::exists(capturados.sintegra));
    EXPECT_TRUE(QFileInfo::exists(naoCapturado));
}

// The outside programs start from the executable's folder without arguments; a missing one
// (and a missing arquivosContab) does nothing visible.
TEST(ProgramasExternos, IniciamAoLadoDoExecutavelSemArgumentos) {
    QTemporaryDir pastaPrograma;
    for (const QString& nome : {u"sintegra.exe"_s, u"Gera_EFD.exe"_s}) {
        QFile programa(pastaPrograma.filePath(nome));
        ASSERT_TRUE(programa.open(QIODevice::WriteOnly));
        programa.write("#!/bin/sh\necho $# > \"$0.iniciado\"\n");
        programa.close();
        programa.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ExeOwner);
    }
    SpeedButton2Click(pastaPrograma.path());
    SpeedButton6Click(pastaPrograma.path());
    for (const QString& nome : {u"sintegra.exe"_s, u"Gera_EFD.exe"_s}) {
        QFile marca(pastaPrograma.filePath(nome + u".iniciado"_s));
        for (int i = 0; i < 200 && !marca.exists(); ++i)
            QThread::msleep(25);
        ASSERT_TRUE(marca.open(QIODevice::ReadOnly)) << nome.toStdString();
        EXPECT_EQ(marca.readAll().trimmed(), "0");
    }

    QTemporaryDir vazio;
    SpeedButton2Click(vazio.path());
    AbrirPastaData(vazio.path());
    EXPECT_FALSE(QFileInfo::exists(vazio.filePath(u"arquivosContab"_s)));
}

} // namespace
