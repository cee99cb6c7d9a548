// The controls of the main window, placed as the shop's users know them.
#include "RelatoriosPeriodo.h"
#include "Tform2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QWidget* novaPagina(QTabWidget* abas, const char* nome, const QString& titulo) {
    auto* pagina = new QWidget;
    pagina->setObjectName(QLatin1StringView(nome));
    abas->addTab(pagina, titulo);
    return pagina;
}

template <typename W> W* nomeado(W* controle, QAnyStringView nome) {
    controle->setObjectName(nome.toString());
    return controle;
}

// An edit with its caption above it.
QLineEdit* campo(QWidget* pai, const char* nome, const QString& rotulo, int x, int y, int largura) {
    auto* legenda = new QLabel(rotulo, pai);
    legenda->setGeometry(x, y, largura, 17);
    auto* edicao = nomeado(new QLineEdit(pai), nome);
    edicao->setGeometry(x, y + 18, largura, 24);
    legenda->setBuddy(edicao);
    return edicao;
}

QCheckBox* caixa(QWidget* pai, QAnyStringView nome, const QString& rotulo, int x, int y,
                 int largura = 300) {
    auto* c = nomeado(new QCheckBox(rotulo, pai), nome);
    c->setGeometry(x, y, largura, 17);
    return c;
}

QPushButton* botao(QWidget* pai, const char* nome, const QString& rotulo, int x, int y,
                   int largura = 120) {
    auto* b = nomeado(new QPushButton(rotulo, pai), nome);
    b->setGeometry(x, y, largura, 30);
    return b;
}

QPlainTextEdit* memo(QWidget* pai, const char* nome, const QRect& onde, bool somenteLeitura) {
    auto* m = nomeado(new QPlainTextEdit(pai), nome);
    m->setGeometry(onde);
    m->setReadOnly(somenteLeitura);
    return m;
}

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

// Two overlapping sheets, the picture of "Copiar" where the desktop theme has none.
QIcon iconeCopiar() {
    const QIcon tema = QIcon::fromTheme(u"edit-copy"_s);
    if (!tema.isNull()) return tema;
    QPixmap imagem(16, 16);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 9, 10);
    p.drawRect(5, 4, 9, 10);
    return QIcon(imagem);
}

} // namespace

void Tform2::montarJanela() {
    setObjectName(u"form2"_s);
    setWindowIcon(iconePrograma());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    PageControl1 = nomeado(new QTabWidget(this), "PageControl1");
    setCentralWidget(PageControl1);
    TabSheet1 = novaPagina(PageControl1, "TabSheet1", u"Envio"_s);
    TabSheet2 = novaPagina(PageControl1, "TabSheet2", u"Configurações"_s);
    TabSheet3 = novaPagina(PageControl1, "TabSheet3", u"Arquivos"_s);
    TabSheet4 = novaPagina(PageControl1, "TabSheet4", u"Certificado Digital"_s);
    TabSheet8 = novaPagina(PageControl1, "TabSheet8", u"Quarvel (Beta)"_s);
    TabSheet13 = novaPagina(PageControl1, "TabSheet13", u"TabSheet13"_s);
    tabSintegra = novaPagina(PageControl1, "tabSintegra", u"Sintegra"_s);

    montarPaginaConfiguracoes();
    montarPaginaArquivos();
    montarPaginaCertificado();
    montarPaginaEnvio();
    montarPaginaQuarvel();
    // Disabled until a show or "Liberar Campos" says otherwise.
    for (QWidget* campo :
         std::initializer_list<QWidget*>{mcorpo, mcorpowpp, edtinstancia, edtkeywpp, edtContawpp})
        campo->setEnabled(false);
    botao(TabSheet13, "Button1", u"Button1"_s, 8, 8); // kept from the design; does nothing

    // "Aguarde..." stands over everything while a tax job started by a button runs.
    paguarde = nomeado(new QLabel(u"Aguarde..."_s, this), "paguarde");
    paguarde->setAlignment(Qt::AlignCenter);
    paguarde->setFrameShape(QFrame::Panel);
    paguarde->setFrameShadow(QFrame::Raised);
    paguarde->setAutoFillBackground(true);
    paguarde->setFont(QFont(u"Tahoma"_s, 9));
    paguarde->setGeometry(0, 300, 425, 41);
    paguarde->hide();

    montarMenus();
    montarBandeja();
}

void Tform2::montarPaginaConfiguracoes() {
    PageControl2 = nomeado(new QTabWidget(TabSheet2), "PageControl2");
    PageControl2->setGeometry(4, 4, 680, 520);
    TabSheet6 = novaPagina(PageControl2, "TabSheet6", u"E-mail / Dados Revenda"_s);
    TabSheet7 = novaPagina(PageControl2, "TabSheet7", u"Relatórios/Arquivos"_s);
    TabSheet5 = novaPagina(PageControl2, "TabSheet5", u"Parâmetros"_s);
    TabSheet10 = novaPagina(PageControl2, "TabSheet10", u"Whatsapp"_s);
    TabSheet12 = novaPagina(PageControl2, "TabSheet12", u"Corpo E-mail"_s);
    TabSheet14 = novaPagina(PageControl2, "TabSheet14", u"Corpo Whatsapp"_s);
    montarPaginaEmail();
    montarPaginaRelatorios();
    montarPaginaParametros();
    montarPaginaWhatsapp();
    montarPaginasCorpo();

    foto = nomeado(new QLabel(TabSheet2), "foto");
    foto->setGeometry(8, 530, 160, 80);
    foto->setFrameShape(QFrame::Box);
    foto->setAlignment(Qt::AlignCenter);
    foto->setScaledContents(false);
    foto->installEventFilter(this);
    Label19 = nomeado(new QLabel(u"logomarca"_s, TabSheet2), "Label19");
    Label19->setGeometry(60, 560, 80, 17);
    Label19->setStyleSheet(u"color: grey"_s);
    Label19->installEventFilter(this);
    SpeedButton1 = botao(TabSheet2, "SpeedButton1", u"Salvar"_s, 560, 560);

    Label20 = nomeado(new QLabel(TabSheet2), "Label20");
    Label20->setGeometry(8, 620, 660, 17);
    Label20->setStyleSheet(u"color: grey"_s);
}

void Tform2::montarPaginaEmail() {
    QWidget* p = TabSheet6;
    edtdestino = campo(p, "edtdestino", u"E-mail Destinatário (Contabilidade) *"_s, 8, 8, 640);
    edtremetente = campo(p, "edtremetente", u"E-mail Remetente (Revenda) *"_s, 8, 56, 310);
    edtsenha = campo(p, "edtsenha", u"Senha E-mail Remetente *"_s, 338, 56, 310);
    edtsenha->setEchoMode(QLineEdit::Password);
    servidorsmtp = campo(p, "servidorsmtp", u"Servidor SMTP *"_s, 8, 104, 480);
    porta = campo(p, "porta", u"Porta *"_s, 508, 104, 140);
    edtempresa = campo(p, "edtempresa", u"Empresa (Revenda) *"_s, 8, 152, 420);
    edtCnpj = campo(p, "edtCnpj", u"CNPJ (Revenda) *"_s, 448, 152, 200);
    edtsite = campo(p, "edtsite", u"Site (Revenda)"_s, 8, 200, 310);
    edtinstagram = campo(p, "edtinstagram", u"Instagram (Revenda)"_s, 338, 200, 310);
    edtcontato = campo(p, "edtcontato", u"Contato / Whatsapp"_s, 8, 248, 200);
    edtcontato->setInputMask(u"(00)00000-0000; "_s);
}

void Tform2::montarPaginaRelatorios() {
    int topo = 9;
    for (const RelatorioJanela& r : kRelatorios) {
        this->*r.caixa =
            caixa(TabSheet7, definicao(r.relatorio).caixa, QString::fromUtf16(r.titulo), 4, topo);
        topo += 20;
    }
    cbrelvendas->setStyleSheet(u"color: red"_s);

    topo += 20;
    chxmlcompras = caixa(TabSheet7, "chxmlcompras", u"Gerar XML de Compras"_s, 4, topo);
    chxmldoccanc = caixa(TabSheet7, "chxmldoccanc", u"Gerar XML docs Cancelados"_s, 4, topo += 20);
    chxmldocinut =
        caixa(TabSheet7, "chxmldocinut", u"Gerar XML docs Inutilizados"_s, 4, topo += 20);
    chxmlnfe = caixa(TabSheet7, "chxmlnfe", u"Gerar XML NF-e"_s, 4, topo += 20);
    chxmlnfce = caixa(TabSheet7, "chxmlnfce", u"Gerar XML NFC-e"_s, 4, topo += 20);
    chdelarq = caixa(TabSheet7, "chdelarq", u"Apagar Sintegra/Sped após envio"_s, 4, topo += 40);
}

void Tform2::montarPaginaParametros() {
    const auto grupo = [this](const char* nome, const QString& titulo, int y,
                              const QStringList& itens) {
        auto* g = new QGroupBox(titulo, TabSheet5);
        g->setGeometry(8, y, 300, 70);
        auto* legenda = new QLabel(u"CST Pis/Cofins"_s, g);
        legenda->setGeometry(10, 24, 110, 24);
        auto* lista = nomeado(new QComboBox(g), nome);
        lista->setGeometry(120, 24, 160, 24);
        lista->addItems(itens);
        return lista;
    };
    cbcstpis = grupo("cbcstpis", u"Filtrar"_s, 8, {QString(), u"04"_s, u"04,06"_s});
    cbcstpisignorar =
        grupo("cbcstpisignorar", u"Ignorar"_s, 88, {QString(), u"04"_s, u"04,06"_s, u"49,99"_s});
}

void Tform2::montarPaginaWhatsapp() {
    chWhatsapp = caixa(TabSheet10, "chWhatsapp", u"Enviar via Whatsapp"_s, 8, 8);
    edtinstancia = campo(TabSheet10, "edtinstancia", u"Nome da Instância"_s, 8, 36, 310);
    edtkeywpp = campo(TabSheet10, "edtkeywpp", u"Chave"_s, 8, 84, 640);
    edtkeywpp->setEchoMode(QLineEdit::PasswordEchoOnEdit); // the gateway key is a secret
    edtContawpp = campo(TabSheet10, "edtContawpp", u"Contato Whatsapp"_s, 8, 132, 310);
}

void Tform2::montarPaginasCorpo() {
    mcorpo = memo(TabSheet12, "mcorpo", QRect(8, 8, 656, 470), false);
    mcorpowpp = memo(TabSheet14, "mcorpowpp", QRect(8, 8, 656, 470), false);
}

void Tform2::montarPaginaArquivos() {
    QWidget* p = TabSheet3;
    xmlnfce = campo(p, "xmlnfce", u"pasta dos arquicos xml NFC-e"_s, 8, 8, 660);
    xmlnfe = campo(p, "xmlnfe", u"pasta dos arquivos xml NF-e"_s, 8, 56, 660);
    arqsintegra =
        campo(p, "arqsintegra", u"arquivo Sintegra. Exemplo: C:/sintegra.txt"_s, 8, 104, 660);
    edtsped =
        campo(p, "edtsped", u"arquivo Sped. Exemplo: C:/EscrituraçãoFiscal.txt"_s, 8, 152, 660);
    edtefd = campo(p, "edtefd", u"arquivo EFD. Exemplo: C:/EFD PIS_COFINS.txt"_s, 8, 200, 660);
    SpeedButton5 = botao(p, "SpeedButton5", u"Salvar"_s, 548, 256);
}

void Tform2::montarPaginaCertificado() {
    edtcertificado = campo(TabSheet4, "edtcertificado", u"Certificado"_s, 8, 8, 600);
    SpeedButton9 = botao(TabSheet4, "SpeedButton9", u"..."_s, 616, 26, 40);
    edtsenhacert = campo(TabSheet4, "edtsenhacert", u"Senha"_s, 8, 56, 300);
    edtsenhacert->setEchoMode(QLineEdit::Password);
    SpeedButton8 = botao(TabSheet4, "SpeedButton8", u"Salvar"_s, 536, 112);
}

void Tform2::montarPaginaEnvio() {
    QWidget* p = TabSheet1;
    auto* rotuloIni = new QLabel(u"Data Inicial"_s, p);
    rotuloIni->setGeometry(8, 8, 150, 17);
    datain = nomeado(new QDateEdit(p), "datain");
    datain->setGeometry(8, 26, 150, 26);
    auto* rotuloFin = new QLabel(u"Data Final"_s, p);
    rotuloFin->setGeometry(8, 60, 150, 17);
    datafin = nomeado(new QDateEdit(p), "datafin");
    datafin->setGeometry(8, 78, 150, 26);
    for (QDateEdit* d : {datain, datafin}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"dd/MM/yyyy"_s);
    }
    CheckBox1 = caixa(p, "CheckBox1", u"Enviar no E-mail"_s, 8, 116);
    CheckBox1->setChecked(true);
    cbfechar = caixa(p, "cbfechar", u"Fechar ao Finalizar"_s, 8, 140);

    SpeedButton2 = botao(p, "SpeedButton2", u"Sintegra    "_s, 500, 8, 180);
    SpeedButton6 = botao(p, "SpeedButton6", u"Sped         "_s, 500, 44, 180);
    SpeedButton3 = botao(p, "SpeedButton3", u"Gerar -> Enviar        "_s, 500, 80, 180);
    SpeedButton4 = botao(p, "SpeedButton4", u"Abrir       "_s, 500, 116, 180);

    lbtempo = nomeado(new QLabel(p), "lbtempo");
    lbtempo->setGeometry(8, 500, 670, 20);
    Memo1 = memo(p, "Memo1", QRect(4, 524, 676, 110), true);
}

void Tform2::montarPaginaQuarvel() {
    PageControl3 = nomeado(new QTabWidget(TabSheet8), "PageControl3");
    PageControl3->setGeometry(4, 4, 680, 580);
    TabSheet9 = novaPagina(PageControl3, "TabSheet9", u"Operação"_s);
    TabSheet11 = novaPagina(PageControl3, "TabSheet11", u"Configurações/Processos"_s);

    Panel5 = nomeado(new QWidget(TabSheet9), "Panel5");
    Panel5->setGeometry(4, 4, 664, 40);
    SpeedButton7 = botao(Panel5, "SpeedButton7", u"Enviar Produtos"_s, 4, 5, 150);
    SpeedButton12 = botao(Panel5, "SpeedButton12", u"Baixar Produtos"_s, 160, 5, 150);
    SpeedButton10 = botao(Panel5, "SpeedButton10", u"Iniciar Sincronizador"_s, 316, 5, 170);
    Panel6 = nomeado(new QWidget(TabSheet9), "Panel6");
    Panel6->setGeometry(4, 48, 664, 36);
    SpeedButton14 = botao(TabSheet9, "SpeedButton14", QString(), 4, 400, 30);
    SpeedButton14->setIcon(iconeCopiar());
    SpeedButton14->setToolTip(u"Copiar"_s);
    mTributos = memo(TabSheet9, "mTributos", QRect(40, 400, 628, 140), true);

    RadioGroup1 = nomeado(new QGroupBox(u"Agenda"_s, TabSheet11), "RadioGroup1");
    RadioGroup1->setGeometry(8, 8, 250, 52);
    agendaNfEntrada =
        nomeado(new QRadioButton(u"A cada NF de Entrada"_s, RadioGroup1), "agendaNfEntrada");
    agendaNfEntrada->setGeometry(10, 24, 230, 20);
    agendaNfEntrada->setChecked(true);
    edttempo = campo(TabSheet11, "edttempo", u"Tempo p/ sincronizar (segundos)"_s, 272, 8, 200);
    edttempo->setText(u"5"_s);
    spstartrobo = botao(TabSheet11, "spstartrobo", u"Iniciar"_s, 488, 24, 80);
    spstoprobo = botao(TabSheet11, "spstoprobo", u"Pausar"_s, 576, 24, 80);
    spstartrobo->setEnabled(false);
    spstoprobo->setEnabled(false);
    inWindows = caixa(TabSheet11, "inWindows", u"Iniciar com Windows"_s, 8, 70, 200);
    csegundoplano = caixa(TabSheet11, "csegundoplano", u"Ativar Segundo Plano"_s, 220, 70, 200);
    Memo2 = memo(TabSheet11, "Memo2", QRect(8, 96, 660, 444), true);

    lbqt = nomeado(new QLabel(TabSheet8), "lbqt");
    lbqt->setGeometry(4, 590, 680, 17);
    lbqt->setAlignment(Qt::AlignCenter);
    lbstatus = nomeado(new QLabel(TabSheet8), "lbstatus");
    lbstatus->setGeometry(4, 610, 680, 17);
    lbstatus->setAlignment(Qt::AlignCenter);

    tQuarvel = nomeado(new QTimer(this), "tQuarvel");
    tQuarvel->setInterval(5000);
    montarGrade();
}

void Tform2::montarMenus() {
    PopupMenu1 = nomeado(new QMenu(this), "PopupMenu1");
    PopupMenu1->addAction(u"Liberar Campos"_s, this, &Tform2::LiberarCampos1Click)
        ->setObjectName(u"LiberarCampos1"_s);
    PopupMenu1->addAction(u"Liberar Quarvel"_s, this, &Tform2::quarvel1Click)
        ->setObjectName(u"quarvel1"_s);
    for (QWidget* alvo : {static_cast<QWidget*>(this), TabSheet2, TabSheet3}) {
        alvo->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(alvo, &QWidget::customContextMenuRequested, this,
                [this, alvo](const QPoint& ponto) { PopupMenu1->popup(alvo->mapToGlobal(ponto)); });
    }
}

void Tform2::montarBandeja() {
    PopupMenu2 = nomeado(new QMenu(this), "PopupMenu2");
    PopupMenu2->addAction(u"Abrir"_s, this, &Tform2::TrayIcon1Click)->setObjectName(u"Abrir1"_s);
    PopupMenu2->addAction(u"Sair"_s, this, &Tform2::Sair1Click)->setObjectName(u"Sair1"_s);

    TrayIcon1 = nomeado(new QSystemTrayIcon(this), "TrayIcon1");
    TrayIcon1->setIcon(windowIcon());
    TrayIcon1->setContextMenu(PopupMenu2);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason motivo) {
                if (motivo == QSystemTrayIcon::Trigger) TrayIcon1Click();
            });
}
