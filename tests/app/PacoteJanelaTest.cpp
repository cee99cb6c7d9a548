#include "BancoDados.h"
#include "BancosTeste.h"
#include "ControlesJanela.h"
#include "MensagensGravadas.h"
#include "PastaPacote.h"
#include "Tform2.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The tab "Envio" of a window on a real ERP database.
class PacoteJanelaTest : public ApoioTeste::ErpTest {
protected:
    void SetUp() override {
        BancoDados::executar(banco(),
                             u"insert into tb_emitente (id_emitente, nome, nome_fanta, cnpj, "
                             u"simples) values (1, 'Padaria Pão/Mel Ltda', 'Pão/Mel', "
                             u"'11.444.777/0001-61', 'S')"_s);
        QFile brelta(QDir(m_pasta.path()).filePath(u"brelta.ini"_s));
        ASSERT_TRUE(brelta.open(QIODevice::WriteOnly));
        brelta.write("[FB]\nDatabase=" + m_erp.caminho().toUtf8() + "\n[config]\n");
        brelta.close();
        QFile ini(QDir(m_pasta.path()).filePath(u"quarvel.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[config]\ncnpj=11222333000181\nchresumovenda=1\n");
    }

    Tform2& abrir() {
        Configuracao c;
        c.erpUsuario = ApoioTeste::BancoErp::usuario();
        c.erpSenha = ApoioTeste::BancoErp::senha();
        m_janela = std::make_unique<Tform2>(AmbienteJanela{m_pasta.path(), c, &m_mensagens, {}});
        m_janela->show();
        m_mensagens.m_lista.clear();
        return *m_janela;
    }

    QTemporaryDir m_pasta;
    MensagensGravadas m_mensagens;
    std::unique_ptr<Tform2> m_janela;
};

TEST_F(PacoteJanelaTest, PastaDoPeriodoETituloDoBotao) {
    Tform2& f = abrir();
    const auto [inicio, fim] = PeriodoPadrao(QDate::currentDate());
    EXPECT_EQ(controle<QDateEdit>(f, u"datain"_s)->date(), inicio);
    EXPECT_EQ(controle<QDateEdit>(f, u"datafin"_s)->date(), fim);
    EXPECT_EQ(f.pastaPacote(), CaminhoPasta(m_pasta.path(), inicio, u"Pão/Mel"_s));
    EXPECT_TRUE(f.pastaPacote().endsWith(u"_Pão_Mel"_s)); // the slash cannot stand in a name
    EXPECT_EQ(botao(f, u"SpeedButton3"_s)->text(), u"Gerar -> Enviar        "_s);
    caixa(f, u"CheckBox1"_s)->setChecked(false);
    EXPECT_EQ(botao(f, u"SpeedButton3"_s)->text(), LegendaBotaoGerar(false));
}

// A whole run from the window, without e-mail: the report of the period, the archive and the
// success box.
TEST_F(PacoteJanelaTest, ExecucaoSemEmailMontaOArquivo) {
    Tform2& f = abrir();
    caixa(f, u"CheckBox1"_s)->setChecked(false);
    controle<QDateEdit>(f, u"datain"_s)->setDate(QDate(2026, 3, 1));
    controle<QDateEdit>(f, u"datafin"_s)->setDate(QDate(2026, 3, 31));
    botao(f, u"SpeedButton3"_s)->click();

    const QDeadlineTimer prazo(120000);
    while (!prazo.hasExpired() && (f.pacoteEmAndamento() || m_mensagens.m_lista.isEmpty()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_FALSE(prazo.hasExpired());
    EXPECT_EQ(m_mensagens.m_lista, QStringList{u"informacao||Processo concluído com Sucesso!"_s})
        << memo(f, u"Memo1"_s)->toPlainText().toStdString();
    EXPECT_EQ(memo(f, u"Memo1"_s)->toPlainText(), u"Processo concluído com Sucesso."_s);
    EXPECT_TRUE(QFile::exists(f.pastaPacote() + u".zip"_s)) << f.pastaPacote().toStdString();
    EXPECT_TRUE(controle<QTabWidget>(f, u"PageControl1"_s)->isEnabled());
}

} // namespace
