#include "ControlesJanela.h"
#include "InicioComSessao.h"
#include "MensagensGravadas.h"
#include "SintegraUI.h"
#include "Tform2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kCnpjFixo = u"11222333000181"_s;

// A window over a program folder of its own, with its autostart folder in a temporary place.
class ConfiguracoesTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("XDG_CONFIG_HOME", m_xdg.path().toUtf8()); }
    void TearDown() override {
        m_janela.reset();
        qunsetenv("XDG_CONFIG_HOME");
    }

    void gravarIni(const QByteArray& conteudo) {
        QFile f(caminhoIni());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    QString caminhoIni() const { return QDir(m_pasta.path()).filePath(u"quarvel.ini"_s); }
    QString lerChave(const QString& chave) const {
        return ArquivoIni(caminhoIni()).lerTexto(u"config"_s, chave, u"<ausente>"_s);
    }

    // Creates and shows the window; the message about the missing database is dropped.
    Tform2& abrir() {
        Configuracao c;
        c.cnpjFixo = kCnpjFixo;
        m_janela = std::make_unique<Tform2>(AmbienteJanela{
            m_pasta.path(), c, &m_mensagens, u"/opt/quarvel app/quarvel"_s, m_bandeja});
        m_mensagens.m_lista.clear();
        m_janela->show();
        return *m_janela;
    }

    // The desktop's notification area: present, or (empty) the toolkit's answer, which the
    // offscreen platform gives as none, as GNOME without an extension does.
    static bool comBandeja() { return true; }

    QTemporaryDir m_pasta;
    QTemporaryDir m_xdg;
    MensagensGravadas m_mensagens;
    std::function<bool()> m_bandeja;
    std::unique_ptr<Tform2> m_janela;
};

TEST_F(ConfiguracoesTest, PrimeiraExecucaoSemConfiguracoes) {
    Tform2& f = abrir();
    for (QLineEdit* e : {campo(f, u"edtdestino"_s), campo(f, u"edtremetente"_s),
                         campo(f, u"edtsenha"_s), campo(f, u"servidorsmtp"_s), campo(f, u"porta"_s),
                         campo(f, u"edtempresa"_s), campo(f, u"edtCnpj"_s), campo(f, u"edtsite"_s),
                         campo(f, u"edtinstagram"_s), campo(f, u"xmlnfe"_s), campo(f, u"xmlnfce"_s),
                         campo(f, u"arqsintegra"_s), campo(f, u"edtsped"_s), campo(f, u"edtefd"_s),
                         campo(f, u"edtcertificado"_s), campo(f, u"edtsenhacert"_s)}) {
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
        EXPECT_TRUE(e->isEnabled()) << e->objectName().toStdString();
    }
    EXPECT_TRUE(
        memo(f, u"mcorpo"_s)->toPlainText().startsWith(u"Prezado(a), \"Favor não responder"_s));
    EXPECT_TRUE(memo(f, u"mcorpo"_s)->toPlainText().endsWith(u"à disposição.Atenciosamente."_s));
    EXPECT_FALSE(memo(f, u"mcorpo"_s)->isEnabled());
    EXPECT_EQ(campo(f, u"edtcontato"_s)->displayText(), u"(  )     -    "_s);
    EXPECT_FALSE(campo(f, u"edtcontato"_s)->isEnabled());
    for (QWidget* w :
         std::initializer_list<QWidget*>{campo(f, u"edtinstancia"_s), campo(f, u"edtkeywpp"_s),
                                         campo(f, u"edtContawpp"_s), memo(f, u"mcorpowpp"_s)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(campo(f, u"edttempo"_s)->text(), u"0"_s);
    for (QCheckBox* c : f.findChildren<QCheckBox*>()) {
        // Only the PDF boxes and "Enviar no E-mail", which is no setting, start ticked.
        const bool marcada = c->objectName().endsWith(u"_pdf"_s) || c == caixa(f, u"CheckBox1"_s);
        EXPECT_EQ(c->isChecked(), marcada) << c->objectName().toStdString();
    }
    EXPECT_FALSE(botao(f, u"SpeedButton7"_s)->isEnabled());
    EXPECT_EQ(f.windowTitle(), u"Quarvel - "_s);
    EXPECT_EQ(controle<QTabWidget>(f, u"PageControl1"_s)->currentWidget(),
              controle(f, u"TabSheet8"_s));
    EXPECT_TRUE(m_mensagens.m_lista.isEmpty()) << m_mensagens.m_lista.join(u'\n').toStdString();
}

TEST_F(ConfiguracoesTest, SalvarGravaAsFormasECarregarAsTrazDeVolta) {
    Tform2& f = abrir();
    escolherMenu(f, u"LiberarCampos1"_s);
    campo(f, u"edtempresa"_s)->setText(u"Mercado Bom Preço"_s);
    campo(f, u"edtCnpj"_s)->setText(u"12.345.678/0001-90"_s);
    campo(f, u"edtsenha"_s)->setText(QString(57, u's'));
    memo(f, u"mcorpo"_s)->setPlainText(u"linha 1\nlinha 2\r\nlinha 3"_s);
    campo(f, u"edtcontato"_s)->setText(u"(11)91234-5678"_s);
    controle<QComboBox>(f, u"cbcstpis"_s)->setCurrentIndex(2);
    botao(f, u"SpeedButton1"_s)->click();

    ASSERT_EQ(m_mensagens.m_lista, QStringList{u"informacao||Dados salvo com sucesso."_s});
    EXPECT_EQ(lerChave(u"cnpj"_s), u"12345678000190"_s);
    // The field keeps what was typed.
    EXPECT_EQ(campo(f, u"edtCnpj"_s)->text(), u"12.345.678/0001-90"_s);
    EXPECT_EQ(lerChave(u"corpoEmail"_s), u"linha 1#13#10linha 2#13#10linha 3#13#10"_s);
    EXPECT_EQ(lerChave(u"senha"_s).size(), 76); // one line of Base64
    EXPECT_EQ(lerChave(u"contato"_s), u"(11)91234-5678"_s);
    EXPECT_EQ(lerChave(u"cbcstpis"_s), u"04,06"_s);
    EXPECT_EQ(lerChave(u"cbcstpisignorar"_s), QString());
    EXPECT_EQ(lerChave(u"fmt_chvendancm_pdf"_s), u"1"_s);
    EXPECT_FALSE(campo(f, u"edtempresa"_s)->isEnabled());
    EXPECT_TRUE(memo(f, u"mcorpowpp"_s)->isEnabled()); // not locked by a save, only by a show

    f.hide();
    f.show();
    EXPECT_EQ(campo(f, u"edtsenha"_s)->text(), QString(57, u's'));
    EXPECT_EQ(memo(f, u"mcorpo"_s)->toPlainText(), u"linha 1\nlinha 2\nlinha 3\n"_s);
    EXPECT_EQ(campo(f, u"edtcontato"_s)->text(), u"(11)91234-5678"_s);
    EXPECT_EQ(controle<QComboBox>(f, u"cbcstpis"_s)->currentText(), u"04,06"_s);
    EXPECT_EQ(f.windowTitle(), u"Quarvel - Mercado Bom Preço"_s);
}

TEST_F(ConfiguracoesTest, RegraDeLimpezaDoCnpj) {
    const QString casos[][2] = {{u"R$ 12"_s, u"12"_s}, {u"r$12"_s, u"12"_s}};
    Tform2& f = abrir();
    for (const auto& c : casos) {
        campo(f, u"edtCnpj"_s)->setText(c[0]);
        botao(f, u"SpeedButton1"_s)->click();
        EXPECT_EQ(lerChave(u"cnpj"_s), c[1]);
    }
}

TEST_F(ConfiguracoesTest, CnpjVazioParaAGravacaoDepoisDasPrimeirasChaves) {
    Tform2& f = abrir();
    campo(f, u"edtCnpj"_s)->setText(u" ./-"_s);
    campo(f, u"edtcertificado"_s)->setText(u"/certs/loja.pfx"_s);
    botao(f, u"SpeedButton1"_s)->click();
    EXPECT_EQ(m_mensagens.m_lista,
              QStringList{u"aviso|Quarvel|Informe o CNPJ da revenda antes de salvar."_s});
    for (const char16_t* escrita :
         {u"instancia", u"keywpp", u"emailenvio", u"xmlnfe", u"xmlnfce", u"arqsintegra", u"arqsped",
          u"arqspedefd", u"contenviawpp", u"emailremetente", u"senha", u"smtp", u"porta", u"site",
          u"insta", u"contato", u"empresa"})
        EXPECT_NE(lerChave(QString::fromUtf16(escrita)), u"<ausente>"_s);
    for (const char16_t* nao : {u"cnpj", u"certificado", u"chwpp", u"corpoEmail", u"tempsinc"})
        EXPECT_EQ(lerChave(QString::fromUtf16(nao)), u"<ausente>"_s);
    EXPECT_TRUE(campo(f, u"edtcertificado"_s)->isEnabled());
}

TEST_F(ConfiguracoesTest, ArquivoDeConfiguracoesSemPermissaoMostraOErroESemSucesso) {
    ASSERT_TRUE(QDir(m_pasta.path()).mkdir(u"quarvel.ini"_s));
    Tform2& f = abrir();
    campo(f, u"edtCnpj"_s)->setText(u"1"_s);
    botao(f, u"SpeedButton1"_s)->click();
    ASSERT_EQ(m_mensagens.m_lista.size(), 1);
    EXPECT_EQ(m_mensagens.m_lista[0],
              u"erro||Não foi possível gravar o arquivo de configurações "_s + caminhoIni() +
                  u": "_s + qt_error_string(EISDIR));
}

// A crash during an earlier save left a full copy of the settings (secrets included) beside
// the program; the next start removes it.
TEST_F(ConfiguracoesTest, SobrasDeUmaGravacaoInterrompidaSaemNoInicio) {
    gravarIni("[config]\nempresa=Loja\n");
    const QString sobra = caminhoIni() + u".gravando.Ab12Cd"_s;
    QFile f(sobra);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[config]\nsenha=segredo\n");
    f.close();
    abrir();
    EXPECT_FALSE(QFile::exists(sobra));
    EXPECT_EQ(lerChave(u"empresa"_s), u"Loja"_s);
}

TEST_F(ConfiguracoesTest, BloqueiosEARegraDoBotaoDeEnvio) {
    gravarIni("[config]\nempresa=Loja\ncorpowpp=oi\ncnpj=11.222.333/0001-81\n"
              "instancia=inst\ncbcstpisignorar=99\n");
    Tform2& f = abrir();
    EXPECT_FALSE(campo(f, u"edtempresa"_s)->isEnabled());
    EXPECT_FALSE(memo(f, u"mcorpowpp"_s)->isEnabled());
    EXPECT_FALSE(campo(f, u"edtinstancia"_s)->isEnabled());
    EXPECT_TRUE(campo(f, u"edtCnpj"_s)->isEnabled()); // never locked
    EXPECT_EQ(controle<QComboBox>(f, u"cbcstpisignorar"_s)->currentIndex(), -1);
    EXPECT_FALSE(
        botao(f, u"SpeedButton7"_s)->isEnabled()); // the fixed number with punctuation is not it

    escolherMenu(f, u"LiberarCampos1"_s);
    EXPECT_TRUE(campo(f, u"edtempresa"_s)->isEnabled());
    EXPECT_TRUE(memo(f, u"mcorpowpp"_s)->isEnabled());

    // A show leaves the button as it is when the field holds the fixed number.
    gravarIni("[config]\ncnpj=11222333000181\n");
    f.hide();
    f.show();
    EXPECT_FALSE(botao(f, u"SpeedButton7"_s)->isEnabled());
    EXPECT_TRUE(botao(abrir(), u"SpeedButton7"_s)->isEnabled());
}

TEST_F(ConfiguracoesTest, LiberarQuarvelComparaComOCnpjDigitado) {
    Tform2& f = abrir();
    m_mensagens.m_textoDigitado = QString(); // cancelled or empty, against an empty field
    escolherMenu(f, u"quarvel1"_s);
    EXPECT_EQ(m_mensagens.m_lista, QStringList{u"pedirTexto|Informe a Senha||"_s});
    EXPECT_TRUE(botao(f, u"SpeedButton7"_s)->isEnabled());

    f.hide();
    f.show();
    campo(f, u"edtCnpj"_s)->setText(u"12.345"_s);
    m_mensagens.m_textoDigitado = u"12345"_s;
    escolherMenu(f, u"quarvel1"_s);
    EXPECT_FALSE(botao(f, u"SpeedButton7"_s)->isEnabled());
    m_mensagens.m_textoDigitado = u"12.345"_s;
    escolherMenu(f, u"quarvel1"_s);
    EXPECT_TRUE(botao(f, u"SpeedButton7"_s)->isEnabled());
}

TEST_F(ConfiguracoesTest, AbaDeConfiguracoesRecarregaOsDestinatarios) {
    gravarIni("[config]\nemailenvio=contador@escritorio.com.br\n");
    Tform2& f = abrir();
    escolherMenu(f, u"LiberarCampos1"_s);
    campo(f, u"edtdestino"_s)->setText(u"outro@x.com"_s);
    controle<QTabWidget>(f, u"PageControl1"_s)->setCurrentWidget(controle(f, u"TabSheet2"_s));
    EXPECT_EQ(campo(f, u"edtdestino"_s)->text(), u"contador@escritorio.com.br"_s);
}

TEST_F(ConfiguracoesTest, IniciarComASessaoTambemMarcaSegundoPlano) {
    gravarIni("[config]\ninWindows=1\ncsegundoplano=0\n");
    Tform2& f = abrir();
    EXPECT_TRUE(caixa(f, u"inWindows"_s)->isChecked());
    EXPECT_TRUE(caixa(f, u"csegundoplano"_s)->isChecked());
    EXPECT_EQ(lerChave(u"inWindows"_s), u"1"_s);
    EXPECT_EQ(lerChave(u"csegundoplano"_s), u"1"_s);

    QFile entrada(InicioComSessao::caminhoEntrada());
    ASSERT_TRUE(entrada.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entrada.readAll().contains("\nExec=\"/opt/quarvel app/quarvel\" /tray\n"));
    entrada.close();

    caixa(f, u"inWindows"_s)->setChecked(false);
    EXPECT_FALSE(QFile::exists(InicioComSessao::caminhoEntrada()));
    EXPECT_TRUE(caixa(f, u"csegundoplano"_s)->isChecked());
    EXPECT_EQ(lerChave(u"inWindows"_s), u"0"_s);
}

// The window hosts no Sintegra panel, but one placed in its slot is saved and mirrored.
TEST_F(ConfiguracoesTest, UmPainelNoEncaixeEhGravadoEEspelhado) {
    Tform2& f = abrir();
    TSintegraUI painel(nullptr, controle(f, u"tabSintegra"_s), QSqlDatabase(), f.configuracoes(),
                       m_mensagens);
    f.colocarPainelSintegra(&painel);
    caixa(f, u"inWindows"_s)->setChecked(true);
    EXPECT_TRUE(painel.FchkIniciarWindows->isChecked());
    EXPECT_TRUE(painel.FchkBandeja->isChecked());
    campo(f, u"edtCnpj"_s)->setText(u"1"_s);
    botao(f, u"SpeedButton1"_s)->click();
    EXPECT_EQ(ArquivoIni(caminhoIni()).lerTexto(u"sintegra"_s, u"Finalidade"_s), u"1"_s);
    f.colocarPainelSintegra(nullptr);
}

TEST(InicioComSessao, AspasDaLinhaExec) {
    EXPECT_EQ(InicioComSessao::linhaExec(u"/usr/bin/quarvel"_s), u"\"/usr/bin/quarvel\" /tray"_s);
    EXPECT_EQ(InicioComSessao::linhaExec(u"/opt/a \"b\" $c\\d"_s),
              u"\"/opt/a \\\\\"b\\\\\" \\\\$c\\\\\\\\d\" /tray"_s);
}

TEST_F(ConfiguracoesTest, FecharVaiParaABandejaSoNoModoSegundoPlano) {
    m_bandeja = comBandeja;
    Tform2& f = abrir();
    caixa(f, u"csegundoplano"_s)->setChecked(true);
    EXPECT_FALSE(f.close());
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(controle<QSystemTrayIcon>(f, u"TrayIcon1"_s)->isVisible());
    EXPECT_EQ(controle<QSystemTrayIcon>(f, u"TrayIcon1"_s)->toolTip(),
              u"Quarvel está em execução (área de notificação)"_s);

    emit controle<QSystemTrayIcon>(f, u"TrayIcon1"_s)->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(controle<QSystemTrayIcon>(f, u"TrayIcon1"_s)->isVisible());
    EXPECT_EQ(controle<QTabWidget>(f, u"PageControl1"_s)->currentWidget(),
              controle(f, u"TabSheet8"_s));

    caixa(f, u"csegundoplano"_s)->setChecked(false);
    EXPECT_TRUE(f.close());
}

TEST_F(ConfiguracoesTest, InicioOcultoGravaModoSegundoPlanoENaoMostraNada) {
    Configuracao c;
    m_janela =
        std::make_unique<Tform2>(AmbienteJanela{m_pasta.path(), c, &m_mensagens, {}, comBandeja});
    m_janela->IrParaBandeja();
    EXPECT_FALSE(m_janela->isVisible());
    EXPECT_TRUE(controle<QSystemTrayIcon>(*m_janela, u"TrayIcon1"_s)->isVisible());
    EXPECT_EQ(lerChave(u"csegundoplano"_s), u"1"_s);
    EXPECT_EQ(campo(*m_janela, u"edttempo"_s)->text(),
              u"5"_s); // nothing loaded before the first show
}

// Without a notification area the program is never left running unseen: the hidden start
// and the close in background mode leave the window minimised, reachable from the taskbar.
TEST_F(ConfiguracoesTest, SemAreaDeNotificacaoAJanelaEhMinimizadaEmVezDeOculta) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    Configuracao c;
    m_janela = std::make_unique<Tform2>(AmbienteJanela{m_pasta.path(), c, &m_mensagens, {}});
    Tform2& f = *m_janela;
    f.IrParaBandeja();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.isMinimized());
    EXPECT_FALSE(controle<QSystemTrayIcon>(f, u"TrayIcon1"_s)->isVisible());
    EXPECT_EQ(lerChave(u"csegundoplano"_s), u"1"_s);
    EXPECT_EQ(campo(f, u"edttempo"_s)->text(), u"0"_s); // shown, so the settings were loaded

    f.showNormal();
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.isMinimized());
    EXPECT_FALSE(controle<QSystemTrayIcon>(f, u"TrayIcon1"_s)->isVisible());
}

} // namespace
