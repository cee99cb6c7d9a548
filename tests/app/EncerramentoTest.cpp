// The program itself, a real process on a real embedded ERP database and a real cloud table,
// told to end by the system while its robot applies the cloud data.
#include "ApoioTributosTeste.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <signal.h>

using namespace ApoioTributos;

namespace {

constexpr int kProdutos = 300;
const QString kNcmNuvem = u"22021000"_s;

class EncerramentoTest : public TributosTest {
protected:
    void SetUp() override {
        TributosTest::SetUp();
        if (IsSkipped()) return;
        // Every product on a purchase invoice of today, its cloud row with another NCM: the
        // robot has all of them to apply.
        executarErp(
            u"insert into tb_emitente (id_emitente, nome, nome_fanta, cnpj, simples) values "
            u"(1, 'Loja', 'Loja', '11.444.777/0001-61', 'S')"_s);
        executarErp(
            u"insert into tb_nfcompra (id_nfcompra, dt_entrada) values (1, current_date)"_s);
        BancoDados::emTransacao(bancoErp(), [this] {
            for (int i = 1; i <= kProdutos; ++i) {
                acrescentarProduto(i, u"Produto %1"_s.arg(i), barra(i));
                executarErp(u"insert into tb_nfc_item (id_nfcitem, id_nfcompra, id_identificador, "
                            u"consultar_imendes) values (:i, 1, :ident, 'S')"_s,
                            {{u"i"_s, i}, {u"ident"_s, i * 10 + 1}});
            }
        });
        for (int i = 1; i <= kProdutos; ++i)
            acrescentarNuvem(barra(i), u"Produto %1"_s.arg(i), {{u"ncm"_s, kNcmNuvem}});

        const QDir programa(m_programa.path());
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(CAMINHO_QUARVEL_EXE), programa.filePath(u"quarvel"_s)));
        QFile ini(programa.filePath(u"quarvel.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[FB]\nDatabase=" + m_erp.caminho().toUtf8() +
                  "\n[config]\ncnpj=" + kCnpj.toUtf8() + "\nroboexe=1\n");
    }

    static QString barra(int i) { return u"789%1"_s.arg(i, 10, 10, QChar(u'0')); }

    void iniciar(QProcess& quarvel) {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        const QString casa = m_casa.path();
        for (const auto& [nome, valor] : std::initializer_list<std::pair<QString, QString>>{
                 {u"QT_QPA_PLATFORM"_s, u"offscreen"_s},
                 {u"HOME"_s, casa},
                 {u"XDG_RUNTIME_DIR"_s, casa},
                 {u"XDG_CONFIG_HOME"_s, casa},
                 {u"XDG_STATE_HOME"_s, casa},
                 {u"QUARVEL_ERP_USUARIO"_s, ApoioTeste::BancoErp::usuario()},
                 {u"QUARVEL_ERP_SENHA"_s, ApoioTeste::BancoErp::senha()},
                 {u"QUARVEL_NUVEM_SERVIDOR"_s, ApoioTeste::BancoNuvem::servidor()},
                 {u"QUARVEL_NUVEM_PORTA"_s, QString::number(ApoioTeste::BancoNuvem::porta())},
                 {u"QUARVEL_NUVEM_BANCO"_s, m_nuvem->nome()},
                 {u"QUARVEL_NUVEM_USUARIO"_s, ApoioTeste::BancoNuvem::usuario()},
                 {u"QUARVEL_NUVEM_SENHA"_s, ApoioTeste::BancoNuvem::senha()}})
            ambiente.insert(nome, valor);
        quarvel.setProcessEnvironment(ambiente);
        quarvel.start(QDir(m_programa.path()).filePath(u"quarvel"_s), {});
    }

    // True once a statement of the program waits for the test's lock on the cloud table.
    bool esperaPelaTrava() {
        QSqlQuery q = BancoDados::executar(bancoNuvem(),
                                           u"select count(*) from information_schema.processlist "
                                           u"where db = :db and id <> connection_id() and "
                                           u"state like '%lock%'"_s,
                                           {{u"db"_s, m_nuvem->nome()}});
        return q.next() && q.value(0).toInt() > 0;
    }

    void sql(const QString& comando) {
        QSqlQuery q(bancoNuvem());
        ASSERT_TRUE(q.exec(comando)) << comando.toStdString();
    }

    QTemporaryDir m_programa;
    QTemporaryDir m_casa;
};

TEST_F(EncerramentoTest, SigtermDuranteUmaExecucaoDoRoboParaATarefaEEncerraOPrograma) {
    // The robot's run starts one second after the window is shown and waits on the lock.
    sql(u"lock tables tributos write"_s);
    m_erp.banco().close(); // an embedded database is opened by one process at a time
    QProcess quarvel;
    iniciar(quarvel);
    ASSERT_TRUE(quarvel.waitForStarted(30000));
    const QDeadlineTimer prazo(60000);
    while (!esperaPelaTrava() && !prazo.hasExpired() && !quarvel.waitForFinished(50)) {
    }
    ASSERT_TRUE(esperaPelaTrava()) << quarvel.readAllStandardError().toStdString();

    ::kill(pid_t(quarvel.processId()), SIGTERM);
    QThread::msleep(200); // the stop request reaches the job before the lock goes
    sql(u"unlock tables"_s);
    ASSERT_TRUE(quarvel.waitForFinished(60000)) << "the program kept running";
    EXPECT_EQ(quarvel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quarvel.exitCode(), 0);

    // The job stopped at its next check point instead of applying every product, and the
    // database is whole.
    ASSERT_TRUE(m_erp.banco().open());
    const QString aplicados =
        linha(m_erp.banco(),
              u"select count(*) as n from tb_est_produto where cod_ncm = '%1'"_s.arg(kNcmNuvem));
    EXPECT_EQ(aplicados, u"n=0"_s) << quarvel.readAllStandardError().toStdString();
    EXPECT_EQ(linha(m_erp.banco(), u"select count(*) as n from tb_est_produto"_s),
              u"n=%1"_s.arg(kProdutos));
}

} // namespace
