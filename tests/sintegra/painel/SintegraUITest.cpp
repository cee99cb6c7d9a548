#include "SintegraUI.h"

#include "ArquivoIni.h"
#include "BancoDados.h"
#include "BancosTeste.h"
#include "MensagensGravadas.h"
#include "SintegraFmt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class SintegraUITest : public ApoioTeste::ErpTest {
protected:
    TSintegraUI& painel(QDate hoje = QDate(2026, 5, 10)) {
        m_painel = std::make_unique<TSintegraUI>(nullptr, &m_hospedeiro, banco(), &m_ini,
                                                 m_mensagens, hoje);
        m_painel->definirPastaPrograma(m_pasta.path());
        return *m_painel;
    }
    void gravarIni(const QByteArray& conteudo) {
        QFile f(m_ini.caminho());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    QString escrever(const QString& nome, const QStringList& linhas) {
        const QString caminho = QDir(m_pasta.path()).filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(linhas.join(u"\r\n"_s).toLatin1() + "\r\n");
        return caminho;
    }

    QTemporaryDir m_pasta;
    ArquivoIni m_ini{QDir(m_pasta.path()).filePath(u"quarvel.ini"_s)};
    QWidget m_hospedeiro;
    MensagensGravadas m_mensagens;
    std::unique_ptr<TSintegraUI> m_painel;
};

TEST_F(SintegraUITest, PropoeOMesAnteriorECarregaAsOpcoes) {
    gravarIni("[sintegra]\nFinalidade=4\nConvenio=1\nTipo60M=1\nTipo50=0\nFiltrarPorAutorizacao=0\n"
              "InventarioModo=2\nDiaMes=12\n");
    TSintegraUI& p = painel(QDate(2027, 1, 15));
    EXPECT_EQ(p.FDtIni->date(), QDate(2026, 12, 1));
    EXPECT_EQ(p.FDtFin->date(), QDate(2026, 12, 31));
    EXPECT_EQ(p.FcmbFinalidade->currentIndex(), 0); // "4" is no choice: "1 - Normal"
    EXPECT_EQ(p.FchkRegs->item(TSintegraUI::IndiceReg(u"60M"_s))->checkState(), Qt::Checked);
    EXPECT_EQ(p.FchkRegs->item(TSintegraUI::IndiceReg(u"50"_s))->checkState(), Qt::Unchecked);
    EXPECT_EQ(TSintegraUI::IndiceReg(u"60m"_s), -1);
    EXPECT_EQ(p.FcmbInventario->currentIndex(), 2);

    p.FchkRegs->item(TSintegraUI::IndiceReg(u"88EAN"_s))->setCheckState(Qt::Checked);
    p.btnSalvarClick();
    EXPECT_EQ(m_mensagens.m_lista,
              QStringList{u"informacao|Sintegra|Configurações do Sintegra salvas."_s});
    EXPECT_EQ(m_ini.lerTexto(u"sintegra"_s, u"Finalidade"_s), u"1"_s);
    EXPECT_EQ(m_ini.lerTexto(u"sintegra"_s, u"Convenio"_s), u"3"_s);
    EXPECT_EQ(m_ini.lerTexto(u"sintegra"_s, u"FiltrarPorAutorizacao"_s), u"0"_s);
    EXPECT_EQ(m_ini.lerTexto(u"sintegra"_s, u"Tipo88EAN"_s), u"1"_s);
    EXPECT_EQ(m_ini.lerTexto(u"sintegra"_s, u"DiaMes"_s), u"12"_s);

    p.FedtDia->setText(u"dia"_s);
    p.Salvar();
    EXPECT_EQ(m_ini.lerTexto(u"sintegra"_s, u"DiaMes"_s), u"5"_s);
}

TEST_F(SintegraUITest, TodoRotuloEhInteiroETodaOpcaoFicaVisivelEmQualquerFonte) {
    const QFont fonteAntes = QApplication::font();
    const std::shared_ptr<void> restaurar(nullptr,
                                          [&](void*) { QApplication::setFont(fonteAntes); });
    for (const int pontos : {fonteAntes.pointSize(), 13}) {
        QFont fonte = fonteAntes;
        fonte.setPointSize(pontos);
        QApplication::setFont(fonte);
        TSintegraUI& p = painel();
        m_hospedeiro.resize(900, 900);
        m_hospedeiro.show();
        QCoreApplication::processEvents();
        QWidget* area = p.FScroll->widget();

        // Every caption has the room it asks for.
        for (QWidget* w : area->findChildren<QWidget*>()) {
            const bool legenda = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w);
            if (legenda) {
                EXPECT_GE(w->width(), w->sizeHint().width())
                    << pontos << "pt: " << w->property("text").toString().toStdString();
            }
        }
        const auto* filtro = area->findChild<QGroupBox*>();
        ASSERT_NE(filtro, nullptr);
        EXPECT_GE(filtro->width(), filtro->minimumSizeHint().width()) << pontos << "pt";

        // No control reaches past the panel's edge or into another.
        const QList<QWidget*> controles = area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (qsizetype i = 0; i < controles.size(); ++i) {
            const QRect r = controles[i]->geometry();
            EXPECT_TRUE(area->rect().contains(r))
                << pontos << "pt: " << controles[i]->metaObject()->className() << " "
                << controles[i]->property("text").toString().toStdString();
            for (qsizetype j = i + 1; j < controles.size(); ++j) {
                EXPECT_FALSE(r.intersects(controles[j]->geometry()))
                    << pontos << "pt: " << controles[i]->property("text").toString().toStdString()
                    << " / " << controles[j]->property("text").toString().toStdString();
            }
        }

        // The eight document options in sight, none half hidden; the registers scroll.
        const QListWidget* opcoes = p.FchkOpts;
        ASSERT_EQ(opcoes->count(), 8);
        EXPECT_LE(opcoes->visualItemRect(opcoes->item(7)).bottom(),
                  opcoes->viewport()->height() - 1)
            << pontos << "pt";
        EXPECT_EQ(p.FchkRegs->size(), QSize(520, 160));

        // The controls keep their sizes, but for the room a larger caption asks.
        EXPECT_EQ(opcoes->width(), 520);
        EXPECT_EQ(p.FmemoLog->size(), QSize(520, 140));
        for (const QPushButton* b : {p.FbtnGerar, p.FbtnSalvar, p.FbtnValidar, p.FbtnAbrir}) {
            EXPECT_EQ(b->height(), 28);
            if (pontos == fonteAntes.pointSize()) {
                EXPECT_EQ(b->width(), 120) << b->text().toStdString();
            }
        }
        m_hospedeiro.hide();
    }
}

TEST_F(SintegraUITest, EstadosDoHospedeiroSaoEspelhadosSemChamarOHospedeiroDeVolta) {
    TSintegraUI& p = painel();
    QList<bool> inicio, bandeja;
    p.OnAlterarInicioWindows = [&](bool v) { inicio << v; };
    p.OnAlterarBandeja = [&](bool v) { bandeja << v; };
    p.SincronizarOpcoesWindows(true, true);
    EXPECT_TRUE(p.FchkIniciarWindows->isChecked());
    EXPECT_TRUE(p.FchkBandeja->isChecked());
    EXPECT_TRUE(inicio.isEmpty() && bandeja.isEmpty());
    p.FchkBandeja->click();
    EXPECT_EQ(bandeja, QList<bool>{false});
    EXPECT_TRUE(inicio.isEmpty());
}

TEST_F(SintegraUITest, GeracaoRecusadaNaoGravaNemLimpaNada) {
    TSintegraUI& p = painel();
    p.MemoLog()->setPlainText(u"linha antiga"_s);
    p.PodeGerar = [] { return false; };
    p.btnGerarClick();
    EXPECT_EQ(p.MemoLog()->toPlainText(), u"linha antiga"_s);
    EXPECT_FALSE(m_ini.existeSecao(u"sintegra"_s));
    EXPECT_TRUE(m_mensagens.m_lista.isEmpty());
}

TEST_F(SintegraUITest, GeraNaPastaSintegraAoLadoDoPrograma) {
    BancoDados::executar(
        banco(), u"insert into tb_emitente (id_emitente, nome, nome_fanta, cnpj, insc_estad, "
                 u"id_cidade, simples) values (1, 'Loja Teste Ltda', 'Loja Teste', "
                 u"'11.444.777/0001-61', '123456789', 1, 'S')"_s);
    TSintegraUI& p = painel();
    p.FDtIni->setDate(QDate(2026, 3, 15));
    p.FDtFin->setDate(QDate(2026, 4, 20));
    QString depois;
    p.OnAposGerar = [&](const QString& c) { depois = c; };
    p.btnGerarClick();

    const QString esperado = QDir(m_pasta.path()).filePath(u"Sintegra/SINTEGRA_202603.txt"_s);
    ASSERT_EQ(m_mensagens.m_lista.size(), 1) << m_mensagens.m_lista.join(u'\n').toStdString();
    EXPECT_EQ(m_mensagens.m_lista[0],
              u"informacao|Sintegra|Sintegra gerado com sucesso:\r\n"_s + esperado);
    EXPECT_EQ(depois, esperado);
    EXPECT_TRUE(QFile::exists(esperado));
    EXPECT_TRUE(m_ini.existeSecao(u"sintegra"_s)); // saved before generating
    EXPECT_FALSE(p.MemoLog()->toPlainText().isEmpty());
}

TEST_F(SintegraUITest, ErroDeGeracaoVaiParaOLogEUmaCaixaDeErro) {
    TSintegraUI& p = painel(); // no emitter in the database
    bool chamado = false;
    p.OnAposGerar = [&](const QString&) { chamado = true; };
    p.btnGerarClick();
    ASSERT_EQ(m_mensagens.m_lista.size(), 1);
    EXPECT_TRUE(m_mensagens.m_lista[0].startsWith(u"falha|Erro Sintegra|"_s));
    EXPECT_TRUE(p.MemoLog()->toPlainText().contains(u"ERRO: "_s));
    EXPECT_FALSE(chamado);
}

TEST_F(SintegraUITest, ValidacaoMostraOResumoEOsErros) {
    const QString reg10 =
        FmtReg10(u"11444777000161", u"ISENTO", u"Loja", u"Cidade", u"SP", u"1133334444", u"3", u"3",
                 u"1", QDate(2026, 4, 1), QDate(2026, 4, 30));
    const QString reg11 =
        FmtReg11(u"Rua A", u"10", QStringView(), u"Centro", u"01000000", u"Ana", u"1133334444");
    const QString reg90 = FmtReg90Linha(u"11444777000161", u"ISENTO", u"99000000003", 1);
    TSintegraUI& p = painel();

    m_mensagens.m_arquivoEscolhido = escrever(u"bom.txt"_s, {reg10, reg11, reg90});
    p.btnValidarClick();
    EXPECT_EQ(m_mensagens.m_pastaEscolha, m_pasta.path()); // the program's folder
    ASSERT_EQ(m_mensagens.m_lista.size(), 2);
    EXPECT_TRUE(m_mensagens.m_lista[1].startsWith(
        u"informacao|Validar Sintegra|Validação OK.\r\nLinhas: 3"_s));
    EXPECT_TRUE(p.MemoLog()->toPlainText().startsWith(u"Linhas: 3 | Tipos: "_s));

    m_mensagens.m_lista.clear();
    m_mensagens.m_arquivoEscolhido = escrever(u"ruim.txt"_s, {reg11, u"curta"_s});
    p.btnValidarClick();
    EXPECT_EQ(m_mensagens.m_lista.last(),
              u"aviso|Validar Sintegra|Validação com pendências. Veja o log."_s);
    EXPECT_TRUE(
        p.MemoLog()->toPlainText().contains(u"\nERRO: Linha 2 com tamanho 5 (esperado 126)."_s));

    const QString antes = p.MemoLog()->toPlainText();
    m_mensagens.m_arquivoEscolhido.clear(); // cancelled
    p.btnValidarClick();
    EXPECT_EQ(p.MemoLog()->toPlainText(), antes);
}

} // namespace
