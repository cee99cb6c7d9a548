#include "Tform2.h"

#include "AppError.h"
#include "CadeiaConfiguracao.h"
#include "Database.h"
#include "MensagensJanela.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSystemTrayIcon>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// The program's icon: a "Q" on the reseller's blue, drawn so no picture file must ship.
QIcon iconePrograma() {
    QPixmap imagem(64, 64);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    QFont fonte = p.font();
    fonte.setBold(true);
    fonte.setPixelSize(44);
    p.setFont(fonte);
    p.setPen(Qt::white);
    p.drawText(imagem.rect(), Qt::AlignCenter, u"Q"_s);
    return QIcon(imagem);
}

QWidget* novaPagina(QTabWidget* abas, const char* nome, const QString& titulo) {
    auto* pagina = new QWidget;
    pagina->setObjectName(QLatin1StringView(nome));
    abas->addTab(pagina, titulo);
    return pagina;
}

} // namespace

Tform2::Tform2(AmbienteJanela ambiente, QWidget* parent)
    : QMainWindow(parent), m_ambiente(std::move(ambiente)) {
    if (m_ambiente.mensagens) {
        m_mensagens = m_ambiente.mensagens;
    } else {
        m_mensagensProprias = std::make_unique<MensagensJanela>(this);
        m_mensagens = m_mensagensProprias.get();
    }
    m_nomeConexao = u"conexao-%1"_s.arg(quintptr(this), 0, 16);
    montarJanela();
    FormCreate();
}

Tform2::~Tform2() {
    conexao = QSqlDatabase();
    if (QSqlDatabase::contains(m_nomeConexao)) QSqlDatabase::removeDatabase(m_nomeConexao);
}

void Tform2::montarJanela() {
    setObjectName(u"form2"_s);
    setWindowIcon(iconePrograma());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    setCentralWidget(PageControl1);
    TabSheet1 = novaPagina(PageControl1, "TabSheet1", u"Envio"_s);
    TabSheet2 = novaPagina(PageControl1, "TabSheet2", u"Configurações"_s);
    TabSheet3 = novaPagina(PageControl1, "TabSheet3", u"Arquivos"_s);
    TabSheet4 = novaPagina(PageControl1, "TabSheet4", u"Certificado Digital"_s);
    TabSheet8 = novaPagina(PageControl1, "TabSheet8", u"Quarvel (Beta)"_s);
    TabSheet13 = novaPagina(PageControl1, "TabSheet13", u"TabSheet13"_s);
    tabSintegra = novaPagina(PageControl1, "tabSintegra", u"Sintegra"_s);

    montarPaginaConfiguracoes();
    montarPaginaQuarvel();

    auto* botao13 = new QPushButton(u"Button1"_s, TabSheet13); // kept from the design; does nothing
    botao13->move(8, 8);

    // "Aguarde..." stands over everything while a tax job started by a button runs.
    paguarde = new QLabel(u"Aguarde..."_s, this);
    paguarde->setObjectName(u"paguarde"_s);
    paguarde->setAlignment(Qt::AlignCenter);
    paguarde->setFrameShape(QFrame::Panel);
    paguarde->setAutoFillBackground(true);
    paguarde->setGeometry(0, 300, 201, 41);
    paguarde->hide();

    montarBandeja();
}

QWidget* Tform2::montarPaginaConfiguracoes() {
    PageControl2 = new QTabWidget(TabSheet2);
    PageControl2->setObjectName(u"PageControl2"_s);
    PageControl2->setGeometry(4, 4, 676, 560);
    TabSheet6 = novaPagina(PageControl2, "TabSheet6", u"E-mail / Dados Revenda"_s);
    TabSheet7 = novaPagina(PageControl2, "TabSheet7", u"Relatórios/Arquivos"_s);
    TabSheet5 = novaPagina(PageControl2, "TabSheet5", u"Parâmetros"_s);
    TabSheet10 = novaPagina(PageControl2, "TabSheet10", u"Whatsapp"_s);
    TabSheet12 = novaPagina(PageControl2, "TabSheet12", u"Corpo E-mail"_s);
    TabSheet14 = novaPagina(PageControl2, "TabSheet14", u"Corpo Whatsapp"_s);
    montarPaginaRelatorios();

    Label20 = new QLabel(TabSheet2);
    Label20->setObjectName(u"Label20"_s);
    Label20->setGeometry(8, 620, 660, 17);
    Label20->setStyleSheet(u"color: grey"_s);
    return TabSheet2;
}

QWidget* Tform2::montarPaginaRelatorios() {
    struct Relatorio {
        QCheckBox** campo;
        const char* nome;
        const char16_t* titulo;
    };
    const Relatorio relatorios[] = {
        {&chnfcedtaut, "chnfcedtaut", u"Vendas por NFC-e (Chave)"},
        {&chnfcecancinut, "chnfcecancinut", u"NFC-e Canceladas e Inutilizadas"},
        {&chnfecancinut, "chnfecancinut", u"NF-e Canceladas e Inutilizadas"},
        {&chvendancm, "chvendancm", u"Vendas por NCM"},
        {&chvendatrib, "chvendatrib", u"Vendas por Tributação"},
        {&chvendasnfe, "chvendasnfe", u"Vendas por NFe"},
        {&chnfcompras, "chnfcompras", u"Notas Ficais de Compra"},
        {&cbrelvendas, "cbrelvendas", u"Relatórios de Vendas (CFOP)"},
        {&chtribmono, "chtribmono", u"Tributação Monofásica"},
        {&chresumovenda, "chresumovenda", u"Resumo de Vendas"},
        {&cbpiscofins, "cbpiscofins", u"Resumo de Vendas PIS/Cofins"},
    };
    int topo = 9;
    for (const Relatorio& r : relatorios) {
        auto* caixa = new QCheckBox(QString::fromUtf16(r.titulo), TabSheet7);
        caixa->setObjectName(QLatin1StringView(r.nome));
        caixa->setGeometry(4, topo, 300, 17);
        *r.campo = caixa;
        topo += 20;
    }
    cbrelvendas->setStyleSheet(u"color: red"_s);
    return TabSheet7;
}

QWidget* Tform2::montarPaginaQuarvel() {
    PageControl3 = new QTabWidget(TabSheet8);
    PageControl3->setObjectName(u"PageControl3"_s);
    PageControl3->setGeometry(4, 4, 676, 600);
    novaPagina(PageControl3, "TabSheet9", u"Operação"_s);
    novaPagina(PageControl3, "TabSheet11", u"Configurações/Processos"_s);
    return TabSheet8;
}

void Tform2::montarBandeja() {
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(u"PopupMenu2"_s);
    PopupMenu2->addAction(u"Abrir"_s, this, &Tform2::TrayIcon1Click)->setObjectName(u"Abrir1"_s);
    PopupMenu2->addAction(u"Sair"_s, this, &Tform2::Sair1Click)->setObjectName(u"Sair1"_s);

    TrayIcon1 = new QSystemTrayIcon(this);
    TrayIcon1->setObjectName(u"TrayIcon1"_s);
    TrayIcon1->setIcon(windowIcon());
    TrayIcon1->setContextMenu(PopupMenu2);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason motivo) {
                if (motivo == QSystemTrayIcon::Trigger) TrayIcon1Click();
            });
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
        const QDir pasta(m_ambiente.pastaPrograma);
        ini = std::make_unique<IniFile>(pasta.filePath(u"quarvel.ini"_s));
        iniBrelta = std::make_unique<IniFile>(pasta.filePath(u"brelta.ini"_s));
        LocalizarBancoErp(*ini, *iniBrelta, m_ambiente.pastaPrograma);
        MigrarConfiguracaoAntiga(*ini, m_ambiente.pastaPrograma);

        const QString banco = ini->readString(u"FB"_s, u"Database"_s);
        if (banco.isEmpty())
            throw AppError(u"O caminho do banco de dados do ERP não foi encontrado (chave "
                           u"Database da seção FB em quarvel.ini, brelta.ini ou lodrin.ini)."_s);
        conexao = Database::openFirebird(m_nomeConexao, banco, m_ambiente.configuracao.erpUsuario,
                                         m_ambiente.configuracao.erpSenha);
        Label20->setText(u"Banco.: "_s + ini->readString(u"FB"_s, u"Database"_s));
        qryEmitente = Emitente::ler(conexao);
    } catch (const AppError& e) {
        m_mensagens->erro(e.message());
    } catch (const std::exception& e) {
        m_mensagens->erro(QString::fromLocal8Bit(e.what()));
    }
}

void Tform2::showEvent(QShowEvent* event) {
    if (!m_centrada) { // in the middle of the desktop the first time it appears
        m_centrada = true;
        if (const QScreen* tela = screen())
            move(tela->availableGeometry().center() - rect().center());
    }
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) FormShow(); // the program showed it, not a restore
}

void Tform2::FormShow() {
    LayoutAbas();
}

// Only the tax-data tab and the e-mail settings are offered; the other pages stay hidden.
void Tform2::LayoutAbas() {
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

void Tform2::MinimizarParaBandeja() {
    hide();
    TrayIcon1->setVisible(true);
    TrayIcon1->setToolTip(u"Quarvel está em execução (área de notificação)"_s);
    if (QSystemTrayIcon::supportsMessages())
        TrayIcon1->showMessage(u"Quarvel"_s,
                               u"Aplicativo em segundo plano na área de notificação."_s,
                               QSystemTrayIcon::Information);
}

void Tform2::IrParaBandeja() {
    MinimizarParaBandeja();
}

void Tform2::TrayIcon1Click() {
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    TrayIcon1->setVisible(false);
}

void Tform2::Sair1Click() {
    FEncerrarAplicativo = true;
    TrayIcon1->setVisible(false);
    QApplication::quit();
}
