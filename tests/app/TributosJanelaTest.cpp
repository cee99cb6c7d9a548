#include "BancoDados.h"
#include "BancosTeste.h"
#include "ControlesJanela.h"
#include "MensagensGravadas.h"
#include "ModeloTributos.h"
#include "Tform2.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using ApoioTeste::BancoNuvem;

namespace {

const QString kRevenda = u"11222333000181"_s;

// The tax tab on a real ERP database and a real cloud table.
class TributosJanelaTest : public ApoioTeste::ErpTest {
protected:
    void SetUp() override {
        if (!BancoNuvem::configurado()) GTEST_SKIP() << "Sem servidor MariaDB de teste.";
        m_nuvem = std::make_unique<BancoNuvem>();
        BancoDados::executar(banco(),
                             u"insert into tb_emitente (id_emitente, nome, nome_fanta, cnpj, "
                             u"simples) values (1, 'Loja', 'Loja', '11.444.777/0001-61', 'S')"_s);
        escrever(u"brelta.ini"_s, "[FB]\nDatabase=" + m_erp.caminho().toUtf8() + "\n");
        escrever(u"quarvel.ini"_s, "[config]\ncnpj=" + kRevenda.toUtf8() + "\ntempsinc=60\n");
    }

    void escrever(const QString& nome, const QByteArray& conteudo) {
        QFile f(QDir(m_pasta.path()).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }

    Tform2& abrir(int porta = 0) {
        Configuracao c;
        c.erpUsuario = ApoioTeste::BancoErp::usuario();
        c.erpSenha = ApoioTeste::BancoErp::senha();
        c.nuvemServidor = BancoNuvem::servidor();
        c.nuvemPortaTexto = QString::number(porta ? porta : BancoNuvem::porta());
        c.nuvemBanco = m_nuvem->nome();
        c.nuvemUsuario = BancoNuvem::usuario();
        c.nuvemSenha = BancoNuvem::senha();
        c.cnpjFixo = kRevenda;
        m_janela = std::make_unique<Tform2>(AmbienteJanela{m_pasta.path(), c, &m_mensagens, {}});
        m_janela->show();
        m_mensagens.m_lista.clear();
        return *m_janela;
    }

    void linhaNuvem(const QString& cnpj, const QString& codbarra, const QString& descricao) {
        BancoDados::executar(
            m_nuvem->banco(),
            u"insert into tributos (cnpjrevenda, simples, codbarra, descricao) values "
            u"(:c, 'S', :b, :d)"_s,
            {{u"c"_s, cnpj}, {u"b"_s, codbarra}, {u"d"_s, descricao}});
    }

    // Runs the event loop until the tab is free again (the end handler has run).
    void esperarFim(Tform2& f) {
        const QDeadlineTimer prazo(60000);
        while (!prazo.hasExpired() &&
               (f.tarefaEmAndamento() || !controle(f, u"Panel5"_s)->isEnabled() ||
                rotulo(f, u"paguarde"_s)->isVisible()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_FALSE(prazo.hasExpired());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    }

    QTemporaryDir m_pasta;
    std::unique_ptr<BancoNuvem> m_nuvem;
    MensagensGravadas m_mensagens;
    std::unique_ptr<Tform2> m_janela;
};

TEST_F(TributosJanelaTest, BaixarPreencheAGradeEAPesquisaAFiltra) {
    linhaNuvem(kRevenda, u"7891000100103"_s, u"Arroz Tipo 1"_s);
    linhaNuvem(kRevenda, u"7896004000015"_s, u"Feijão Carioca"_s);
    linhaNuvem(kRevenda, u"1234"_s, u"Sabão 789 g"_s);
    linhaNuvem(u"99999999000199"_s, u"7891000999999"_s, u"Outra revenda"_s);
    Tform2& f = abrir();

    botao(f, u"SpeedButton12"_s)->click();
    esperarFim(f);
    EXPECT_EQ(f.modeloTributos()->rowCount(), 3);
    EXPECT_TRUE(memo(f, u"mTributos"_s)->toPlainText().endsWith(u"3 produto(s) baixado(s) "_s))
        << memo(f, u"mTributos"_s)->toPlainText().toStdString();
    EXPECT_TRUE(controle<QTableView>(f, u"DBGrid1"_s)->isEnabled());
    EXPECT_TRUE(m_mensagens.m_lista.isEmpty());

    campo(f, u"Edit1"_s)->setText(u"789"_s);
    EXPECT_EQ(controle<QTableView>(f, u"DBGrid1"_s)->model()->rowCount(),
              3); // two barcodes and one description
    campo(f, u"Edit1"_s)->setText(u"sabão"_s);
    EXPECT_EQ(campo(f, u"Edit1"_s)->text(), u"SABÃO"_s);
    EXPECT_EQ(controle<QTableView>(f, u"DBGrid1"_s)->model()->rowCount(), 1);

    botao(f, u"SpeedButton12"_s)->click(); // a second download keeps the filter and adds a line
    esperarFim(f);
    EXPECT_EQ(memo(f, u"mTributos"_s)->toPlainText().count(u"produto(s) baixado(s)"_s), 2);
    EXPECT_EQ(controle<QTableView>(f, u"DBGrid1"_s)->model()->rowCount(), 1);
    // Only the grid's own columns show; the key and the IBS/CBS fields stay hidden.
    // Each caption fits its column ("Taxa ICMS/ISS (Contrib)" among them) and is its tip.
    int visiveis = 0;
    const QAbstractItemModel& grade = *controle<QTableView>(f, u"DBGrid1"_s)->model();
    const QFontMetrics medidas =
        controle<QTableView>(f, u"DBGrid1"_s)->horizontalHeader()->fontMetrics();
    for (int c = 0; c < grade.columnCount(); ++c) {
        if (controle<QTableView>(f, u"DBGrid1"_s)->isColumnHidden(c)) continue;
        ++visiveis;
        const QString titulo = grade.headerData(c, Qt::Horizontal).toString();
        EXPECT_GT(controle<QTableView>(f, u"DBGrid1"_s)->columnWidth(c),
                  medidas.horizontalAdvance(titulo))
            << titulo.toStdString();
        EXPECT_EQ(grade.headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(), titulo);
    }
    EXPECT_EQ(visiveis, 17);
}

TEST_F(TributosJanelaTest, EditarAbreOEditorNaLinhaAtual) {
    Tform2& f = abrir();
    botao(f, u"SpeedButton13"_s)->click(); // no rows: nothing opens
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    linhaNuvem(kRevenda, u"7891000100103"_s, u"Arroz Tipo 1"_s);
    botao(f, u"SpeedButton12"_s)->click();
    esperarFim(f);
    QString titulo, descricao;
    QTimer::singleShot(0, [&] {
        QWidget* dialogo = QApplication::activeModalWidget();
        if (!dialogo) return;
        titulo = dialogo->windowTitle();
        if (auto* d = dialogo->findChild<QLineEdit*>(u"cxDBTextEdit1"_s)) descricao = d->text();
        dialogo->close();
    });
    botao(f, u"SpeedButton13"_s)->click();
    EXPECT_EQ(titulo, u"Tributos"_s);
    EXPECT_EQ(descricao, u"Arroz Tipo 1"_s);
}

// The editor's cloud connection, once a link failure closed it, opens again through the
// program's own set-up: the new session is strict for every table, as the first one was.
TEST_F(TributosJanelaTest, EditorReabreAConexaoDaNuvemComASessaoEstrita) {
    linhaNuvem(kRevenda, u"7891000100103"_s, u"Arroz Tipo 1"_s);
    Tform2& f = abrir();
    botao(f, u"SpeedButton12"_s)->click();
    esperarFim(f);
    const auto editar = [&] {
        QTimer::singleShot(0, [] {
            if (QWidget* dialogo = QApplication::activeModalWidget()) dialogo->close();
        });
        botao(f, u"SpeedButton13"_s)->click();
    };
    editar();
    const QStringList nomes =
        QSqlDatabase::connectionNames().filter(QRegularExpression(u"^dadosWeb-"_s));
    ASSERT_EQ(nomes.size(), 1) << QSqlDatabase::connectionNames().join(u' ').toStdString();
    const auto modos = [&] {
        QSqlQuery q = BancoDados::executar(QSqlDatabase::database(nomes[0], false),
                                           u"select @@session.sql_mode"_s);
        return q.next() ? q.value(0).toString().split(u',') : QStringList();
    };
    EXPECT_TRUE(modos().contains(u"STRICT_ALL_TABLES"_s)) << modos().join(u',').toStdString();

    // What a failed statement does to a lost link (BancoDados: LancarErroInstrucao).
    QSqlDatabase::database(nomes[0], false).close();
    editar();
    ASSERT_TRUE(QSqlDatabase::database(nomes[0], false).isOpen());
    EXPECT_TRUE(modos().contains(u"STRICT_ALL_TABLES"_s)) << modos().join(u',').toStdString();
    EXPECT_TRUE(m_mensagens.m_lista.isEmpty()) << m_mensagens.m_lista.join(u'\n').toStdString();
}

TEST_F(TributosJanelaTest, PerguntasRespondidasComNaoNaoMudamNada) {
    Tform2& f = abrir();
    rotulo(f, u"lbqt"_s)->setText(u"contagem anterior"_s);
    m_mensagens.m_resposta = false;
    botao(f, u"SpeedButton7"_s)->click();
    EXPECT_EQ(m_mensagens.m_lista,
              QStringList{u"perguntar||Enviar tributação do estoque p/ Núvem?"_s});
    EXPECT_EQ(rotulo(f, u"lbqt"_s)->text(), u"contagem anterior"_s);
    EXPECT_FALSE(f.tarefaEmAndamento());

    m_mensagens.m_lista.clear();
    campo(f, u"edttempo"_s)->setText(u"abc"_s);
    botao(f, u"spstartrobo"_s)->setEnabled(true);
    botao(f, u"spstartrobo"_s)->click();
    EXPECT_EQ(campo(f, u"edttempo"_s)->text(), u"5"_s);
    EXPECT_EQ(controle<QTimer>(f, u"tQuarvel"_s)->interval(), 5000);
    EXPECT_EQ(f.configuracoes()->lerTexto(u"config"_s, u"tempsinc"_s), u"5"_s);
    EXPECT_FALSE(f.roboLigado());
}

TEST_F(TributosJanelaTest, AplicarManualSemOServidorNaoIniciaNada) {
    Tform2& f = abrir(1); // nothing listens on port 1
    botao(f, u"SpeedButton10"_s)->click();
    EXPECT_EQ(m_mensagens.m_lista, QStringList{u"perguntar||Sem Conexão com o Servidor?"_s});
    EXPECT_FALSE(f.tarefaEmAndamento());
    EXPECT_TRUE(controle(f, u"Panel5"_s)->isEnabled());
}

TEST_F(TributosJanelaTest, RoboRodaAplicaEEsperaOProximoIntervalo) {
    linhaNuvem(kRevenda, u"7891000100103"_s, u"Arroz"_s);
    Tform2& f = abrir();
    EXPECT_EQ(controle<QTimer>(f, u"tQuarvel"_s)->interval(), 60000);
    EXPECT_TRUE(controle<QTimer>(f, u"tQuarvel"_s)->isActive());

    botao(f, u"spstartrobo"_s)->setEnabled(true);
    botao(f, u"spstartrobo"_s)->click();
    EXPECT_TRUE(f.roboLigado());
    EXPECT_FALSE(botao(f, u"spstartrobo"_s)->isEnabled());
    EXPECT_TRUE(botao(f, u"spstoprobo"_s)->isEnabled());
    esperarFim(f);
    EXPECT_EQ(f.configuracoes()->lerTexto(u"config"_s, u"roboexe"_s), u"1"_s);
    EXPECT_TRUE(controle<QTimer>(f, u"tQuarvel"_s)->isActive()); // re-armed by the end of the run
    EXPECT_TRUE(memo(f, u"mTributos"_s)->toPlainText().isEmpty());

    botao(f, u"spstoprobo"_s)->click();
    EXPECT_FALSE(f.roboLigado());
    EXPECT_FALSE(controle<QTimer>(f, u"tQuarvel"_s)->isActive());
    EXPECT_TRUE(botao(f, u"spstartrobo"_s)->isEnabled());
    EXPECT_EQ(f.configuracoes()->lerTexto(u"config"_s, u"roboexe"_s), u"0"_s);
}

// Closing while a real job runs is refused in both modes, asks the job to stop and leaves the
// window as it is. A lock on the cloud table holds the upload under way while the window is
// closed; had it not been asked to stop, it would send every product once the lock goes.
TEST_F(TributosJanelaTest, FecharDuranteUmaTarefaEhRecusadoEPedeQueElaPare) {
    constexpr int kProdutos = 20;
    BancoDados::emTransacao(banco(), [this] {
        for (int i = 1; i <= kProdutos; ++i) {
            BancoDados::executar(
                banco(), u"insert into tb_estoque (id_estoque, descricao) values (:i, :d)"_s,
                {{u"i"_s, i}, {u"d"_s, u"Produto %1"_s.arg(i)}});
            BancoDados::executar(banco(),
                                 u"insert into tb_est_identificador (id_identificador, id_estoque, "
                                 u"cod_barra) values (:i, :i, :b)"_s,
                                 {{u"i"_s, i}, {u"b"_s, u"789%1"_s.arg(i, 10, 10, QChar(u'0'))}});
        }
    });
    const auto nuvem = [this](const QString& comando) {
        QSqlQuery q(m_nuvem->banco());
        EXPECT_TRUE(q.exec(comando)) << comando.toStdString();
        return q.next() ? q.value(0).toInt() : -1;
    };
    for (const bool segundoPlano : {false, true}) {
        Tform2& f = abrir();
        caixa(f, u"csegundoplano"_s)->setChecked(segundoPlano);
        nuvem(u"lock tables tributos write"_s);
        botao(f, u"SpeedButton7"_s)->click();
        ASSERT_TRUE(f.tarefaEmAndamento());

        EXPECT_FALSE(f.close()) << segundoPlano;
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(f.isMinimized());
        EXPECT_FALSE(controle<QSystemTrayIcon>(f, u"TrayIcon1"_s)->isVisible());
        nuvem(u"unlock tables"_s);
        esperarFim(f);
        // At most the product whose statement the lock held, not the twenty.
        EXPECT_LE(nuvem(u"select count(*) from tributos"_s), 1) << segundoPlano;
        EXPECT_EQ(m_mensagens.m_lista,
                  QStringList{u"perguntar||Enviar tributação do estoque p/ Núvem?"_s});
        EXPECT_TRUE(f.isVisible());
    }
    EXPECT_FALSE(m_janela->close()); // with nothing running: background mode, as ever
    EXPECT_TRUE(m_janela->isMinimized());
}

TEST_F(TributosJanelaTest, TarefaQueTerminaComErroDizPorQueEmSeuMemo) {
    escrever(u"quarvel.ini"_s, "[config]\ncnpj=\n"); // no reseller CNPJ: the job refuses
    Tform2& f = abrir();
    botao(f, u"SpeedButton12"_s)->click();
    esperarFim(f);
    EXPECT_TRUE(
        memo(f, u"mTributos"_s)->toPlainText().startsWith(u"Tarefa encerrada por erro: "_s));
    EXPECT_TRUE(m_mensagens.m_lista.isEmpty());
    EXPECT_TRUE(controle(f, u"Panel6"_s)->isEnabled());
}

} // namespace
