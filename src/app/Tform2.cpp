#include "Tform2.h"

#include "BancoDados.h"
#include "CadeiaConfiguracao.h"
#include "ChavesIni.h"
#include "ErroAplicacao.h"
#include "ExecucaoPacote.h"
#include "InicioComSessao.h"
#include "MensagensJanela.h"
#include "SaidaPacoteJanela.h"
#include "SaidaTributosJanela.h"
#include "SintegraUI.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSystemTrayIcon>
#include <QTabWidget>

using namespace Qt::StringLiterals;

Tform2::Tform2(AmbienteJanela ambiente, QWidget* pai)
    : QMainWindow(pai), m_ambiente(std::move(ambiente)) {
    if (m_ambiente.mensagens) {
        m_mensagens = m_ambiente.mensagens;
    } else {
        m_mensagensProprias = std::make_unique<MensagensJanela>(this);
        m_mensagens = m_mensagensProprias.get();
    }
    m_nomeConexao = u"conexao-%1"_s.arg(quintptr(this), 0, 16);
    m_nomeNuvem = u"dadosWeb-%1"_s.arg(quintptr(this), 0, 16);
    montarJanela();
    m_configuracoes = camposConfiguracao();
    ligarTributos();
    ligarPacote();

    for (QPushButton* salvar : {SpeedButton1, SpeedButton5, SpeedButton8})
        connect(salvar, &QPushButton::clicked, this,
                [this] { mostrandoErro([this] { salvarini(); }); });
    connect(SpeedButton9, &QPushButton::clicked, this, &Tform2::SpeedButton9Click);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() == TabSheet2) TabSheet2Show();
    });
    connect(inWindows, &QCheckBox::toggled, this,
            [this] { mostrandoErro([this] { inWindowsClick(); }); });
    connect(csegundoplano, &QCheckBox::toggled, this,
            [this] { mostrandoErro([this] { csegundoplanoClick(); }); });
    connect(cbfechar, &QCheckBox::toggled, this,
            [this] { mostrandoErro([this] { gravarCampo(cbfechar); }); });

    FormCreate();
}

Tform2::~Tform2() {
    pararTarefas();
    BancoDados::fechar(m_nomeNuvem);
    conexao = QSqlDatabase();
    if (QSqlDatabase::contains(m_nomeConexao)) QSqlDatabase::removeDatabase(m_nomeConexao);
}

void Tform2::mostrandoErro(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const ErroAplicacao& e) {
        m_mensagens->erro(e.mensagem());
    }
}

// Window creation: size and caption, the format pairs, the settings files, the ERP database
// path and connection, and the emitter record. An error on the way is shown and the window
// opens all the same, with what was done before the error kept.
void Tform2::FormCreate() {
    FEncerrarAplicativo = false;
    FSchemaIBSCBSVerificado = false;
    setFixedSize(700, 700);
    setWindowTitle(u"Quarvel"_s);
    CriarOpcoesFormatoRel();
    paguarde->move(width() / 2 - paguarde->width() / 2, paguarde->y());

    try {
        const QDir programa(m_ambiente.pastaPrograma);
        ini = std::make_unique<ArquivoIni>(programa.filePath(u"quarvel.ini"_s));
        ini->definirSoDoDono(true); // it holds the e-mail, certificate and gateway secrets
        ini->limparTemporarios();
        iniBrelta = std::make_unique<ArquivoIni>(programa.filePath(u"brelta.ini"_s));
        LocalizarBancoErp(*ini, *iniBrelta, m_ambiente.pastaPrograma);
        MigrarConfiguracaoAntiga(*ini, m_ambiente.pastaPrograma);

        const QString banco = ini->lerTexto(kSecaoFB, kChaveBancoErp);
        if (banco.isEmpty())
            throw ErroAplicacao(
                u"O caminho do banco de dados do ERP não foi encontrado (chave "
                u"Database da seção FB em quarvel.ini, brelta.ini ou lodrin.ini)."_s);
        conexao =
            BancoDados::abrirFirebird(m_nomeConexao, banco, m_ambiente.configuracao.erpUsuario,
                                      m_ambiente.configuracao.erpSenha);
        Label20->setText(u"Banco.: "_s + banco);
        qryEmitente = Emitente::ler(conexao);
    } catch (const ErroAplicacao& e) {
        m_mensagens->erro(e.mensagem());
    } catch (const std::exception& e) {
        m_mensagens->erro(QString::fromLocal8Bit(e.what()));
    }
}

void Tform2::showEvent(QShowEvent* evento) {
    if (!m_centrada) { // in the middle of the desktop the first time it appears
        m_centrada = true;
        if (const QScreen* tela = screen())
            move(tela->availableGeometry().center() - rect().center());
    }
    QMainWindow::showEvent(evento);
    if (!evento->spontaneous()) FormShow(); // the program showed it, not a restore
}

// Every show loads the settings again (unsaved edits are lost), lays the tabs out and sets the
// caption. A step that fails is shown and the remaining steps still run.
void Tform2::FormShow() {
    mostrandoErro([this] { CarregarConfiguracoes(); });
    if (inWindows->isChecked()) mostrandoErro([this] { AdicionarInicializacaoWindows(); });
    SincronizarOpcoesWindows();
    mostrandoErro([this] { CarregarConfiguracoesFinais(); });
    DisporAbas();
    CalcularPastaPacote();
    mostrandoErro([this] { RestaurarRobo(); });
    setWindowTitle(u"Quarvel - "_s + edtempresa->text());
}

// Only the tax-data tab and the e-mail settings are offered; the other pages stay hidden.
void Tform2::DisporAbas() {
    for (QWidget* oculta : {TabSheet1, TabSheet3, TabSheet4, tabSintegra, TabSheet13})
        PageControl1->setTabVisible(PageControl1->indexOf(oculta), false);
    for (QWidget* visivel : {TabSheet2, TabSheet8})
        PageControl1->setTabVisible(PageControl1->indexOf(visivel), true);
    PageControl1->setCurrentWidget(TabSheet8);
    for (QWidget* oculta : {TabSheet7, TabSheet5, TabSheet10, TabSheet12, TabSheet14})
        PageControl2->setTabVisible(PageControl2->indexOf(oculta), false);
    PageControl2->setTabVisible(PageControl2->indexOf(TabSheet6), true);
    PageControl2->setCurrentWidget(TabSheet6);
}

void Tform2::closeEvent(QCloseEvent* evento) {
    if (!FEncerrarAplicativo) {
        if (!FormCloseQuery()) {
            evento->ignore();
            return;
        }
        if (csegundoplano->isChecked()) {
            evento->ignore();
            MinimizarParaBandeja();
            return;
        }
    }
    TrayIcon1->setVisible(false);
    evento->accept();
    QApplication::quit();
}

// A running tax job refuses the close in every mode and is asked to stop; the user closes
// again once it has ended.
bool Tform2::FormCloseQuery() {
    return !pedirParadaTarefa();
}

bool Tform2::bandejaDisponivel() const {
    return m_ambiente.bandejaDisponivel ? m_ambiente.bandejaDisponivel()
                                        : QSystemTrayIcon::isSystemTrayAvailable();
}

void Tform2::MinimizarParaBandeja() {
    // A desktop without a notification area (GNOME without an extension) would leave a hidden
    // program running unseen and unreachable: the window is minimised instead.
    if (!bandejaDisponivel()) {
        showMinimized();
        return;
    }
    hide();
    TrayIcon1->setVisible(true);
    TrayIcon1->setToolTip(u"Quarvel está em execução (área de notificação)"_s);
    // The balloon is a courtesy: a desktop without notifications simply shows none.
    if (QSystemTrayIcon::supportsMessages())
        TrayIcon1->showMessage(u"Quarvel"_s,
                               u"Aplicativo em segundo plano na área de notificação."_s,
                               QSystemTrayIcon::Information);
}

void Tform2::IrParaBandeja() {
    csegundoplano->setChecked(true);
    MinimizarParaBandeja();
}

void Tform2::TrayIcon1Click() {
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    TrayIcon1->setVisible(false);
}

// "Sair" ends at once; a running job is stopped and waited for first, so nothing outlives
// the window it reports to. Only the bodies are waited for, never the end handlers, which need
// the event loop this call holds: a job whose body has returned is left to its end, should the
// loop's last pass still deliver it, and from here on nothing re-arms the robot.
void Tform2::Sair1Click() {
    FEncerrarAplicativo = true;
    tQuarvel->stop();
    pararTarefas();
    TrayIcon1->setVisible(false);
    QApplication::quit();
}

void Tform2::inWindowsClick() {
    if (inWindows->isChecked()) {
        csegundoplano->setChecked(true);
        gravarCampo(csegundoplano);
        AdicionarInicializacaoWindows();
    } else {
        RemoverInicializacaoWindows();
    }
    gravarCampo(inWindows);
    SincronizarOpcoesWindows();
}

void Tform2::csegundoplanoClick() {
    gravarCampo(csegundoplano);
    SincronizarOpcoesWindows();
}

void Tform2::SincronizarOpcoesWindows() {
    if (SintegraUI)
        SintegraUI->SincronizarOpcoesWindows(inWindows->isChecked(), csegundoplano->isChecked());
}

void Tform2::AdicionarInicializacaoWindows() {
    InicioComSessao::adicionar(m_ambiente.executavel);
}

void Tform2::RemoverInicializacaoWindows() {
    InicioComSessao::remover();
}

bool Tform2::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::FocusOut && objeto == edttempo)
        mostrandoErro([this] { salvadadostempo(); });
    if (evento->type() == QEvent::MouseButtonDblClick && (objeto == foto || objeto == Label19)) {
        fotoDblClick();
        return true;
    }
    return QMainWindow::eventFilter(objeto, evento);
}
