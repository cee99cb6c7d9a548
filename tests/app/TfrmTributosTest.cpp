// The tax-row editor dialog on a real embedded ERP database (its code lists) and a real
// MariaDB cloud table (the row), driven through its widgets on the offscreen platform.
#include "TfrmTributos.h"

#include "EdicaoTributosTeste.h"
#include "InserirTributos.h"
#include "MensagensGravadas.h"
#include "Sincronizar.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Every control in tab order.
const QStringList ordemTab{
    u"cxDBTextEdit1"_s,
    u"cxDBTextEdit2"_s,
    u"DBLookupComboBox1"_s,
    u"cxDBTextEdit3"_s,
    u"DBLookupComboBox2"_s,
    u"cstnfe"_s,
    u"csosnnfe"_s,
    u"cstcfe"_s,
    u"csosncfe"_s,
    u"cxDBTextEdit8"_s,
    u"cxDBTextEdit9"_s,
    u"cxDBTextEdit10"_s,
    u"cstcofins"_s,
    u"cxDBTextEdit11"_s,
    u"cstpis"_s,
    u"cxDBTextEdit16"_s,
    u"cfopecf"_s,
    u"cfopnfe"_s,
    u"classTribNFe"_s,
    u"classTribRegularNFe"_s,
    u"edtDiferimentoCBSNFe"_s,
    u"edtDiferimentoIBSUFNFe"_s,
    u"edtDiferimentoIBSMunNFe"_s,
    u"edtCodCredPresuCBSNFe"_s,
    u"edtAliqCredPresuCBSNFe"_s,
    u"edtCodCredPresuIBSNFe"_s,
    u"edtAliqCredPresuIBSNFe"_s,
    u"deduzCredPresuCBSNFe"_s,
    u"deduzCredPresuIBSNFe"_s,
    u"indBemMovelUsado"_s,
    u"classTribNFCe"_s,
    u"edtDiferimentoCBSNFCe"_s,
    u"edtDiferimentoIBSUFNFCe"_s,
    u"edtDiferimentoIBSMunNFCe"_s,
};

class TfrmTributosTest : public ApoioTributos::EdicaoTributosTest {
protected:
    void SetUp() override {
        EdicaoTributosTest::SetUp();
        if (IsSkipped()) return;
        acrescentarNuvem(u"7890000000011"_s, u"ARROZ"_s,
                         {{u"taxaicms_iss_contrib"_s, u"T12"_s},
                          {u"taxaicms_iss_fce_nfe"_s, u"F00"_s},
                          {u"cstnfe"_s, u"060"_s},
                          {u"csosnnfe"_s, u"500"_s},
                          {u"cstcofins"_s, u"04"_s},
                          {u"cstpis"_s, u"06"_s},
                          {u"cfopecf"_s, u"5405"_s},
                          {u"cfopnf"_s, u"6102"_s},
                          {u"class_trib_nfe"_s, u"000001"_s},
                          {u"class_trib_regular_nfe"_s, u"200003"_s},
                          {u"class_trib_nfce"_s, u"620001"_s},
                          {u"diferimento_cbs_nfe"_s, 7.6},
                          {u"deduz_cred_presu_cbs_nfe"_s, u"S"_s}});
        acrescentarNuvem(u"7890000000022"_s, u"FEIJAO"_s,
                         {{u"class_trib_nfe"_s, u"999999"_s}, // no longer active
                          {u"cfopnf"_s, u"9999"_s},
                          {u"taxaicms_iss_contrib"_s, u"X99"_s}});
        baixar();
        m_arroz = linhaDe(u"7890000000011"_s);
        m_feijao = linhaDe(u"7890000000022"_s);
        m_id = linhaModelo(m_arroz).texto(u"id"_s);
    }

    void abrir(int linha) {
        m_dialogo = std::make_unique<TfrmTributos>(nullptr, bancoErp(), bancoNuvem(), m_modelo,
                                                   linha, m_mensagens);
        m_dialogo->show();
        m_dialogo->activateWindow();
        QApplication::processEvents();
    }

    template <typename W = QWidget> W* controle(const QString& nome) const {
        W* w = m_dialogo->findChild<W*>(nome);
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    QComboBox* caixa(const QString& nome) const { return controle<QComboBox>(nome); }
    QLineEdit* edicao(const QString& nome) const { return controle<QLineEdit>(nome); }

    void salvar() { controle<QPushButton>(u"SpeedButton1"_s)->click(); }

    // Sends a key to the control that has the focus, as the keyboard would.
    void tecla(Qt::Key tecla) {
        QWidget* alvo = QApplication::focusWidget();
        ASSERT_NE(alvo, nullptr);
        QKeyEvent pressiona(QEvent::KeyPress, tecla, Qt::NoModifier);
        QApplication::sendEvent(alvo, &pressiona);
        QKeyEvent solta(QEvent::KeyRelease, tecla, Qt::NoModifier);
        QApplication::sendEvent(alvo, &solta);
    }

    // The named control that holds the focus (a code box for its inner edit).
    static QString foco() {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (ordemTab.contains(w->objectName())) return w->objectName();
        return u"<nenhum>"_s;
    }

    QString celula(int linha, const QString& campo) const {
        return m_modelo.data(m_modelo.index(linha, m_modelo.coluna(campo))).toString();
    }

    QStringList codigosErp(const QString& sql) const {
        QStringList codigos;
        QSqlQuery q = BancoDados::executar(bancoErp(), sql);
        while (q.next())
            codigos << BancoDados::texto(q, 0);
        return codigos;
    }

    static QStringList itens(const QComboBox* c) {
        QStringList textos;
        for (int i = 0; i < c->count(); ++i)
            textos << c->itemText(i);
        return textos;
    }

    MensagensGravadas m_mensagens;
    std::unique_ptr<TfrmTributos> m_dialogo;
    int m_arroz = -1, m_feijao = -1;
    QString m_id;
};

TEST_F(TfrmTributosTest, TitulosDaJanelaEEnterPercorreAOrdemDeTabulacao) {
    abrir(m_arroz);
    EXPECT_EQ(m_dialogo->windowTitle(), u"Tributos"_s);
    EXPECT_EQ(m_dialogo->size(), QSize(900, 420));
    EXPECT_EQ(m_dialogo->minimumSize(), m_dialogo->maximumSize());
    const Qt::WindowFlags flags = m_dialogo->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(m_dialogo->font().family(), u"Tahoma"_s);
    EXPECT_EQ(m_dialogo->font().pointSize(), 8);
    EXPECT_EQ(controle<QGroupBox>(u"grpIBSCBSNFe"_s)->title(), u"Reforma Tributária - NF-e"_s);
    EXPECT_EQ(controle<QGroupBox>(u"grpIBSCBSNFCe"_s)->title(), u"Reforma Tributária - NFC-e"_s);
    EXPECT_EQ(controle<QPushButton>(u"SpeedButton1"_s)->text(), u"Salvar"_s);
    EXPECT_EQ(controle<QPushButton>(u"SpeedButton1"_s)->focusPolicy(), Qt::NoFocus);

    // Each caption names the control below it.
    QStringList rotulos;
    for (const QString& nome : ordemTab) {
        for (const QLabel* l : m_dialogo->findChildren<QLabel*>())
            if (l->buddy() && l->buddy()->objectName() == nome) rotulos << l->text();
    }
    EXPECT_EQ(rotulos, (QStringList{u"Descrição"_s,
                                    u"Taxa ICMS/ISS (Contrib)"_s,
                                    u"Taxa ICMS/ISS CFe"_s,
                                    u"CST NFe"_s,
                                    u"CSOSN NFe"_s,
                                    u"CST CFe"_s,
                                    u"CSOSN CFe"_s,
                                    u"NCM"_s,
                                    u"CEST"_s,
                                    u"Cofins"_s,
                                    u"CST Cofins"_s,
                                    u"Pis"_s,
                                    u"CST Pis"_s,
                                    u"Cód. Barra"_s,
                                    u"CFOP ECF"_s,
                                    u"CFOP NFe"_s,
                                    u"Class. tributária"_s,
                                    u"Class. trib. regular"_s,
                                    u"Diferimento CBS"_s,
                                    u"Diferimento IBS UF"_s,
                                    u"Diferimento IBS Mun."_s,
                                    u"Cód. créd. CBS"_s,
                                    u"Alíq. créd. CBS"_s,
                                    u"Cód. créd. IBS"_s,
                                    u"Alíq. créd. IBS"_s,
                                    u"Deduz créd. CBS"_s,
                                    u"Deduz créd. IBS"_s,
                                    u"Bem móvel usado"_s,
                                    u"Class. tributária"_s,
                                    u"Diferimento CBS"_s,
                                    u"Diferimento IBS UF"_s,
                                    u"Difer. IBS Mun."_s}));

    controle(u"cxDBTextEdit1"_s)->setFocus();
    ASSERT_EQ(foco(), u"cxDBTextEdit1"_s);
    QStringList visitados{foco()};
    for (int i = 0; i < ordemTab.size(); ++i) {
        tecla(Qt::Key_Return);
        visitados << foco();
    }
    EXPECT_EQ(visitados, ordemTab + QStringList{ordemTab.first()}); // and round again
    tecla(Qt::Key_Enter);                                           // the keypad's Enter too
    EXPECT_EQ(foco(), ordemTab[1]);
    EXPECT_TRUE(m_dialogo->isVisible());
    EXPECT_TRUE(m_mensagens.m_lista.isEmpty()) << m_mensagens.m_lista;
}

TEST_F(TfrmTributosTest, ListasPreenchidasPeloErpComOsValoresDaLinhaSelecionados) {
    abrir(m_arroz);
    struct Caso {
        QString caixa, sql, valor;
    };
    const QString cst = u"select cst from tb_cst_sis order by cst"_s;
    const QString csosn = u"select csosn from tb_csosn_sis order by csosn"_s;
    const QString cfop = u"select cfop from tb_cfop_sis order by cfop"_s;
    const QString classe =
        u"select cod_class_trib from tb_class_trib where status = 'A' order by 1"_s;
    const Caso casos[] = {
        {u"cstnfe"_s, cst, u"060"_s},
        {u"cstcfe"_s, cst, u"000"_s},
        {u"csosnnfe"_s, csosn, u"500"_s},
        {u"csosncfe"_s, csosn, u"102"_s},
        {u"cstcofins"_s, u"select cst_cofins from tb_cst_cofins_sis order by 1"_s, u"04"_s},
        {u"cstpis"_s, u"select cst_pis from tb_cst_pis_sis order by 1"_s, u"06"_s},
        {u"cfopecf"_s, cfop, u"5405"_s},
        {u"cfopnfe"_s, cfop, u"6102"_s},
        {u"classTribNFe"_s, classe, u"000001"_s},
        {u"classTribRegularNFe"_s, classe, u"200003"_s},
        {u"classTribNFCe"_s, classe, u"620001"_s},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.caixa);
        const QComboBox* c = caixa(caso.caixa);
        const QStringList esperados = codigosErp(caso.sql);
        ASSERT_FALSE(esperados.isEmpty());
        EXPECT_EQ(itens(c), esperados);
        EXPECT_EQ(c->currentIndex(), esperados.indexOf(caso.valor));
        EXPECT_EQ(c->currentText(), caso.valor);
    }
    EXPECT_FALSE(itens(caixa(u"classTribNFe"_s)).contains(u"999999"_s)); // inactive
    EXPECT_EQ(itens(caixa(u"deduzCredPresuCBSNFe"_s)), (QStringList{u"N"_s, u"S"_s}));
    EXPECT_EQ(caixa(u"deduzCredPresuCBSNFe"_s)->currentText(), u"S"_s);
    EXPECT_EQ(caixa(u"indBemMovelUsado"_s)->currentIndex(), -1); // NULL
    EXPECT_EQ(caixa(u"indBemMovelUsado"_s)->currentText(), u""_s);

    // The rate boxes list every rate by its description; the edit before shows the code.
    EXPECT_EQ(caixa(u"DBLookupComboBox1"_s)->count(),
              codigosErp(u"select id_cti from tb_taxa_uf"_s).size());
    EXPECT_EQ(caixa(u"DBLookupComboBox1"_s)->currentText(), u"Tributado ICMS 12%"_s);
    EXPECT_EQ(edicao(u"cxDBTextEdit2"_s)->text(), u"T12"_s);
    EXPECT_EQ(caixa(u"DBLookupComboBox2"_s)->currentText(), u"Substituição tributária"_s);
    EXPECT_EQ(edicao(u"cxDBTextEdit3"_s)->text(), u"F00"_s);

    EXPECT_EQ(edicao(u"cxDBTextEdit1"_s)->text(), u"ARROZ"_s);
    EXPECT_EQ(edicao(u"cxDBTextEdit16"_s)->text(), u"7890000000011"_s);
    EXPECT_EQ(edicao(u"cxDBTextEdit10"_s)->text(), u"7,6"_s);
    EXPECT_EQ(edicao(u"cxDBTextEdit11"_s)->text(), u"1,65"_s);
    EXPECT_EQ(edicao(u"edtDiferimentoCBSNFe"_s)->text(), u"7,6"_s);
    EXPECT_EQ(edicao(u"edtDiferimentoCBSNFCe"_s)->text(), u""_s);
    EXPECT_TRUE(m_mensagens.m_lista.isEmpty()) << m_mensagens.m_lista;
}

TEST_F(TfrmTributosTest, CodigosForaDasListasAparecemComoTextoSemNadaSelecionado) {
    abrir(m_feijao);
    for (const auto& [nome, valor] :
         {std::pair{u"classTribNFe"_s, u"999999"_s}, std::pair{u"cfopnfe"_s, u"9999"_s}}) {
        SCOPED_TRACE(nome);
        EXPECT_GT(caixa(nome)->count(), 0);
        EXPECT_EQ(caixa(nome)->currentIndex(), -1);
        EXPECT_EQ(caixa(nome)->currentText(), valor);
    }
    EXPECT_EQ(caixa(u"DBLookupComboBox1"_s)->currentIndex(), -1);
    EXPECT_EQ(edicao(u"cxDBTextEdit2"_s)->text(), u"X99"_s);

    // Saved untouched, the codes stay as they were.
    salvar();
    EXPECT_EQ(valorNuvem(linhaModelo(m_feijao).texto(u"id"_s), u"class_trib_nfe"_s), u"999999"_s);
    EXPECT_EQ(valorNuvem(linhaModelo(m_feijao).texto(u"id"_s), u"taxaicms_iss_contrib"_s),
              u"X99"_s);
}

TEST_F(TfrmTributosTest, AliquotaEscolhidaMostraSeuCodigoNaHoraEUmCodigoDigitadoSuaAliquota) {
    abrir(m_arroz);
    caixa(u"DBLookupComboBox1"_s)->setCurrentText(u"Isento"_s);
    EXPECT_EQ(edicao(u"cxDBTextEdit2"_s)->text(), u"I00"_s);
    edicao(u"cxDBTextEdit3"_s)->setText(u"T07"_s);
    EXPECT_EQ(caixa(u"DBLookupComboBox2"_s)->currentText(), u"Tributado ICMS 7%"_s);
    edicao(u"cxDBTextEdit3"_s)->setText(u"Z"_s);
    EXPECT_EQ(caixa(u"DBLookupComboBox2"_s)->currentIndex(), -1);
    edicao(u"cxDBTextEdit3"_s)->setText(u"S05"_s);

    salvar();
    EXPECT_FALSE(m_dialogo->isVisible());
    EXPECT_EQ(valorNuvem(m_id, u"taxaicms_iss_contrib"_s), u"I00"_s);
    EXPECT_EQ(valorNuvem(m_id, u"taxaicms_iss_fce_nfe"_s), u"S05"_s);
    EXPECT_EQ(celula(m_arroz, u"taxaicms_iss_contrib"_s), u"I00"_s);
}

TEST_F(TfrmTributosTest, GravarSemAlteracaoGravaAMarca) {
    const QString antes = linhaNuvem(m_id);
    abrir(m_arroz);
    salvar();
    EXPECT_EQ(m_dialogo->result(), QDialog::Accepted);
    EXPECT_FALSE(m_dialogo->isVisible());
    EXPECT_EQ(linhaNuvem(m_id),
              QString(antes).replace(u"ibs_cbs_sincronizado=0"_s, u"ibs_cbs_sincronizado=1"_s));
    EXPECT_EQ(celula(m_arroz, u"ibs_cbs_sincronizado"_s), u"1"_s);
    EXPECT_TRUE(m_mensagens.m_lista.isEmpty()) << m_mensagens.m_lista;
}

TEST_F(TfrmTributosTest, AlteracoesSaoGravadasEMostradasNoModelo) {
    abrir(m_arroz);
    QLineEdit* descricao = edicao(u"cxDBTextEdit1"_s);
    descricao->setFocus();
    descricao->selectAll();
    for (const QChar letra : u"MILHO"_s) {
        QKeyEvent k(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letra));
        QApplication::sendEvent(descricao, &k);
    }
    caixa(u"cstnfe"_s)->setCurrentText(u"010"_s);
    caixa(u"classTribNFCe"_s)->setCurrentText(u"510001"_s);
    caixa(u"indBemMovelUsado"_s)->setCurrentText(u"N"_s);
    edicao(u"edtDiferimentoCBSNFe"_s)->clear();
    edicao(u"edtDiferimentoIBSMunNFCe"_s)->setText(u"12,5"_s);
    edicao(u"cxDBTextEdit9"_s)->setText(u"0100100"_s);
    salvar();

    EXPECT_EQ(m_dialogo->result(), QDialog::Accepted);
    EXPECT_TRUE(m_mensagens.m_lista.isEmpty()) << m_mensagens.m_lista;
    const QStringList campos{u"descricao"_s,
                             u"cstnfe"_s,
                             u"class_trib_nfce"_s,
                             u"ind_bem_movel_usado"_s,
                             u"diferimento_cbs_nfe"_s,
                             u"diferimento_ibs_mun_nfce"_s,
                             u"cest"_s,
                             u"ibs_cbs_sincronizado"_s};
    const QStringList naTabela{u"MILHO"_s, u"010"_s,  u"510001"_s,  u"N"_s,
                               u"NULL"_s,  u"12.5"_s, u"0100100"_s, u"1"_s};
    const QStringList noModelo{u"MILHO"_s, u"010"_s,  u"510001"_s,  u"N"_s,
                               u""_s,      u"12,5"_s, u"0100100"_s, u"1"_s};
    for (int i = 0; i < campos.size(); ++i) {
        SCOPED_TRACE(campos[i]);
        EXPECT_EQ(valorNuvem(m_id, campos[i]), naTabela[i]);
        EXPECT_EQ(celula(m_arroz, campos[i]), noModelo[i]);
    }
    EXPECT_EQ(celula(m_feijao, u"descricao"_s), u"FEIJAO"_s);
}

TEST_F(TfrmTributosTest, EscOuFecharDescartaAEdicao) {
    const QString antes = linhaNuvem(m_id);
    for (const bool comEsc : {true, false}) {
        SCOPED_TRACE(comEsc ? "Esc" : "caixa de fechar");
        abrir(m_arroz);
        edicao(u"cxDBTextEdit1"_s)->setText(u"NAO GRAVAR"_s);
        caixa(u"cstpis"_s)->setCurrentText(u"99"_s);
        if (comEsc) {
            caixa(u"cstpis"_s)->setFocus();
            tecla(Qt::Key_Escape);
        } else {
            m_dialogo->close();
        }
        EXPECT_FALSE(m_dialogo->isVisible());
        EXPECT_EQ(m_dialogo->result(), QDialog::Rejected);
        EXPECT_EQ(linhaNuvem(m_id), antes);
        EXPECT_EQ(celula(m_arroz, u"descricao"_s), u"ARROZ"_s);
        EXPECT_EQ(celula(m_arroz, u"cstpis"_s), u"06"_s);
    }
    EXPECT_TRUE(m_mensagens.m_lista.isEmpty()) << m_mensagens.m_lista;
}

TEST_F(TfrmTributosTest, GravacaoQueFalhaMantemODialogoAbertoComAEdicaoPendente) {
    struct Caso {
        const char* nome;
        std::function<void()> estragar; // makes the save fail
        QString mensagem;               // how the message begins
        std::function<void()> consertar;
    };
    const Caso casos[] = {
        {"código de barras vazio", [&] { edicao(u"cxDBTextEdit16"_s)->clear(); },
         u"O campo \"Cód. Barra\" é obrigatório"_s,
         [&] { edicao(u"cxDBTextEdit16"_s)->setText(u"7890000000011"_s); }},
        {"código de barras de outro produto",
         [&] { edicao(u"cxDBTextEdit16"_s)->setText(u"7890000000022"_s); },
         u"Já existe outro produto com o código de barras \"7890000000022\""_s,
         [&] { edicao(u"cxDBTextEdit16"_s)->setText(u"7890000000011"_s); }},
        {"Cofins com ponto", [&] { edicao(u"cxDBTextEdit10"_s)->setText(u"7.6"_s); },
         u"O valor \"7.6\" de Cofins não é um número válido"_s,
         [&] { edicao(u"cxDBTextEdit10"_s)->setText(u"7,6"_s); }},
        {"texto num campo decimal", [&] { edicao(u"edtAliqCredPresuIBSNFe"_s)->setText(u"dez"_s); },
         u"O valor \"dez\" de Alíq. créd. IBS não é um número válido"_s,
         [&] { edicao(u"edtAliqCredPresuIBSNFe"_s)->setText(u"10"_s); }},
        {"erro da nuvem", [&] { executarNuvem(u"rename table tributos to tributos_fora"_s); },
         u"Não foi possível gravar o produto na nuvem: "_s,
         [&] { executarNuvem(u"rename table tributos_fora to tributos"_s); }},
    };
    const QString antes = linhaNuvem(m_id);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_mensagens.m_lista.clear();
        abrir(m_arroz);
        edicao(u"cxDBTextEdit1"_s)->setText(u"ARROZ INTEGRAL"_s);
        caso.estragar();
        salvar();
        ASSERT_EQ(m_mensagens.m_lista.size(), 1);
        EXPECT_TRUE(m_mensagens.m_lista[0].startsWith(u"erro||"_s + caso.mensagem))
            << m_mensagens.m_lista[0];
        EXPECT_TRUE(m_dialogo->isVisible());
        EXPECT_EQ(m_dialogo->result(), QDialog::Rejected); // not closed
        caso.consertar();
        EXPECT_EQ(linhaNuvem(m_id), antes);
        EXPECT_EQ(celula(m_arroz, u"descricao"_s), u"ARROZ"_s);

        // Nothing typed was lost: once the fault is mended, the same edit is saved.
        EXPECT_EQ(edicao(u"cxDBTextEdit1"_s)->text(), u"ARROZ INTEGRAL"_s);
        m_dialogo->close();
    }
    abrir(m_arroz);
    edicao(u"cxDBTextEdit1"_s)->setText(u"ARROZ INTEGRAL"_s);
    edicao(u"cxDBTextEdit16"_s)->clear();
    salvar();
    edicao(u"cxDBTextEdit16"_s)->setText(u"7890000000033"_s);
    salvar();
    EXPECT_FALSE(m_dialogo->isVisible());
    EXPECT_EQ(valorNuvem(m_id, u"descricao"_s), u"ARROZ INTEGRAL"_s);
    EXPECT_EQ(celula(m_arroz, u"codbarra"_s), u"7890000000033"_s);
}

// A two-character rate code in the ERP's fixed-width CHAR(3) columns travels as "T1", without
// the blank that pads it, through upload, download, editor and apply: the apply finds nothing
// to write, twice. A row that an upload left padded compares equal as well.
TEST_F(TfrmTributosTest, CodigoDeColunaDeLarguraFixaViajaSemOBrancoQueACompleta) {
    executarErp(u"insert into tb_taxa_uf (id_cti, descricao, aliquota) values ('T1', "
                u"'Taxa de duas letras', 1)"_s);
    acrescentarProduto(1, u"MILHO"_s, u"7890000000099"_s,
                       {{u"id_cti"_s, u"T1"_s}, {u"id_cti_cfe"_s, u"T1"_s}});
    ApoioTributos::SaidaGravada saida;
    bool verificado = true;
    InserirTributos(dados(), verificado, saida);
    const QString taxas = u"select taxaicms_iss_contrib, taxaicms_iss_fce_nfe from tributos "
                          u"where codbarra = '7890000000099'"_s;
    EXPECT_EQ(linha(bancoNuvem(), taxas), u"taxaicms_iss_contrib=T1|taxaicms_iss_fce_nfe=T1"_s);

    baixar();
    const int milho = linhaDe(u"7890000000099"_s);
    ASSERT_GE(milho, 0);
    EXPECT_EQ(celula(milho, u"taxaicms_iss_contrib"_s), u"T1"_s);
    abrir(milho);
    EXPECT_EQ(edicao(u"cxDBTextEdit2"_s)->text(), u"T1"_s);
    EXPECT_EQ(caixa(u"DBLookupComboBox1"_s)->currentText(), u"Taxa de duas letras"_s);
    EXPECT_EQ(caixa(u"DBLookupComboBox2"_s)->currentText(), u"Taxa de duas letras"_s);
    salvar();
    EXPECT_FALSE(m_dialogo->isVisible());
    EXPECT_EQ(linha(bancoNuvem(), taxas), u"taxaicms_iss_contrib=T1|taxaicms_iss_fce_nfe=T1"_s);

    const auto aplicar = [&] {
        ApoioTributos::SaidaGravada aplicacao;
        Sincronizar(0, dados(), verificado, aplicacao);
        return aplicacao.memo(Memo::mTributos).filter(u"MILHO"_s);
    };
    const QStringList dispensado{u"Localizando produto: 11 - MILHO 7890000000099"_s,
                                 u"** Sincronização dispensada: MILHO"_s};
    EXPECT_EQ(aplicar(), dispensado);
    EXPECT_EQ(aplicar(), dispensado);
    executarNuvem(
        u"update tributos set taxaicms_iss_contrib = 'T1 ', taxaicms_iss_fce_nfe = 'T1  ' "
        u"where codbarra = '7890000000099'"_s);
    EXPECT_EQ(aplicar(), dispensado);
    EXPECT_TRUE(m_mensagens.m_lista.isEmpty()) << m_mensagens.m_lista;
}

TEST_F(TfrmTributosTest, ConsultaDeListaQueFalhaEhMostradaEODialogoAbreComAsListasAteAli) {
    BancoDados::executar(bancoErp(), u"drop table tb_cst_pis_sis"_s);
    abrir(m_arroz);
    ASSERT_EQ(m_mensagens.m_lista.size(), 1) << m_mensagens.m_lista;
    EXPECT_TRUE(m_mensagens.m_lista[0].startsWith(u"erro||"_s));
    EXPECT_TRUE(m_mensagens.m_lista[0].contains(u"TB_CST_PIS_SIS"_s, Qt::CaseInsensitive))
        << m_mensagens.m_lista[0];
    EXPECT_TRUE(m_dialogo->isVisible());

    // Filled before the failing statement: rates, CST, CSOSN, CST Cofins.
    for (const QString& nome : {u"DBLookupComboBox1"_s, u"cstnfe"_s, u"csosncfe"_s, u"cstcofins"_s})
        EXPECT_GT(caixa(nome)->count(), 0) << nome;
    // From it on nothing, but the row's values stand as text.
    for (const auto& [nome, valor] :
         {std::pair{u"cstpis"_s, u"06"_s}, std::pair{u"cfopnfe"_s, u"6102"_s},
          std::pair{u"classTribNFe"_s, u"000001"_s}}) {
        SCOPED_TRACE(nome);
        EXPECT_EQ(caixa(nome)->count(), 0);
        EXPECT_EQ(caixa(nome)->currentText(), valor);
    }

    // The row is still editable and saved as it stands.
    edicao(u"cxDBTextEdit1"_s)->setText(u"ARROZ 5KG"_s);
    salvar();
    EXPECT_FALSE(m_dialogo->isVisible());
    EXPECT_EQ(valorNuvem(m_id, u"descricao"_s), u"ARROZ 5KG"_s);
    EXPECT_EQ(valorNuvem(m_id, u"cstpis"_s), u"06"_s);
}

} // namespace
