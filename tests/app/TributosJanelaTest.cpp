#include "BancoDados.h"
#include "BancosTeste.h"
#include "ControlesJanela.h"
#include "MensagensGravadas.h"
#include "ModeloTributos.h"
#include "ProdutosErp.h"
#include "Tform2.h"
#include "Trabalho.h"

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
#include <QThread>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

using namespace Qt::StringLiterals;
using ApoioTeste::BancoNuvem;

namespace {

const QString kRevenda = u"11222333000181"_s;
// The upload's last line for the three products of produtosNaNotaDeEntrada.
const QString kFimDoEnvio = u"3 produto(s) enviado(s)/atualizado(s)"_s;

// The recorded messages, with a moment to act while a question is open: a message box runs the
// event loop, and a robot tick can come then.
class MensagensComPergunta : public MensagensGravadas {
public:
    bool perguntar(const QString& titulo, const QString& texto) override {
        if (m_enquantoPergunta) std::exchange(m_enquantoPergunta, {})();
        return MensagensGravadas::perguntar(titulo, texto);
    }

    std::function<void()> m_enquantoPergunta; // runs once, at the next question
};

// Notes, each time the panel of the job buttons is enabled again, whether a tax job still
// held the tab at that moment.
class VigiaPainel : public QObject {
public:
    explicit VigiaPainel(const Tform2& janela) : m_janela(janela) {
        controle(janela, u"Panel5"_s)->installEventFilter(this);
    }

    QList<bool> m_liberadoComTarefa;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::EnabledChange && static_cast<QWidget*>(objeto)->isEnabled())
            m_liberadoComTarefa << m_janela.tarefaEmAndamento();
        return false;
    }

private:
    const Tform2& m_janela;
};

// The window's tax jobs, alive or waiting to be freed.
QList<Trabalho*> tarefas(const Tform2& f) {
    return f.findChildren<Trabalho*>();
}

// Runs `acao` when the event loop takes it up, ahead of every call already queued, as a signal
// or a click on the tray menu can come.
class AcaoUrgente : public QObject {
public:
    explicit AcaoUrgente(std::function<void()> acao) : m_acao(std::move(acao)) {
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
    }

protected:
    bool event(QEvent* evento) override {
        if (evento->type() != QEvent::User) return QObject::event(evento);
        m_acao();
        return true;
    }

private:
    std::function<void()> m_acao;
};

// One tick of the robot timer, as the timer gives it.
void tique(const Tform2& f) {
    QMetaObject::invokeMethod(controle<QTimer>(f, u"tQuarvel"_s), "timeout");
}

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

    // The settings of SetUp with the robot's stored state.
    void gravarRobo(bool ligado) {
        escrever(u"quarvel.ini"_s, "[config]\ncnpj=" + kRevenda.toUtf8() +
                                       "\ntempsinc=60\nroboexe=" + (ligado ? "1" : "0") + "\n");
    }

    // ERP products 1..n, each on a purchase invoice entered today: a robot run has them all to
    // look at, and writes its lines into the robot's memo.
    void produtosNaNotaDeEntrada(int n) {
        ApoioTeste::inserirProdutos(banco(), 1, n, [](int i) { return u"Produto %1"_s.arg(i); });
        BancoDados::executar(
            banco(),
            u"insert into tb_nfcompra (id_nfcompra, dt_entrada) values (1, current_date)"_s);
        for (int i = 1; i <= n; ++i)
            BancoDados::executar(banco(),
                                 u"insert into tb_nfc_item (id_nfcitem, id_nfcompra, "
                                 u"id_identificador, consultar_imendes) values (:i, 1, :id, 'S')"_s,
                                 {{u"i"_s, i}, {u"id"_s, i * 10 + 1}});
    }

    QStringList descricoesNuvem() {
        QSqlQuery q = BancoDados::executar(m_nuvem->banco(),
                                           u"select descricao from tributos order by descricao"_s);
        QStringList descricoes;
        while (q.next())
            descricoes << q.value(0).toString();
        return descricoes;
    }

    // Starts "Enviar Produtos" and waits, without running the event loop, until the upload's
    // body has returned: its queued output and its end handler still wait in the event queue.
    void enviarEEsperarOCorpo(Tform2& f) {
        botao(f, u"SpeedButton7"_s)->click();
        const QList<Trabalho*> iniciadas = tarefas(f);
        ASSERT_EQ(iniciadas.size(), 1);
        const QDeadlineTimer prazo(60000);
        while (iniciadas[0]->emExecucao() && !prazo.hasExpired())
            QThread::msleep(10);
        ASSERT_FALSE(iniciadas[0]->emExecucao());
        ASSERT_TRUE(memo(f, u"mTributos"_s)->toPlainText().isEmpty()) << "nothing reached it yet";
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
    MensagensComPergunta m_mensagens;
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

// A robot run asked for after a job's body has returned but before its end handler has run
// (the end waits in the event queue behind the job's own calls): by a tick of the robot timer
// with the robot on, or by "Iniciar". The job still holds the tab: no run starts, the tab stays
// disabled, and the job's end frees it once, with no job running, and re-arms the robot, whose
// next tick starts the run.
TEST_F(TributosJanelaTest, PedidoDoRoboAntesDoFimDeUmaTarefaEsperaPorEle) {
    struct Caso {
        const char* nome;
        bool roboLigado;
        bool relogioAposPedido; // the robot timer right after the request
        std::function<void(Tform2&)> pedir;
    };
    const Caso casos[] = {
        {"tique", true, true, [](Tform2& f) { tique(f); }},
        {"Iniciar", false, false,
         [](Tform2& f) {
             botao(f, u"spstartrobo"_s)->setEnabled(true);
             botao(f, u"spstartrobo"_s)->click();
         }},
    };
    produtosNaNotaDeEntrada(3);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        gravarRobo(caso.roboLigado);
        Tform2& f = abrir();
        QTimer& relogio = *controle<QTimer>(f, u"tQuarvel"_s);
        const VigiaPainel vigia(f);
        ASSERT_NO_FATAL_FAILURE(enviarEEsperarOCorpo(f));

        caso.pedir(f);
        EXPECT_TRUE(f.roboLigado());
        EXPECT_TRUE(f.tarefaEmAndamento());
        EXPECT_EQ(tarefas(f).size(), 1) << "a robot run started beside the upload";
        EXPECT_EQ(relogio.isActive(), caso.relogioAposPedido);
        for (const QString& nome : {u"SpeedButton7"_s, u"SpeedButton12"_s, u"SpeedButton10"_s})
            EXPECT_FALSE(botao(f, nome)->isEnabled()) << nome.toStdString();
        EXPECT_FALSE(controle(f, u"Panel6"_s)->isEnabled());

        esperarFim(f);
        EXPECT_EQ(vigia.m_liberadoComTarefa, QList<bool>{false});
        EXPECT_TRUE(memo(f, u"Memo2"_s)->toPlainText().isEmpty())
            << memo(f, u"Memo2"_s)->toPlainText().toStdString();
        EXPECT_TRUE(memo(f, u"mTributos"_s)->toPlainText().contains(kFimDoEnvio));
        EXPECT_TRUE(relogio.isActive());
        EXPECT_EQ(relogio.interval(), 60000);

        tique(f); // the first tick after the upload's end starts the run
        EXPECT_EQ(tarefas(f).size(), 1);
        EXPECT_FALSE(relogio.isActive());
        esperarFim(f);
        EXPECT_FALSE(memo(f, u"Memo2"_s)->toPlainText().isEmpty());
        EXPECT_EQ(vigia.m_liberadoComTarefa, (QList<bool>{false, false}));
    }
}

// A job button's question is a message box, which runs the event loop: a robot tick while it
// is open starts a run. The answer Yes then starts nothing beside it.
TEST_F(TributosJanelaTest, RespostaDepoisDeUmTiqueQueIniciouORoboNaoIniciaOutraTarefa) {
    produtosNaNotaDeEntrada(3);
    const QStringList nuvem{u"Nuvem 1"_s, u"Nuvem 2"_s, u"Nuvem 3"_s};
    for (int i = 1; i <= 3; ++i)
        linhaNuvem(kRevenda, ApoioTeste::codBarraProduto(i), nuvem[i - 1]);
    for (const QString& nome : {u"SpeedButton7"_s, u"SpeedButton10"_s}) {
        SCOPED_TRACE(nome.toStdString());
        gravarRobo(true);
        Tform2& f = abrir();
        const VigiaPainel vigia(f);
        m_mensagens.m_enquantoPergunta = [&f] { tique(f); };
        botao(f, nome)->click();
        EXPECT_EQ(tarefas(f).size(), 1) << "a second job started beside the robot's run";
        EXPECT_FALSE(rotulo(f, u"paguarde"_s)->isVisible());

        esperarFim(f);
        EXPECT_EQ(vigia.m_liberadoComTarefa, QList<bool>{false});
        EXPECT_FALSE(memo(f, u"Memo2"_s)->toPlainText().isEmpty());
        EXPECT_TRUE(memo(f, u"mTributos"_s)->toPlainText().isEmpty())
            << memo(f, u"mTributos"_s)->toPlainText().toStdString();
        EXPECT_EQ(descricoesNuvem(), nuvem); // not uploaded
    }
}

// Closing while a job's end still waits in the event queue is refused in both modes, as while
// its body runs: until its end handler has run the tab is the job's. Then closing works again.
TEST_F(TributosJanelaTest, FecharAntesDoFimDeUmaTarefaEhRecusado) {
    produtosNaNotaDeEntrada(3);
    for (const bool segundoPlano : {false, true}) {
        SCOPED_TRACE(segundoPlano ? "segundo plano" : "janela");
        Tform2& f = abrir();
        caixa(f, u"csegundoplano"_s)->setChecked(segundoPlano);
        ASSERT_NO_FATAL_FAILURE(enviarEEsperarOCorpo(f));
        EXPECT_FALSE(f.close());
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(f.isMinimized());
        EXPECT_TRUE(f.tarefaEmAndamento());
        esperarFim(f);
        EXPECT_TRUE(memo(f, u"mTributos"_s)->toPlainText().contains(kFimDoEnvio));
    }
    EXPECT_FALSE(m_janela->close()); // background mode, with nothing running
    EXPECT_TRUE(m_janela->isMinimized());
}

// "Sair", and an end signal, which takes the same road, while a job's end still waits in the
// event queue: the job's body has returned, so the program ends at once, and the end that the
// loop may still deliver on its way out re-arms nothing.
TEST_F(TributosJanelaTest, SairAntesDoFimDeUmaTarefaEncerraSemReligarORobo) {
    produtosNaNotaDeEntrada(3);
    gravarRobo(true);
    Tform2& f = abrir();
    const QTimer& relogio = *controle<QTimer>(f, u"tQuarvel"_s);
    ASSERT_NO_FATAL_FAILURE(enviarEEsperarOCorpo(f));

    QString memoAoSair;
    const AcaoUrgente sair([&] {
        memoAoSair = memo(f, u"mTributos"_s)->toPlainText();
        escolherMenu(f, u"Sair1"_s);
    });
    QTimer limite; // gives the loop up, should the program not end
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    limite.start(60000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(memoAoSair.isEmpty()) << "the job's calls ran before \"Sair\"";
    // The last window's close leaves one more request to end in the queue; delivered with no
    // loop running, it would end every later dialog of this test program at once.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(controle<QSystemTrayIcon>(f, u"TrayIcon1"_s)->isVisible());

    // Whether or not the loop's last pass delivered it, the job's end leaves the robot off.
    const QDeadlineTimer prazo(60000);
    while (f.tarefaEmAndamento() && !prazo.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_FALSE(f.tarefaEmAndamento());
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_FALSE(relogio.isActive());
    EXPECT_TRUE(memo(f, u"Memo2"_s)->toPlainText().isEmpty());
    EXPECT_TRUE(memo(f, u"mTributos"_s)->toPlainText().contains(kFimDoEnvio));
}

} // namespace
