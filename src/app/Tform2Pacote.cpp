// The tab "Envio": the accounting package of a period, built on a worker thread and sent to
// the accountant.
#include "ArquivosFiscais.h"
#include "ChavesIni.h"
#include "ExecucaoPacote.h"
#include "PastaPacote.h"
#include "RelatoriosPeriodo.h"
#include "SaidaPacoteJanela.h"
#include "Tform2.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

void Tform2::ligarPacote() {
    m_saidaPacote = std::make_unique<SaidaPacoteJanela>(Memo1, lbtempo, PageControl1, *m_mensagens,
                                                        [] { QCoreApplication::exit(0); });
    m_pacote = std::make_unique<ExecucaoPacote>(*m_saidaPacote);
    TabSheet1Show();

    connect(SpeedButton3, &QPushButton::clicked, this, &Tform2::SpeedButton3Click);
    connect(CheckBox1, &QCheckBox::toggled, this,
            [this](bool marcado) { SpeedButton3->setText(LegendaBotaoGerar(marcado)); });
    connect(SpeedButton2, &QPushButton::clicked, this,
            [this] { ::SpeedButton2Click(m_ambiente.pastaPrograma); });
    connect(SpeedButton6, &QPushButton::clicked, this,
            [this] { ::SpeedButton6Click(m_ambiente.pastaPrograma); });
    connect(SpeedButton4, &QPushButton::clicked, this,
            [this] { AbrirPastaData(m_ambiente.pastaPrograma); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() == TabSheet1) TabSheet1Show();
    });
}

// The period proposed: the whole previous month.
void Tform2::TabSheet1Show() {
    const auto [inicio, fim] = PeriodoPadrao(QDate::currentDate());
    datain->setDate(inicio);
    datafin->setDate(fim);
}

void Tform2::CalcularPastaPacote() {
    NomePasta = ::NomePasta(datain->date());
    NomeEmpresa = ::NomeEmpresa(qryEmitente.nome);
    pasta = CaminhoPasta(m_ambiente.pastaPrograma, datain->date(), qryEmitente.nome);
}

bool Tform2::pacoteEmAndamento() const {
    return m_pacote && m_pacote->executando();
}

// Every value the run reads, taken from the controls now, on the main thread.
PacoteEntrada Tform2::entradaPacote() const {
    const Configuracao& c = m_ambiente.configuracao;
    PacoteEntrada e;
    e.pastaPrograma = m_ambiente.pastaPrograma;
    e.configuracao = c;
    e.erpBanco = ini ? ini->lerTexto(kSecaoFB, kChaveBancoErp) : QString();
    e.erpUsuario = c.erpUsuario;
    e.erpSenha = c.erpSenha;
    e.nomeEmpresa = qryEmitente.nome;
    e.cgc = qryEmitente.cgc;
    e.datain = datain->date();
    e.datafin = datafin->date();
    e.fecharAoFinalizar = cbfechar->isChecked();
    e.edtCnpj = edtCnpj->text();
    e.edtdestino = edtdestino->text();

    e.arquivos = {arqsintegra->text(), edtsped->text(), edtefd->text(), chdelarq->isChecked()};
    e.xml = {xmlnfe->text(),           xmlnfce->text(),           chxmlnfe->isChecked(),
             chxmlnfce->isChecked(),   chxmldoccanc->isChecked(), chxmldocinut->isChecked(),
             chxmlcompras->isChecked()};

    DadosEmail& email = e.email;
    email.enviar = CheckBox1->isChecked();
    email.servidorsmtp = servidorsmtp->text();
    email.porta = porta->text();
    email.edtremetente = edtremetente->text();
    email.edtsenha = edtsenha->text();
    email.edtempresa = edtempresa->text();
    email.edtCnpj = edtCnpj->text();
    email.mcorpo = mcorpo->toPlainText();
    if (ini) {
        QFile logo(ini->lerTexto(kSecaoConfig, kChaveFoto));
        if (!logo.fileName().isEmpty() && logo.open(QIODevice::ReadOnly))
            email.logo = logo.readAll();
    }
    email.fecharAoFinalizar = cbfechar->isChecked();
    email.cnpjFixo = c.cnpjFixo;
    email.copiaDestinatario = c.copiaDestinatario;
    email.caCertificados = c.caCertificados;

    e.whatsapp = {chWhatsapp->isChecked(), edtinstancia->text(), c.gatewayUrl,
                  edtkeywpp->text(),       edtContawpp->text(),  mcorpowpp->toPlainText()};

    EntradaRelatorios rel;
    rel.pastaRels = QDir(m_ambiente.pastaPrograma).filePath(u"rels"_s);
    rel.edtempresa = edtempresa->text();
    rel.cbcstpis = cbcstpis->currentText();
    rel.cbcstpisignorar = cbcstpisignorar->currentText();
    rel.emitente = qryEmitente;
    for (const RelatorioJanela& r : kRelatorios)
        rel[r.relatorio] = {(this->*r.caixa)->isChecked(), (this->*r.par).estado()};
    e.relatorios = [rel](const QSqlDatabase& conexaoExecucao, const QDate& inicio, const QDate& fim,
                         const QString& pastaExecucao, const StatusPacote& status) {
        EntradaRelatorios entrada = rel;
        entrada.datain = inicio;
        entrada.datafin = fim;
        entrada.pasta = pastaExecucao;
        gerarPdf(conexaoExecucao, entrada, status);
    };
    return e;
}

void Tform2::SpeedButton3Click() {
    CalcularPastaPacote();
    m_pacote->SpeedButton3Click(entradaPacote());
}
