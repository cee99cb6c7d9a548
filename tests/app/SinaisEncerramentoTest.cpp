#include <QProcess>
#include <gtest/gtest.h>
#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

// A real process watching the end signals as the program does.
class SinaisEncerramentoTest : public ::testing::Test {
protected:
    void iniciar(QProcess& sonda, const QStringList& argumentos = {}) {
        sonda.start(QStringLiteral(CAMINHO_SONDA_SINAIS), argumentos);
        ASSERT_TRUE(sonda.waitForReadyRead(10000));
        ASSERT_EQ(sonda.readLine().trimmed(), "pronto");
    }

    static void enviar(QProcess& sonda, int sinal) { ::kill(pid_t(sonda.processId()), sinal); }
};

TEST_F(SinaisEncerramentoTest, CadaSinalDeFimEncerraOProgramaPeloSeuProprioCaminho) {
    for (const int sinal : {SIGTERM, SIGINT, SIGHUP}) {
        QProcess sonda;
        iniciar(sonda);
        enviar(sonda, sinal);
        ASSERT_TRUE(sonda.waitForFinished(10000)) << sinal;
        EXPECT_EQ(sonda.exitStatus(), QProcess::NormalExit) << sinal;
        EXPECT_EQ(sonda.exitCode(), 0) << sinal;
        EXPECT_EQ(sonda.readAllStandardOutput().trimmed(), QByteArray::number(sinal));
    }
}

TEST_F(SinaisEncerramentoTest, UmSegundoSinalEncerraUmProgramaQueNaoConsegueEncerrar) {
    QProcess sonda;
    iniciar(sonda, {u"teimoso"_s});
    enviar(sonda, SIGTERM);
    ASSERT_TRUE(sonda.waitForReadyRead(10000));
    EXPECT_EQ(sonda.readLine().trimmed(), QByteArray::number(SIGTERM));
    enviar(sonda, SIGINT);
    ASSERT_TRUE(sonda.waitForFinished(10000));
    EXPECT_EQ(sonda.exitStatus(), QProcess::CrashExit);
}

// Started under nohup: hanging up the terminal does not end the program.
TEST_F(SinaisEncerramentoTest, UmSinalIgnoradoNoInicioContinuaIgnorado) {
    QProcess sonda;
    sonda.setChildProcessModifier([] { ::signal(SIGHUP, SIG_IGN); });
    iniciar(sonda);
    enviar(sonda, SIGHUP);
    enviar(sonda, SIGTERM);
    ASSERT_TRUE(sonda.waitForFinished(10000));
    EXPECT_EQ(sonda.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sonda.readAllStandardOutput().trimmed(), QByteArray::number(SIGTERM));
}

} // namespace
