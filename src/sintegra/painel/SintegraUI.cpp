#include "SintegraUI.h"

#include "AppError.h"
#include "IniFile.h"
#include "Mensagens.h"
#include "SintegraGerador.h"
#include "SintegraValidador.h"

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

template <typename W> W* em(QWidget* pai, int x, int y, int largura, int altura, W* w) {
    w->setParent(pai);
    w->move(x, y);
    w->resize(largura, altura > 0 ? altura : w->sizeHint().height());
    return w;
}

void rotulo(QWidget* pai, const QString& texto, int x, int y) {
    auto* l = new QLabel(texto, pai);
    l->move(x, y);
    l->adjustSize();
}

QListWidget* listaMarcavel(QWidget* pai, const QStringList& itens, int y, int altura) {
    auto* lista = em(pai, 8, y, 520, altura, new QListWidget);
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

TSintegraUI::TSintegraUI(QObject* AOwner, QWidget* AHost, const QSqlDatabase& AConn, IniFile* AIni,
                         Mensagens& mensagens, QDate hoje)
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
    area->setMinimumSize(540, 736);
    FScroll->setWidget(area);

    auto* titulo = new QLabel(u"Sintegra — geração manual, agendamento e validação"_s, area);
    QFont negrito = titulo->font();
    negrito.setBold(true);
    titulo->setFont(negrito);
    titulo->move(8, 8);
    titulo->adjustSize();

    const QDate inicioMes(hoje.year(), hoje.month(), 1);
    rotulo(area, u"Período:"_s, 8, 34);
    FDtIni = em(area, 60, 30, 110, 0, new QDateEdit(inicioMes.addMonths(-1)));
    FDtFin = em(area, 180, 30, 110, 0, new QDateEdit(inicioMes.addDays(-1)));
    for (QDateEdit* d : {FDtIni, FDtFin}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"dd/MM/yyyy"_s);
    }
    FchkCopiarXML = em(area, 310, 32, 160, 0, new QCheckBox(u"Copiar arquivos XML"_s));

    rotulo(area, u"Finalidade:"_s, 8, 62);
    FcmbFinalidade = em(area, 80, 58, 280, 0, new QComboBox);
    FcmbFinalidade->addItems({u"1 - Normal"_s, u"2 - Retificação total do arquivo"_s,
                              u"3 - Retificação aditiva do arquivo"_s, u"5 - Desfazimento"_s});

    rotulo(area, u"Registros a gerar:"_s, 8, 86);
    FchkRegs = listaMarcavel(area, REG_CAPTIONS, 104, 160);
    rotulo(area, u"Opções:"_s, 8, 272);
    FchkOpts = listaMarcavel(area, OPT_CAPTIONS, 290, 110);

    auto* filtro = em(area, 8, 408, 260, 50, new QGroupBox(u"Filtrar NFe/NFCe por data de"_s));
    FrbAutorizacao = em(filtro, 10, 22, 110, 0, new QRadioButton(u"Autorização"_s));
    FrbEmissao = em(filtro, 130, 22, 110, 0, new QRadioButton(u"Emissão"_s));
    FrbAutorizacao->setChecked(true);

    rotulo(area, u"Geração do Inventário:"_s, 280, 416);
    FcmbInventario = em(area, 280, 432, 180, 0, new QComboBox);
    FcmbInventario->addItems({u"Padrão"_s, u"Estoque atual"_s, u"Tabela interna"_s});

    FchkAgendar = em(area, 8, 468, 280, 0, new QCheckBox(u"Agendar geração mensal automática"_s));
    rotulo(area, u"Dia do mês:"_s, 8, 494);
    FedtDia = em(area, 80, 490, 40, 0, new QLineEdit(u"5"_s));
    rotulo(area, u"Hora:"_s, 140, 494);
    FdtHora = em(area, 175, 490, 80, 0, new QTimeEdit(QTime(6, 0)));
    FdtHora->setDisplayFormat(u"HH:mm"_s);
    FchkIncluirEnvio =
        em(area, 270, 492, 280, 0, new QCheckBox(u"No agendamento, executar Gerar → Enviar"_s));
    FchkIncluirEnvio->setChecked(true);
    FchkIniciarWindows = em(area, 8, 518, 200, 0, new QCheckBox(u"Iniciar com o Windows"_s));
    FchkBandeja = em(area, 220, 518, 300, 0,
                     new QCheckBox(u"Manter na área de notificação (segundo plano)"_s));

    FbtnGerar = em(area, 8, 550, 120, 28, new QPushButton(u"Gerar Arquivo"_s));
    FbtnSalvar = em(area, 136, 550, 120, 28, new QPushButton(u"Salvar config."_s));
    FbtnValidar = em(area, 264, 550, 120, 28, new QPushButton(u"Validar arquivo"_s));
    FbtnAbrir = em(area, 392, 550, 120, 28, new QPushButton(u"Abrir pasta"_s));
    FmemoLog = em(area, 8, 586, 520, 140, new QPlainTextEdit);
    FmemoLog->setReadOnly(true);
    FmemoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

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
    if (!IniFile::parseInteger(FedtDia->text(), Op.DiaMes)) Op.DiaMes = 5;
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
    gerador.setOnProgresso([this](const QString& mensagem) {
        Registrar(QTime::currentTime().toString(u"HH:mm:ss"_s) + u' ' + mensagem);
    });
    return gerador.Gerar(ColetarOpcoes(), DataIni.startOfDay(), DataFin.startOfDay(), Caminho);
}

QString TSintegraUI::PastaSaida() const {
    const QString pasta =
        GetPastaSaida ? GetPastaSaida() : QDir(m_pastaPrograma).filePath(u"Sintegra"_s);
    if (!QDir().mkpath(pasta))
        throw AppError(u"Não foi possível criar a pasta do Sintegra: %1"_s.arg(pasta));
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
        } catch (const AppError& e) {
            FmemoLog->appendPlainText(u"ERRO: "_s + e.message());
            m_mensagens.falha(u"Erro Sintegra"_s, e.message());
        }
    } catch (const AppError& e) {
        m_mensagens.erro(e.message());
    }
}

void TSintegraUI::btnSalvarClick() {
    try {
        Salvar();
    } catch (const AppError& e) {
        m_mensagens.erro(e.message());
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
    } catch (const AppError& e) {
        m_mensagens.erro(e.message());
    }
}

void TSintegraUI::btnAbrirClick() {
    try {
        QDesktopServices::openUrl(QUrl::fromLocalFile(PastaSaida()));
    } catch (const AppError& e) {
        m_mensagens.erro(e.message());
    }
}

void TSintegraUI::SincronizarOpcoesWindows(bool IniciarComWindows, bool SegundoPlano) {
    m_espelhando = true;
    FchkIniciarWindows->setChecked(IniciarComWindows);
    FchkBandeja->setChecked(SegundoPlano);
    m_espelhando = false;
}
