#include "Inicializacao.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>
#include <sys/file.h>

using namespace Qt::StringLiterals;

TEST(InicioOculto, SoArgumentosTrayInteirosEmQualquerCaixa) {
    struct Caso {
        QStringList argumentos;
        bool oculto;
    } casos[] = {
        {{}, false},
        {{u"/tray"_s}, true},
        {{u"-tray"_s}, true},
        {{u"/TRAY"_s}, true},
        {{u"-TrAy"_s}, true},
        {{u"x"_s, u"--debug"_s, u"/Tray"_s}, true},
        {{u"/tray"_s, u"outro"_s}, true},
        {{u"--tray"_s}, false},
        {{u"/tray2"_s}, false},
        {{u"tray"_s}, false},
        {{u"/tray "_s}, false},
        {{u"\\tray"_s}, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(PedeInicioOculto(c.argumentos), c.oculto)
            << c.argumentos.join(u' ').toStdString();
}

// The buttons of the program's questions and of "Informe a Senha" speak Portuguese.
TEST(TraducaoQt, BotoesPadraoEmPortugues) {
    QTranslator* traducao = InstalarTraducaoQt(*QCoreApplication::instance());
    ASSERT_NE(traducao, nullptr);
    QMessageBox pergunta(QMessageBox::Warning, QString(), u"Enviar?"_s,
                         QMessageBox::Yes | QMessageBox::No);
    QDialogButtonBox caixa(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    const QStringList textos{pergunta.button(QMessageBox::Yes)->text(),
                             pergunta.button(QMessageBox::No)->text(),
                             caixa.button(QDialogButtonBox::Cancel)->text()};
    QCoreApplication::removeTranslator(traducao);
    delete traducao;
    EXPECT_EQ(textos, (QStringList{u"&Sim"_s, u"&Não"_s, u"Cancelar"_s}));
}

// Real processes compete for the lock, as two starts of the program do.
class InstanciaUnicaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pastaExecucao.isValid());
        m_ambiente = QProcessEnvironment::systemEnvironment();
        m_ambiente.insert(u"XDG_RUNTIME_DIR"_s, m_pastaExecucao.path());
    }

    void iniciarDono(QProcess& p) {
        p.setProcessEnvironment(m_ambiente);
        p.start(QStringLiteral(CAMINHO_SONDA_TRAVA), {});
        ASSERT_TRUE(p.waitForReadyRead(10000));
        ASSERT_EQ(p.readAllStandardOutput().trimmed(), "locked");
    }

    int sonda() {
        QProcess p;
        p.setProcessEnvironment(m_ambiente);
        p.start(QStringLiteral(CAMINHO_SONDA_TRAVA), {});
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(10000));
        return p.exitCode();
    }

    QTemporaryDir m_pastaExecucao;
    QProcessEnvironment m_ambiente;
};

TEST_F(InstanciaUnicaTest, SegundoProcessoEhRecusadoAteOPrimeiroTerminar) {
    QProcess primeiro;
    iniciarDono(primeiro);
    EXPECT_EQ(sonda(), 3);
    EXPECT_EQ(sonda(), 3);
    primeiro.write("\n");
    ASSERT_TRUE(primeiro.waitForFinished(10000));
    EXPECT_EQ(sonda(), 0);
}

TEST_F(InstanciaUnicaTest, DonoMortoLiberaATrava) {
    QProcess primeiro;
    iniciarDono(primeiro);
    primeiro.kill();
    ASSERT_TRUE(primeiro.waitForFinished(10000));
    EXPECT_EQ(sonda(), 0);
}

// Without XDG_RUNTIME_DIR the lock still belongs to this user alone: another user's copy that
// holds a lock file in the shared temporary folder does not refuse the start.
TEST_F(InstanciaUnicaTest, SemPastaDeExecucaoATravaAindaEhPorUsuario) {
    m_ambiente.remove(u"XDG_RUNTIME_DIR"_s);
    m_ambiente.insert(u"TMPDIR"_s, m_pastaExecucao.path());
    QFile alheio(QDir(m_pastaExecucao.path()).filePath(u"Quarvel.exe.lock"_s));
    ASSERT_TRUE(alheio.open(QIODevice::ReadWrite));
    ASSERT_EQ(::flock(alheio.handle(), LOCK_EX | LOCK_NB), 0);

    QProcess primeiro;
    iniciarDono(primeiro);
    EXPECT_EQ(sonda(), 3);
    primeiro.write("\n");
    ASSERT_TRUE(primeiro.waitForFinished(10000));
    EXPECT_EQ(sonda(), 0);
}
