// The tax-data tab: the four tax jobs on worker threads, one at a time, the robot with its
// timer and interval, the cloud grid with its search, and "Copiar".
#include "BancoDados.h"
#include "ChavesIni.h"
#include "CnpjRevenda.h"
#include "ErroAplicacao.h"
#include "Mensagens.h"
#include "ModeloTributos.h"
#include "SaidaTributosJanela.h"
#include "TarefaTributos.h"
#include "Tform2.h"
#include "TfrmTributos.h"
#include "Trabalho.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

using namespace Qt::StringLiterals;

void Tform2::montarGrade() {
    auto* legenda = new QLabel(u"Pesquisar por: código de barras ou descrição."_s, Panel6);
    legenda->setGeometry(4, 8, 300, 20);
    Edit1 = new QLineEdit(Panel6);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setGeometry(308, 5, 250, 26);
    SpeedButton13 = new QPushButton(u"Editar"_s, Panel6);
    SpeedButton13->setObjectName(u"SpeedButton13"_s);
    SpeedButton13->setGeometry(566, 3, 94, 30);

    m_modeloTributos = new ModeloTributos(this);
    m_filtroTributos = new TributosFiltro(this);
    m_filtroTributos->setSourceModel(m_modeloTributos);
    DBGrid1 = new QTableView(TabSheet9);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setGeometry(4, 88, 664, 306);
    DBGrid1->setModel(m_filtroTributos);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setShowGrid(true);
    DBGrid1->setTabKeyNavigation(true);
    // Odd rows white, even rows light grey; the selected cell in the highlight colours.
    DBGrid1->setAlternatingRowColors(true);
    QPalette cores = DBGrid1->palette();
    cores.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    cores.setColor(QPalette::AlternateBase, QColor(0xF5, 0xF5, 0xF5));
    DBGrid1->setPalette(cores);
    DBGrid1->horizontalHeader()->setFont(QFont(u"Tahoma"_s, 8));
    DBGrid1->horizontalHeader()->setHighlightSections(true);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
}

// Shows the grid's columns in their order with their widths; the key, the reseller and the
// IBS/CBS fields stay hidden (the editor uses them). A column is never narrower than its
// caption, which a centred header would otherwise cut on both sides.
static void ajustarColunas(QTableView* grade, const ModeloTributos& modelo) {
    const int caractere = grade->fontMetrics().averageCharWidth();
    const QList<TributosNuvem::Campo>& fixos = TributosNuvem::camposFixos();
    for (int c = 0; c < modelo.columnCount(); ++c) {
        const bool fixo = c < fixos.size();
        grade->setColumnHidden(c, !fixo || !fixos[c].visivel);
        if (fixo && fixos[c].largura > 0)
            grade->setColumnWidth(c, std::max(fixos[c].largura * caractere + 8,
                                              grade->horizontalHeader()->sectionSizeHint(c)));
    }
}

void Tform2::ligarTributos() {
    m_saidaJanela = std::make_unique<SaidaTributosJanela>(
        mTributos, Memo2, lbqt, lbstatus, [this](const TributosNuvem& tributos) {
            m_modeloTributos->definirTributos(tributos);
            ajustarColunas(DBGrid1, *m_modeloTributos);
        });
    ajustarColunas(DBGrid1, *m_modeloTributos);

    connect(SpeedButton7, &QPushButton::clicked, this, &Tform2::SpeedButton7Click);
    connect(SpeedButton12, &QPushButton::clicked, this, &Tform2::SpeedButton12Click);
    connect(SpeedButton10, &QPushButton::clicked, this, &Tform2::SpeedButton10Click);
    connect(spstartrobo, &QPushButton::clicked, this, &Tform2::spstartroboClick);
    connect(spstoprobo, &QPushButton::clicked, this, &Tform2::spstoproboClick);
    connect(SpeedButton14, &QPushButton::clicked, this, &Tform2::SpeedButton14Click);
    connect(SpeedButton13, &QPushButton::clicked, this, &Tform2::SpeedButton13Click);
    connect(tQuarvel, &QTimer::timeout, this, &Tform2::tQuarvelTimer);
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& texto) {
        // Every typed letter becomes upper case, as the shop's users know the field.
        if (texto != texto.toUpper()) {
            const int cursor = Edit1->cursorPosition();
            Edit1->setText(texto.toUpper());
            Edit1->setCursorPosition(cursor);
            return;
        }
        Edit1Change();
    });
    edttempo->installEventFilter(this);
}

DadosTarefa Tform2::dadosTarefa() const {
    const Configuracao& c = m_ambiente.configuracao;
    DadosTarefa d;
    d.erp = {ini ? ini->lerTexto(kSecaoFB, kChaveBancoErp) : QString(), c.erpUsuario, c.erpSenha};
    d.nuvem.servidor = c.nuvemServidor;
    d.nuvem.porta = c.nuvemPorta();
    d.nuvem.banco = c.nuvemBanco;
    d.nuvem.usuario = c.nuvemUsuario;
    d.nuvem.senha = c.nuvemSenha;
    d.cnpjRevenda = removechr2(edtCnpj->text());
    d.simples = qryEmitente.simples;
    return d;
}

void Tform2::iniciarTarefa(Trabalho*& campo, const TarefaTributos& tarefa, bool roboTarefa) {
    m_tarefaRobo = roboTarefa;
    auto* trabalho = new Trabalho(this);
    tarefa.iniciar(*trabalho, *m_saidaJanela, FSchemaIBSCBSVerificado,
                   [this, trabalho](const ResultadoTarefa& resultado) {
                       thterminateSinc(trabalho, resultado);
                   });
    campo = trabalho;
}

// A job holds its field from its start until its end handler has run. Its body may have
// returned long before: its queued output and its end can wait in the event queue behind tens
// of thousands of calls. Until the end handler has run the tab is the job's, so whether the body
// is still on its thread is never the question.
bool Tform2::tarefaEmAndamento() const {
    return thsincroniza || thenvia || thbaixa;
}

bool Tform2::pedirParadaTarefa() {
    for (Trabalho* tarefa : {thsincroniza, thenvia, thbaixa}) {
        if (!tarefa) continue;
        // The download is one query and runs to its end; a body that has returned has
        // nothing left to stop.
        tarefa->pedirParada();
        return true;
    }
    return false;
}

// The end of every tax job, on the main thread, after every call the job queued.
void Tform2::thterminateSinc(Trabalho* tarefa, const ResultadoTarefa& resultado) {
    m_saidaJanela->descarregar();
    FSchemaIBSCBSVerificado = FSchemaIBSCBSVerificado || resultado.schemaIBSCBSVerificado;
    // The job shows no box for its error; its memo says why it stopped.
    if (resultado.terminouComErro)
        m_saidaJanela->linhaMemo(m_tarefaRobo ? Memo::Memo2 : Memo::mTributos,
                                 u"Tarefa encerrada por erro: "_s + resultado.erro);
    m_saidaJanela->descarregar();
    for (Trabalho** campo : {&thsincroniza, &thenvia, &thbaixa})
        if (*campo == tarefa) *campo = nullptr;
    tarefa->deleteLater();
    // The tab and the robot belong to whichever job still holds them.
    if (tarefaEmAndamento()) return;
    DBGrid1->setEnabled(true);
    paguarde->hide();
    Panel5->setEnabled(true);
    Panel6->setEnabled(true);
    // After "Sair" nothing starts again, however late this end comes.
    if (!resultado.terminouComErro && robo && !FEncerrarAplicativo) tQuarvel->start();
}

void Tform2::SpeedButton7Click() {
    if (!m_mensagens->perguntar(QString(), u"Enviar tributação do estoque p/ Núvem?"_s)) return;
    // The question's box runs the event loop: a robot tick may have started a run meanwhile.
    if (tarefaEmAndamento()) return;
    mostrandoErro([this] {
        const DadosTarefa dados = dadosTarefa();
        lbqt->clear();
        DBGrid1->setEnabled(false);
        paguarde->show();
        paguarde->raise();
        Panel5->setEnabled(false);
        Panel6->setEnabled(false);
        iniciarTarefa(thenvia, TarefaTributos::envio(dados));
    });
}

void Tform2::SpeedButton12Click() {
    mostrandoErro([this] {
        const DadosTarefa dados = dadosTarefa();
        DBGrid1->setEnabled(false);
        Panel5->setEnabled(false);
        paguarde->show();
        paguarde->raise();
        Panel6->setEnabled(false);
        lbqt->clear();
        iniciarTarefa(thbaixa, TarefaTributos::baixa(dados));
    });
}

void Tform2::SpeedButton10Click() {
    mostrandoErro([this] {
        const DadosTarefa dados = dadosTarefa();
        if (!TestarConexaoNuvem(dados.nuvem)) {
            m_mensagens->perguntar(QString(), u"Sem Conexão com o Servidor?"_s);
            return;
        }
        if (!m_mensagens->perguntar(QString(), u"Baixar e aplicar tributação no estoque?"_s))
            return;
        if (tarefaEmAndamento()) return; // started by a robot tick while the box was open
        paguarde->show();
        paguarde->raise();
        Panel5->setEnabled(false);
        Panel6->setEnabled(false);
        lbqt->clear();
        repaint();
        iniciarTarefa(thsincroniza, TarefaTributos::sincronizacao(0, dados));
    });
}

// Takes in the robot interval: a whole number of at least 5 seconds.
void Tform2::salvadadostempo() {
    int segundos = 0;
    if (!ArquivoIni::interpretarInteiro(edttempo->text(), segundos) || segundos < 5) {
        edttempo->setText(u"5"_s);
        segundos = 5;
    }
    tQuarvel->setInterval(segundos * 1000);
    gravarCampo(edttempo);
}

void Tform2::statusRobo() {
    try {
        ini->gravarBooleano(kSecaoConfig, kChaveRoboexe, robo);
    } catch (const ErroAplicacao&) {
        // The value read back decides: the robot behaves as stored.
    }
    if (ini->lerBooleano(kSecaoConfig, kChaveRoboexe, false)) {
        spstartrobo->setEnabled(false);
        spstoprobo->setEnabled(true);
        if (!tarefaEmAndamento()) {
            tQuarvel->stop();
            Panel5->setEnabled(false);
            Panel6->setEnabled(false);
            iniciaProcessoAgenda();
        }
    } else {
        spstartrobo->setEnabled(true);
        spstoprobo->setEnabled(false);
        paguarde->hide();
    }
}

void Tform2::iniciaProcessoAgenda() {
    mostrandoErro([this] {
        iniciarTarefa(thsincroniza, TarefaTributos::sincronizacao(1, dadosTarefa()), true);
    });
}

void Tform2::tQuarvelTimer() {
    statusRobo();
}

void Tform2::spstartroboClick() {
    mostrandoErro([this] {
        salvadadostempo();
        if (!m_mensagens->perguntar(QString(), u"Iniciar processo de tributação no estoque?"_s))
            return;
        tQuarvel->stop();
        if (agendaNfEntrada->isChecked()) {
            paguarde->show();
            paguarde->raise();
            Panel5->setEnabled(false);
            Panel6->setEnabled(false);
            robo = true;
            statusRobo();
        }
    });
}

void Tform2::spstoproboClick() {
    mostrandoErro([this] { salvadadostempo(); });
    tQuarvel->stop();
    robo = false;
    if (thsincroniza) thsincroniza->pedirParada();
    statusRobo();
}

// The robot part of every show: the stored state, the interval, the timer on.
void Tform2::RestaurarRobo() {
    if (ini->lerBooleano(kSecaoConfig, kChaveRoboexe, false)) robo = true;
    const QString texto = edttempo->text();
    int segundos = 1;
    if (!texto.isEmpty() && texto != u"0"_s && !ArquivoIni::interpretarInteiro(texto, segundos))
        throw ErroAplicacao(
            u"O tempo para sincronizar (\"%1\") não é um número inteiro de segundos."_s.arg(texto));
    tQuarvel->setInterval(std::max(segundos, 1) * 1000);
    tQuarvel->start();
}

void Tform2::SpeedButton14Click() {
    mTributos->selectAll();
    mTributos->copy();
}

void Tform2::Edit1Change() {
    m_filtroTributos->definirPesquisa(Edit1->text());
}

// The cloud connection of the main thread, for the editor; opened on first use, and again
// with its session's set-up (its strict mode) after a link failure closed it.
QSqlDatabase Tform2::nuvemJanela() {
    if (QSqlDatabase::contains(m_nomeNuvem)) {
        QSqlDatabase banco = QSqlDatabase::database(m_nomeNuvem, false);
        BancoDados::reabrir(banco);
        return banco;
    }
    const ConexaoNuvem n = dadosTarefa().nuvem;
    return BancoDados::abrirMySql(m_nomeNuvem, n.servidor, n.porta, n.banco, n.usuario, n.senha);
}

// "Editar": the current row (the first one when none is chosen) in the editor dialog.
void Tform2::SpeedButton13Click() {
    if (m_filtroTributos->rowCount() == 0) return;
    QModelIndex atual = DBGrid1->currentIndex();
    if (!atual.isValid()) atual = m_filtroTributos->index(0, 0);
    const int linha = m_filtroTributos->mapToSource(atual).row();
    mostrandoErro([&] {
        TfrmTributos editor(this, conexao, nuvemJanela(), *m_modeloTributos, linha, *m_mensagens);
        editor.exec();
    });
}

// Closing or "Sair" never leaves a job using the window or its connections: every job that
// holds its field is asked to stop and its body is waited for (no wait when it has returned).
void Tform2::pararTarefas() {
    for (Trabalho* t : {thsincroniza, thenvia, thbaixa}) {
        if (!t) continue;
        t->pedirParada();
        t->esperar();
    }
}
