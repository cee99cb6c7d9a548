#include "TfrmTributos.h"

#include "BancoDados.h"
#include "ErroAplicacao.h"
#include "GravarTributo.h"
#include "Mensagens.h"
#include "ModeloTributos.h"
#include "SqlTributos.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

enum class Tipo {
    Texto,  // a text edit
    Codigo, // a combo box of codes whose text can also be typed
    Taxa,   // a rate box: shows the rate's description, the code edit before it holds the code
    SimNao, // a code box with the entries "N" and "S"
};

// One control: its caption above it (none: it stands on the line of the one before), where it
// goes in its parent, and the field it edits.
struct Controle {
    const char* componente;
    const char* rotulo;
    const char* campo;
    Tipo tipo;
    int x, y, largura;
};

constexpr int alturaRotulo = 16;
constexpr int alturaControle = 22;

// In tab order. The left part of the dialog.
const Controle esquerda[] = {
    {"cxDBTextEdit1", "Descrição", "descricao", Tipo::Texto, 10, 8, 420},
    {"cxDBTextEdit2", "Taxa ICMS/ISS (Contrib)", "taxaicms_iss_contrib", Tipo::Texto, 10, 52, 50},
    {"DBLookupComboBox1", nullptr, "taxaicms_iss_contrib", Tipo::Taxa, 66, 52, 364},
    {"cxDBTextEdit3", "Taxa ICMS/ISS CFe", "taxaicms_iss_fce_nfe", Tipo::Texto, 10, 96, 50},
    {"DBLookupComboBox2", nullptr, "taxaicms_iss_fce_nfe", Tipo::Taxa, 66, 96, 364},
    {"cstnfe", "CST NFe", "cstnfe", Tipo::Codigo, 10, 140, 99},
    {"csosnnfe", "CSOSN NFe", "csosnnfe", Tipo::Codigo, 117, 140, 99},
    {"cstcfe", "CST CFe", "cstcfe", Tipo::Codigo, 224, 140, 99},
    {"csosncfe", "CSOSN CFe", "csosncfe", Tipo::Codigo, 331, 140, 99},
    {"cxDBTextEdit8", "NCM", "ncm", Tipo::Texto, 10, 184, 99},
    {"cxDBTextEdit9", "CEST", "cest", Tipo::Texto, 117, 184, 99},
    {"cxDBTextEdit10", "Cofins", "perccofins", Tipo::Texto, 224, 184, 99},
    {"cstcofins", "CST Cofins", "cstcofins", Tipo::Codigo, 331, 184, 99},
    {"cxDBTextEdit11", "Pis", "percpis", Tipo::Texto, 10, 228, 99},
    {"cstpis", "CST Pis", "cstpis", Tipo::Codigo, 117, 228, 99},
    {"cxDBTextEdit16", "Cód. Barra", "codbarra", Tipo::Texto, 224, 228, 206},
    {"cfopecf", "CFOP ECF", "cfopecf", Tipo::Codigo, 10, 272, 99},
    {"cfopnfe", "CFOP NFe", "cfopnf", Tipo::Codigo, 117, 272, 99},
};

// The group "Reforma Tributária - NF-e", in tab order.
const Controle grupoNFe[] = {
    {"classTribNFe", "Class. tributária", "class_trib_nfe", Tipo::Codigo, 10, 20, 135},
    {"classTribRegularNFe", "Class. trib. regular", "class_trib_regular_nfe", Tipo::Codigo, 155, 20,
     135},
    {"edtDiferimentoCBSNFe", "Diferimento CBS", "diferimento_cbs_nfe", Tipo::Texto, 300, 20, 135},
    {"edtDiferimentoIBSUFNFe", "Diferimento IBS UF", "diferimento_ibs_uf_nfe", Tipo::Texto, 10, 64,
     135},
    {"edtDiferimentoIBSMunNFe", "Diferimento IBS Mun.", "diferimento_ibs_mun_nfe", Tipo::Texto, 155,
     64, 135},
    {"edtCodCredPresuCBSNFe", "Cód. créd. CBS", "cod_cred_presu_cbs_nfe", Tipo::Texto, 300, 64,
     135},
    {"edtAliqCredPresuCBSNFe", "Alíq. créd. CBS", "aliq_cred_presu_cbs_nfe", Tipo::Texto, 10, 108,
     135},
    {"edtCodCredPresuIBSNFe", "Cód. créd. IBS", "cod_cred_presu_ibs_nfe", Tipo::Texto, 155, 108,
     135},
    {"edtAliqCredPresuIBSNFe", "Alíq. créd. IBS", "aliq_cred_presu_ibs_nfe", Tipo::Texto, 300, 108,
     135},
    {"deduzCredPresuCBSNFe", "Deduz créd. CBS", "deduz_cred_presu_cbs_nfe", Tipo::SimNao, 10, 152,
     135},
    {"deduzCredPresuIBSNFe", "Deduz créd. IBS", "deduz_cred_presu_ibs_nfe", Tipo::SimNao, 155, 152,
     135},
    {"indBemMovelUsado", "Bem móvel usado", "ind_bem_movel_usado", Tipo::SimNao, 300, 152, 135},
};

// The group "Reforma Tributária - NFC-e", in tab order.
const Controle grupoNFCe[] = {
    {"classTribNFCe", "Class. tributária", "class_trib_nfce", Tipo::Codigo, 10, 20, 99},
    {"edtDiferimentoCBSNFCe", "Diferimento CBS", "diferimento_cbs_nfce", Tipo::Texto, 117, 20, 99},
    {"edtDiferimentoIBSUFNFCe", "Diferimento IBS UF", "diferimento_ibs_uf_nfce", Tipo::Texto, 224,
     20, 99},
    {"edtDiferimentoIBSMunNFCe", "Difer. IBS Mun.", "diferimento_ibs_mun_nfce", Tipo::Texto, 331,
     20, 99},
};

// The code boxes that get the codes of each list, by the list's column.
QStringList caixasDaLista(const QString& coluna) {
    static const QHash<QString, QStringList> caixas{
        {u"cst"_s, {u"cstnfe"_s, u"cstcfe"_s}},
        {u"csosn"_s, {u"csosnnfe"_s, u"csosncfe"_s}},
        {u"cst_cofins"_s, {u"cstcofins"_s}},
        {u"cst_pis"_s, {u"cstpis"_s}},
        {u"cfop"_s, {u"cfopnfe"_s, u"cfopecf"_s}},
        {u"cod_class_trib"_s, {u"classTribNFe"_s, u"classTribRegularNFe"_s, u"classTribNFCe"_s}},
    };
    return caixas.value(coluna);
}

int tamanhoDe(const QString& campo) {
    for (const CampoEditor& c : CamposEditor())
        if (c.nome == campo) return c.tamanho;
    return 0;
}

// Selects the entry of a code box whose text is `codigo`; without one the box shows the code
// as typed text and selects nothing.
void selecionarCodigo(QComboBox* caixa, const QString& codigo) {
    const int indice = caixa->findText(codigo, Qt::MatchExactly | Qt::MatchCaseSensitive);
    caixa->setCurrentIndex(indice);
    if (indice < 0) caixa->setEditText(codigo);
}

} // namespace

TfrmTributos::TfrmTributos(QWidget* pai, const QSqlDatabase& conexao, const QSqlDatabase& dadosWeb,
                           ModeloTributos& modelo, int linha, Mensagens& mensagens)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint),
      m_dadosWeb(dadosWeb), m_modelo(modelo), m_linha(linha), m_mensagens(mensagens) {
    if (linha < 0 || linha >= modelo.rowCount())
        throw ErroAplicacao(u"Nenhum produto selecionado para editar."_s);
    setWindowTitle(u"Tributos"_s);
    setFont(QFont(u"Tahoma"_s, 8));
    setFixedSize(900, 420);
    if (const QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
    montar();
    mostrarLinha();
    prencheCampos(conexao);
    ligarTaxa(findChild<QLineEdit*>(u"cxDBTextEdit2"_s),
              findChild<QComboBox*>(u"DBLookupComboBox1"_s));
    ligarTaxa(findChild<QLineEdit*>(u"cxDBTextEdit3"_s),
              findChild<QComboBox*>(u"DBLookupComboBox2"_s));
}

void TfrmTributos::montar() {
    const auto criar = [this](QWidget* pai, const Controle& c) {
        const QString campo = QLatin1StringView(c.campo);
        QWidget* controle = nullptr;
        if (c.tipo == Tipo::Texto) {
            auto* edicao = new QLineEdit(pai);
            edicao->setMaxLength(tamanhoDe(campo) > 0 ? tamanhoDe(campo) : 40);
            controle = edicao;
        } else {
            auto* caixa = new QComboBox(pai);
            if (c.tipo != Tipo::Taxa) {
                caixa->setEditable(true);
                caixa->setInsertPolicy(QComboBox::NoInsert);
                caixa->lineEdit()->setMaxLength(tamanhoDe(campo));
                caixa->lineEdit()->installEventFilter(this);
            }
            if (c.tipo == Tipo::SimNao) caixa->addItems({u"N"_s, u"S"_s});
            controle = caixa;
        }
        controle->setObjectName(QLatin1StringView(c.componente));
        controle->setGeometry(c.x, c.y + alturaRotulo, c.largura, alturaControle);
        controle->installEventFilter(this);
        if (c.rotulo) {
            auto* rotulo = new QLabel(QString::fromUtf8(c.rotulo), pai);
            rotulo->setGeometry(c.x, c.y, c.largura + 100, alturaRotulo);
            rotulo->setBuddy(controle);
        }
        if (c.tipo != Tipo::Taxa) m_controles.insert(campo, controle);
        m_ordemTab.append(controle);
    };

    for (const Controle& c : esquerda)
        criar(this, c);
    auto* nfe = new QGroupBox(u"Reforma Tributária - NF-e"_s, this);
    nfe->setObjectName(u"grpIBSCBSNFe"_s);
    nfe->setGeometry(445, 4, 445, 204);
    for (const Controle& c : grupoNFe)
        criar(nfe, c);
    auto* nfce = new QGroupBox(u"Reforma Tributária - NFC-e"_s, this);
    nfce->setObjectName(u"grpIBSCBSNFCe"_s);
    nfce->setGeometry(445, 214, 445, 70);
    for (const Controle& c : grupoNFCe)
        criar(nfce, c);
    for (int i = 1; i < m_ordemTab.size(); ++i)
        setTabOrder(m_ordemTab[i - 1], m_ordemTab[i]);

    auto* painel = new QFrame(this);
    painel->setFrameShape(QFrame::StyledPanel);
    painel->setGeometry(0, 372, 900, 48);
    auto* salvar = new QPushButton(u"Salvar"_s, painel);
    salvar->setObjectName(u"SpeedButton1"_s);
    salvar->setGeometry(780, 9, 110, 30);
    salvar->setFocusPolicy(Qt::NoFocus);
    salvar->setAutoDefault(false);
    connect(salvar, &QPushButton::clicked, this, &TfrmTributos::SpeedButton1Click);
}

void TfrmTributos::mostrarLinha() {
    const RefLinha linha(m_modelo.tributos().linhas(), m_linha);
    for (auto it = m_controles.cbegin(); it != m_controles.cend(); ++it) {
        const QString& texto = linha.texto(it.key());
        if (auto* edicao = qobject_cast<QLineEdit*>(it.value()))
            edicao->setText(texto);
        else
            selecionarCodigo(static_cast<QComboBox*>(it.value()), texto);
    }
}

void TfrmTributos::prencheCampos(const QSqlDatabase& conexao) {
    const RefLinha linha(m_modelo.tributos().linhas(), m_linha);
    try {
        QSqlQuery taxas = BancoDados::executar(conexao, SqlTributos::listaTaxas());
        auto* taxa1 = findChild<QComboBox*>(u"DBLookupComboBox1"_s);
        auto* taxa2 = findChild<QComboBox*>(u"DBLookupComboBox2"_s);
        while (taxas.next()) {
            const QString codigo = BancoDados::texto(taxas, 0);
            const QString descricao = BancoDados::texto(taxas, 1);
            taxa1->addItem(descricao, codigo);
            taxa2->addItem(descricao, codigo);
        }
        taxa1->setCurrentIndex(taxa1->findData(linha.texto(u"taxaicms_iss_contrib"_s)));
        taxa2->setCurrentIndex(taxa2->findData(linha.texto(u"taxaicms_iss_fce_nfe"_s)));

        for (const SqlTributos::ListaCodigos& lista : SqlTributos::listasCodigos()) {
            QStringList codigos;
            QSqlQuery q = BancoDados::executar(conexao, lista.sql);
            while (q.next())
                codigos << BancoDados::texto(q, lista.coluna);
            for (const QString& nome : caixasDaLista(lista.coluna)) {
                auto* caixa = findChild<QComboBox*>(nome);
                caixa->addItems(codigos);
                selecionarCodigo(caixa, linha.texto(m_controles.key(caixa)));
            }
        }
    } catch (const ErroAplicacao& e) {
        // The dialog still opens, with the lists read so far.
        m_mensagens.erro(e.mensagem());
    }
}

void TfrmTributos::ligarTaxa(QLineEdit* codigo, QComboBox* taxa) {
    // Choosing a rate puts its code into the edit at once; a typed code selects its rate.
    connect(taxa, &QComboBox::currentIndexChanged, codigo, [codigo, taxa](int indice) {
        if (indice < 0) return;
        const QString escolhido = taxa->itemData(indice).toString();
        if (codigo->text() != escolhido) codigo->setText(escolhido);
    });
    connect(codigo, &QLineEdit::textChanged, taxa,
            [taxa](const QString& texto) { taxa->setCurrentIndex(taxa->findData(texto)); });
}

QMap<QString, QString> TfrmTributos::valores() const {
    QMap<QString, QString> valores;
    for (auto it = m_controles.cbegin(); it != m_controles.cend(); ++it) {
        if (const auto* edicao = qobject_cast<const QLineEdit*>(it.value()))
            valores.insert(it.key(), edicao->text());
        else
            valores.insert(it.key(), static_cast<const QComboBox*>(it.value())->currentText());
    }
    return valores;
}

void TfrmTributos::SpeedButton1Click() {
    try {
        const ConjuntoLinhas gravada =
            GravarTributo(m_dadosWeb, RefLinha(m_modelo.tributos().linhas(), m_linha), valores());
        m_modelo.substituirLinha(m_linha, RefLinha(gravada, 0));
    } catch (const ErroAplicacao& e) {
        m_mensagens.erro(e.mensagem());
        return;
    }
    accept();
}

bool TfrmTributos::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(evento)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            focusNextChild();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
