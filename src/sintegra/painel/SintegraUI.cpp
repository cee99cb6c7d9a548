#include "SintegraUI.h"

#include "ArquivoIni.h"
#include "ErroAplicacao.h"
#include "Mensagens.h"
#include "SintegraGerador.h"
#include "SintegraValidador.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

const QStringList REG_CODES = {u"50"_s,  u"51"_s,  u"53"_s, u"54"_s,    u"60M"_s,
                               u"60D"_s, u"60R"_s, u"61"_s, u"61R"_s,   u"70"_s,
                               u"71"_s,  u"74"_s,  u"85"_s, u"88EAN"_s, u"88DV"_s};

const QStringList REG_CAPTIONS = {
    u"Tipo 50 - Notas fiscais de entrada e saída"_s,
    u"Tipo 51 - Notas fiscais de IPI"_s,
    u"Tipo 53 - Notas fiscais de substituição tributária"_s,
    u"Tipo 54 - Itens das notas (com 75)"_s,
    u"Tipo 60M - Registro mestre (ECF)"_s,
    u"Tipo 60D - Movimento diário (ECF)"_s,
    u"Tipo 60R - Resumo mensal / itens vendidos (ECF)"_s,
    u"Tipo 61 - Notas fiscais série D e NFC-e"_s,
    u"Tipo 61R - Resumo mensal por item (série D / NFC-e)"_s,
    u"Tipo 70 - Conhecimento de Frete (CT-e)"_s,
    u"Tipo 71 - Informações da Carga Transportada"_s,
    u"Tipo 74 - Inventário"_s,
    u"Tipos 85 e 86 - Informações de Exportações"_s,
    u"Tipo 88EAN - Código de barras do produto"_s,
    u"Tipo 88DV - Itens Cupom Fiscal devolvidos"_s,
};

const QStringList OPT_CAPTIONS = {
    u"NF venda sem seriação"_s,
    u"NF compra sem seriação"_s,
    u"Separar registros por estado"_s,
    u"Gerar crédito para notas de Energia Elétrica"_s,
    u"Gerar Notas de Serviço com CFOP x.933"_s,
    u"Considerar crédito de ICMS na NF compra"_s,
    u"Somar IPI no total da nota"_s,
    u"NF entrada sem ICMS - valores coluna ISENTAS"_s,
};

namespace {

// The register options by code, and the document options by index.
bool TSintegraOpcoes::*const kRegistros[] = {
    &TSintegraOpcoes::Tipo50,    &TSintegraOpcoes::Tipo51,    &TSintegraOpcoes::Tipo53,
    &TSintegraOpcoes::Tipo54,    &TSintegraOpcoes::Tipo60M,   &TSintegraOpcoes::Tipo60D,
    &TSintegraOpcoes::Tipo60R,   &TSintegraOpcoes::Tipo61,    &TSintegraOpcoes::Tipo61R,
    &TSintegraOpcoes::Tipo70,    &TSintegraOpcoes::Tipo71,    &TSintegraOpcoes::Tipo74,
    &TSintegraOpcoes::Tipo85_86, &TSintegraOpcoes::Tipo88EAN, &TSintegraOpcoes::Tipo88DV,
};

bool TSintegraOpcoes::*const kOpcoes[] = {
    &TSintegraOpcoes::NfVendaSemSeriacao, &TSintegraOpcoes::NfCompraSemSeriacao,
    &TSintegraOpcoes::SepararPorEstado,   &TSintegraOpcoes::CreditoEnergia,
    &TSintegraOpcoes::ServicoCFOP933,     &TSintegraOpcoes::CreditoIcmsCompra,
    &TSintegraOpcoes::SomarIpiTotal,      &TSintegraOpcoes::EntradaSemIcmsIsentas,
};

const QString kFinalidades[] = {u"1"_s, u"2"_s, u"3"_s, u"5"_s};

// Places the panel's controls row by row at their own positions and sizes, moving or
// widening one only where its caption would not fit otherwise, whatever the font: a control
// with a caption is at least as wide as the caption needs; a control moves right when the one
// before it on its row needs the room; a row moves down when the rows above it need the room.
class Grade {
public:
    explicit Grade(QWidget* pai) : m_pai(pai) {}

    // Starts the row whose controls stand from `topo` on.
    void fileira(int topo) {
        m_desloc = std::max(m_desloc, m_fundo + kFolga - topo);
        m_direita = -kFolga;
        m_coluna = false;
    }
    // Starts a column beside the controls placed so far on the row: the next controls stand
    // under one another, right of those.
    void coluna() {
        m_coluna = true;
        m_inicioColuna = m_direita;
        m_fundoColuna = -kFolga;
    }

    template <typename W> W* por(int x, int y, int largura, int altura, W* w) {
        w->setParent(m_pai);
        const QSize dica = w->sizeHint();
        // A group box without a layout gives no size hint; its least size holds its title.
        if (temLegenda(w))
            largura = std::max({largura, dica.width(), w->minimumSizeHint().width()});
        const int esquerda = std::max(x, (m_coluna ? m_inicioColuna : m_direita) + kFolga);
        int topo = y + m_desloc;
        if (m_coluna) topo = std::max(topo, m_fundoColuna + kFolga);
        w->setGeometry(esquerda, topo, largura, altura > 0 ? altura : dica.height());
        m_direita = std::max(m_direita, esquerda + largura);
        m_largura = std::max(m_largura, esquerda + largura);
        m_fundo = std::max(m_fundo, topo + w->height());
        m_fundoColuna = topo + w->height();
        return w;
    }

    QLabel* rotulo(const QString& texto, int x, int y) {
        return por(x, y, 0, 0, new QLabel(texto));
    }

    // Makes the control placed last `altura` tall, when that is more; the rows below move down.
    void crescer(QWidget* w, int altura) {
        if (altura <= w->height()) return;
        w->resize(w->width(), altura);
        m_fundo = std::max(m_fundo, w->y() + altura);
    }

    // The room the controls take, with a margin on the right and below.
    QSize tamanho() const { return {m_largura + kMargem, m_fundo + kMargem}; }

private:
    // Captions, and the dates, times and choices the user reads in a control.
    static bool temLegenda(const QWidget* w) {
        return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
               qobject_cast<const QGroupBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
               qobject_cast<const QComboBox*>(w);
    }

    static constexpr int kFolga = 2; // the least room the panel leaves between two controls
    static constexpr int kMargem = 8;
    QWidget* m_pai;
    int m_desloc = 0;  // how far the rows have moved down
    int m_fundo = 0;   // lowest edge so far
    int m_largura = 0; // rightmost edge so far
    int m_direita = 0; // right edge of the current row
    bool m_coluna = false;
    int m_inicioColuna = 0;
    int m_fundoColuna = 0;
};

QListWidget* listaMarcavel(Grade& grade, const QStringList& itens, int y, int altura) {
    auto* lista = grade.por(8, y, 520, altura, new QListWidget);
    for (const QString& item : itens) {
        auto* linha = new QListWidgetItem(item, lista);
        linha->setFlags(linha->flags() | Qt::ItemIsUserCheckable);
        linha->setCheckState(Qt::Unchecked);
    }
    return lista;
}

bool marcado(const QListWidget* lista, int i) {
    return i >= 0 && i < lista->count() && lista->item(i)->checkState() == Qt::Checked;
}

void marcar(QListWidget* lista, int i, bool sim) {
    if (i >= 0 && i < lista->count())
        lista->item(i)->setCheckState(sim ? Qt::Checked : Qt::Unchecked);
}

} // namespace

TSintegraUI::TSintegraUI(QObject* AOwner, QWidget* AHost, const QSqlDatabase& AConn,
                         ArquivoIni* AIni, Mensagens& mensagens, QDate hoje)
    : QObject(AOwner), FHost(AHost), FConn(AConn), FIni(AIni), m_mensagens(mensagens),
      m_pastaPrograma(QCoreApplication::applicationDirPath()) {
    BuildUI(hoje);
    Carregar();
}

// The controls live on the host's scroll box; the scroll box goes with the panel.
TSintegraUI::~TSintegraUI() {
    delete FScroll;
}

int TSintegraUI::IndiceReg(const QString& Cod) {
    return int(REG_CODES.indexOf(Cod));
}

void TSintegraUI::BuildUI(QDate hoje) {
    FScroll = new QScrollArea(FHost);
    FScroll->setFrameShape(QFrame::NoFrame);
    FScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!FHost->layout()) new QVBoxLayout(FHost);
    FHost->layout()->setContentsMargins(0, 0, 0, 0);
    FHost->layout()->addWidget(FScroll);
    auto* area = new QWidget;
    Grade g(area);

    g.fileira(8);
    auto* titulo = new QLabel(u"Sintegra — geração manual, agendamento e validação"_s);
    QFont negrito = titulo->font();
    negrito.setBold(true);
    titulo->setFont(negrito);
    g.por(8, 8, 0, 0, titulo);

    const QDate inicioMes(hoje.year(), hoje.month(), 1);
    g.fileira(30);
    g.rotulo(u"Período:"_s, 8, 34);
    FDtIni = g.por(60, 30, 110, 0, new QDateEdit(inicioMes.addMonths(-1)));
    FDtFin = g.por(180, 30, 110, 0, new QDateEdit(inicioMes.addDays(-1)));
    for (QDateEdit* d : {FDtIni, FDtFin}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"dd/MM/yyyy"_s);
    }
    FchkCopiarXML = g.por(310, 32, 160, 0, new QCheckBox(u"Copiar arquivos XML"_s));

    g.fileira(58);
    g.rotulo(u"Finalidade:"_s, 8, 62);
    FcmbFinalidade = new QComboBox;
    FcmbFinalidade->addItems({u"1 - Normal"_s, u"2 - Retificação total do arquivo"_s,
                              u"3 - Retificação aditiva do arquivo"_s, u"5 - Desfazimento"_s});
    g.por(80, 58, 280, 0, FcmbFinalidade);

    g.fileira(86);
    g.rotulo(u"Registros a gerar:"_s, 8, 86);
    g.fileira(104);
    FchkRegs = listaMarcavel(g, REG_CAPTIONS, 104, 160);
    g.fileira(272);
    g.rotulo(u"Opções:"_s, 8, 272);
    g.fileira(290);
    FchkOpts = listaMarcavel(g, OPT_CAPTIONS, 290, 110);
    // The document options are few: all of them in sight, without scrolling.
    g.crescer(FchkOpts,
              FchkOpts->sizeHintForRow(0) * FchkOpts->count() + 2 * FchkOpts->frameWidth());

    g.fileira(408);
    auto* filtro = new QGroupBox(u"Filtrar NFe/NFCe por data de"_s);
    Grade noFiltro(filtro);
    noFiltro.fileira(22);
    FrbAutorizacao = noFiltro.por(10, 22, 110, 0, new QRadioButton(u"Autorização"_s));
    FrbEmissao = noFiltro.por(130, 22, 110, 0, new QRadioButton(u"Emissão"_s));
    FrbAutorizacao->setChecked(true);
    const QSize dentro = noFiltro.tamanho();
    g.por(8, 408, std::max(260, dentro.width()), std::max(50, dentro.height()), filtro);
    g.coluna();
    g.rotulo(u"Geração do Inventário:"_s, 280, 416);
    FcmbInventario = new QComboBox;
    FcmbInventario->addItems({u"Padrão"_s, u"Estoque atual"_s, u"Tabela interna"_s});
    g.por(280, 432, 180, 0, FcmbInventario);

    g.fileira(468);
    FchkAgendar = g.por(8, 468, 280, 0, new QCheckBox(u"Agendar geração mensal automática"_s));
    g.fileira(490);
    g.rotulo(u"Dia do mês:"_s, 8, 494);
    FedtDia = g.por(80, 490, 40, 0, new QLineEdit(u"5"_s));
    g.rotulo(u"Hora:"_s, 140, 494);
    FdtHora = g.por(175, 490, 80, 0, new QTimeEdit(QTime(6, 0)));
    FdtHora->setDisplayFormat(u"HH:mm"_s);
    FchkIncluirEnvio =
        g.por(270, 492, 280, 0, new QCheckBox(u"No agendamento, executar Gerar → Enviar"_s));
    FchkIncluirEnvio->setChecked(true);
    g.fileira(518);
    FchkIniciarWindows = g.por(8, 518, 200, 0, new QCheckBox(u"Iniciar com o Windows"_s));
    FchkBandeja =
        g.por(220, 518, 300, 0, new QCheckBox(u"Manter na área de notificação (segundo plano)"_s));

    g.fileira(550);
    FbtnGerar = g.por(8, 550, 120, 28, new QPushButton(u"Gerar Arquivo"_s));
    FbtnSalvar = g.por(136, 550, 120, 28, new QPushButton(u"Salvar config."_s));
    FbtnValidar = g.por(264, 550, 120, 28, new QPushButton(u"Validar arquivo"_s));
    FbtnAbrir = g.por(392, 550, 120, 28, new QPushButton(u"Abrir pasta"_s));
    g.fileira(586);
    FmemoLog = g.por(8, 586, 520, 140, new QPlainTextEdit);
    FmemoLog->setReadOnly(true);
    FmemoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Wide and tall enough for every control: nothing is cut at the panel's edge.
    area->setMinimumSize(g.tamanho());
    FScroll->setWidget(area);

    connect(FchkIniciarWindows, &QCheckBox::toggled, this, [this](bool sim) {
        if (!m_espelhando && OnAlterarInicioWindows) OnAlterarInicioWindows(sim);
    });
    connect(FchkBandeja, &QCheckBox::toggled, this, [this](bool sim) {
        if (!m_espelhando && OnAlterarBandeja) OnAlterarBandeja(sim);
    });
    connect(FbtnGerar, &QPushButton::clicked, this, &TSintegraUI::btnGerarClick);
    connect(FbtnSalvar, &QPushButton::clicked, this, &TSintegraUI::btnSalvarClick);
    connect(FbtnValidar, &QPushButton::clicked, this, &TSintegraUI::btnValidarClick);
    connect(FbtnAbrir, &QPushButton::clicked, this, &TSintegraUI::btnAbrirClick);
}

TSintegraOpcoes TSintegraUI::ColetarOpcoes() const {
    TSintegraOpcoes Op;
    Op.Defaults();
    const int finalidade = FcmbFinalidade->currentIndex();
    if (finalidade >= 0 && finalidade < 4) Op.Finalidade = kFinalidades[finalidade];
    for (int i = 0; i < int(std::size(kRegistros)); ++i)
        Op.*kRegistros[i] = marcado(FchkRegs, i);
    for (int i = 0; i < int(std::size(kOpcoes)); ++i)
        Op.*kOpcoes[i] = marcado(FchkOpts, i);
    Op.FiltrarPorAutorizacao = FrbAutorizacao->isChecked();
    Op.InventarioModo = TSintegraInventarioModo(FcmbInventario->currentIndex());
    Op.CopiarXML = FchkCopiarXML->isChecked();
    Op.Agendar = FchkAgendar->isChecked();
    if (!ArquivoIni::interpretarInteiro(FedtDia->text(), Op.DiaMes)) Op.DiaMes = 5;
    Op.Hora = FdtHora->time();
    Op.IncluirNoEnvioZorav3 = FchkIncluirEnvio->isChecked();
    return Op;
}

void TSintegraUI::AplicarOpcoes(const TSintegraOpcoes& Op) {
    const int finalidade = Op.Finalidade == u"2"_s   ? 1
                           : Op.Finalidade == u"3"_s ? 2
                           : Op.Finalidade == u"5"_s ? 3
                                                     : 0;
    FcmbFinalidade->setCurrentIndex(finalidade);
    for (int i = 0; i < int(std::size(kRegistros)); ++i)
        marcar(FchkRegs, i, Op.*kRegistros[i]);
    for (int i = 0; i < int(std::size(kOpcoes)); ++i)
        marcar(FchkOpts, i, Op.*kOpcoes[i]);
    (Op.FiltrarPorAutorizacao ? FrbAutorizacao : FrbEmissao)->setChecked(true);
    FcmbInventario->setCurrentIndex(int(Op.InventarioModo));
    FchkCopiarXML->setChecked(Op.CopiarXML);
    FchkAgendar->setChecked(Op.Agendar);
    FedtDia->setText(QString::number(Op.DiaMes));
    FdtHora->setTime(Op.Hora);
    FchkIncluirEnvio->setChecked(Op.IncluirNoEnvioZorav3);
}

void TSintegraUI::Carregar() {
    TSintegraOpcoes Op;
    SintegraCarregarOpcoes(FIni, Op);
    AplicarOpcoes(Op);
}

void TSintegraUI::Salvar() {
    SintegraSalvarOpcoes(FIni, ColetarOpcoes());
}

void TSintegraUI::Registrar(const QString& linha) {
    FmemoLog->appendPlainText(linha);
    QCoreApplication::processEvents(); // keeps the log painting during a long generation
}

QString TSintegraUI::GerarAgora(QDate DataIni, QDate DataFin, const QString& Caminho) {
    TSintegraGerador gerador(FConn);
    gerador.definirOnProgresso([this](const QString& mensagem) {
        Registrar(QTime::currentTime().toString(u"HH:mm:ss"_s) + u' ' + mensagem);
    });
    return gerador.Gerar(ColetarOpcoes(), DataIni.startOfDay(), DataFin.startOfDay(), Caminho);
}

QString TSintegraUI::PastaSaida() const {
    const QString pasta =
        GetPastaSaida ? GetPastaSaida() : QDir(m_pastaPrograma).filePath(u"Sintegra"_s);
    if (!QDir().mkpath(pasta))
        throw ErroAplicacao(u"Não foi possível criar a pasta do Sintegra: %1"_s.arg(pasta));
    return pasta;
}

void TSintegraUI::btnGerarClick() {
    if (PodeGerar && !PodeGerar()) return;
    try {
        Salvar();
        QString caminho =
            QDir(PastaSaida())
                .filePath(u"SINTEGRA_"_s + FDtIni->date().toString(u"yyyyMM"_s) + u".txt"_s);
        FmemoLog->clear();
        try {
            caminho = GerarAgora(FDtIni->date(), FDtFin->date(), caminho);
            if (OnAposGerar) OnAposGerar(caminho);
            m_mensagens.informacao(u"Sintegra"_s, u"Sintegra gerado com sucesso:\r\n"_s + caminho);
        } catch (const ErroAplicacao& e) {
            FmemoLog->appendPlainText(u"ERRO: "_s + e.mensagem());
            m_mensagens.falha(u"Erro Sintegra"_s, e.mensagem());
        }
    } catch (const ErroAplicacao& e) {
        m_mensagens.erro(e.mensagem());
    }
}

void TSintegraUI::btnSalvarClick() {
    try {
        Salvar();
    } catch (const ErroAplicacao& e) {
        m_mensagens.erro(e.mensagem());
        return;
    }
    m_mensagens.informacao(u"Sintegra"_s, u"Configurações do Sintegra salvas."_s);
}

void TSintegraUI::btnValidarClick() {
    const QString arquivo =
        m_mensagens.escolherArquivo(QString(), u"Sintegra (*.txt);;Todos (*)"_s, m_pastaPrograma);
    if (arquivo.isEmpty()) return;
    try {
        const TSintegraValidacao v = SintegraValidarArquivo(arquivo);
        FmemoLog->clear();
        FmemoLog->appendPlainText(v.Resumo);
        for (const QString& erro : v.Erros)
            FmemoLog->appendPlainText(u"ERRO: "_s + erro);
        if (v.Ok)
            m_mensagens.informacao(u"Validar Sintegra"_s, u"Validação OK.\r\n"_s + v.Resumo);
        else
            m_mensagens.aviso(u"Validar Sintegra"_s, u"Validação com pendências. Veja o log."_s);
    } catch (const ErroAplicacao& e) {
        m_mensagens.erro(e.mensagem());
    }
}

void TSintegraUI::btnAbrirClick() {
    try {
        QDesktopServices::openUrl(QUrl::fromLocalFile(PastaSaida()));
    } catch (const ErroAplicacao& e) {
        m_mensagens.erro(e.mensagem());
    }
}

void TSintegraUI::SincronizarOpcoesWindows(bool IniciarComWindows, bool SegundoPlano) {
    m_espelhando = true;
    FchkIniciarWindows->setChecked(IniciarComWindows);
    FchkBandeja->setChecked(SegundoPlano);
    m_espelhando = false;
}
