#include "ControlesJanela.h"
#include "MensagensGravadas.h"
#include "Tform2.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The key bases of the eleven pairs; each format box is named after its key.
const char16_t* const kChaves[] = {
    u"fmt_chnfcedtaut", u"fmt_chnfcecancinut", u"fmt_chvendancm",  u"fmt_chresumovenda",
    u"fmt_chvendatrib", u"fmt_chvendasnfe",    u"fmt_cbrelvendas", u"fmt_cbpiscofins",
    u"fmt_chtribmono",  u"fmt_chnfecancinut",  u"fmt_chnfcompras",
};

class FormatoRelTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_janela = std::make_unique<Tform2>(AmbienteJanela{m_pasta.path(), {}, &m_mensagens, {}});
    }

    QString caminhoIni() const { return QDir(m_pasta.path()).filePath(u"quarvel.ini"_s); }
    QByteArray bytesIni() const {
        QFile f(caminhoIni());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The pair of the report whose key base is `chave`.
    TFmtRel par(const QString& chave) const {
        return {caixa(*m_janela, chave + u"_pdf"_s), caixa(*m_janela, chave + u"_xls"_s)};
    }
    void lerTodos() {
        for (const char16_t* chave : kChaves) {
            TFmtRel p = par(QString::fromUtf16(chave));
            m_janela->LerFormatoRel(p, QString::fromUtf16(chave));
        }
    }

    QTemporaryDir m_pasta;
    MensagensGravadas m_mensagens;
    std::unique_ptr<Tform2> m_janela;
};

TEST_F(FormatoRelTest, SemChavesPdfMarcadoExcelDesmarcadoENadaGravado) {
    lerTodos();
    for (const char16_t* chave : kChaves) {
        const TFmtRel p = par(QString::fromUtf16(chave));
        EXPECT_TRUE(p.Pdf->isChecked());
        EXPECT_FALSE(p.Xls->isChecked());
        EXPECT_TRUE(Tform2::UsaPDF(p));
        EXPECT_FALSE(Tform2::UsaExcel(p));
    }
    EXPECT_FALSE(bytesIni().contains("fmt_"));
}

TEST_F(FormatoRelTest, CliqueGravaNaHoraEAmbosPodemFicarDesmarcados) {
    const TFmtRel vendasNcm = par(u"fmt_chvendancm"_s);
    vendasNcm.Xls->click();
    EXPECT_EQ(ArquivoIni(caminhoIni()).lerTexto(u"config"_s, u"fmt_chvendancm_xls"_s), u"1"_s);

    vendasNcm.Xls->click();
    vendasNcm.Pdf->click();
    const ArquivoIni ini(caminhoIni());
    EXPECT_EQ(ini.lerTexto(u"config"_s, u"fmt_chvendancm_pdf"_s), u"0"_s);
    EXPECT_EQ(ini.lerTexto(u"config"_s, u"fmt_chvendancm_xls"_s), u"0"_s);
    EXPECT_TRUE(Tform2::UsaPDF(vendasNcm)); // PDF is the fallback
    EXPECT_FALSE(Tform2::UsaExcel(vendasNcm));
}

TEST_F(FormatoRelTest, CarregarMarcaPeloArquivoEGravarGravaAsDuasChaves) {
    QFile f(caminhoIni());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[config]\nfmt_chtribmono_pdf=0\nfmt_chtribmono_xls=5\nfmt_chresumovenda_xls=sim\n");
    f.close();
    lerTodos();
    EXPECT_FALSE(par(u"fmt_chtribmono"_s).Pdf->isChecked());
    EXPECT_TRUE(par(u"fmt_chtribmono"_s).Xls->isChecked());
    EXPECT_FALSE(par(u"fmt_chresumovenda"_s).Xls->isChecked()); // not a number: the default

    m_janela->SalvarFormatoRel(par(u"fmt_chnfcompras"_s), u"fmt_chnfcompras"_s);
    const ArquivoIni ini(caminhoIni());
    EXPECT_EQ(ini.lerTexto(u"config"_s, u"fmt_chnfcompras_pdf"_s), u"1"_s);
    EXPECT_EQ(ini.lerTexto(u"config"_s, u"fmt_chnfcompras_xls"_s), u"0"_s);
}

TEST_F(FormatoRelTest, ParesFicamNumaColunaDepoisDoRotuloMaisLargo) {
    QList<const QCheckBox*> relatorios;
    for (const char16_t* nome : {u"chnfcedtaut", u"chnfcecancinut", u"chnfecancinut", u"chvendancm",
                                 u"chvendatrib", u"chvendasnfe", u"chnfcompras", u"cbrelvendas",
                                 u"chtribmono", u"chresumovenda", u"cbpiscofins"})
        relatorios << caixa(*m_janela, QString::fromUtf16(nome));
    const int coluna = ColunaFormatoRel(relatorios);

    int topo = 9;
    for (const QCheckBox* r : relatorios) {
        EXPECT_EQ(r->x(), 4);
        EXPECT_EQ(r->y(), topo);
        EXPECT_EQ(r->width(), coluna - 4 - 8);
        topo += 20;
    }
    for (const char16_t* chave : kChaves) {
        const TFmtRel p = par(QString::fromUtf16(chave));
        EXPECT_EQ(p.Pdf->geometry(), QRect(coluna, p.Pdf->y(), 48, 17));
        EXPECT_EQ(p.Xls->geometry(), QRect(coluna + 50, p.Pdf->y(), 58, 17));
        EXPECT_EQ(p.Pdf->property("helpKeyword").toString(), QString::fromUtf16(chave) + u"_pdf"_s);
        EXPECT_EQ(p.Pdf->toolTip(), u"Marque o formato de saída deste relatório"_s);
    }

    // A longer caption moves the column by the extra width of its line.
    QCheckBox longa(caixa(*m_janela, u"chvendancm"_s)->text() +
                    u" com um nome muito mais comprido"_s);
    longa.move(4, 0);
    relatorios << &longa;
    const QFontMetrics metricas(longa.font());
    EXPECT_EQ(ColunaFormatoRel(relatorios), metricas.horizontalAdvance(longa.text()) + 4 + 20 + 16);
    EXPECT_GT(ColunaFormatoRel(relatorios), coluna);
}

TEST(EstadoFormatoRel, PdfEhOPadrao) {
    struct Caso {
        EstadoFormatoRel estado;
        bool pdf, excel;
    } casos[] = {
        {{true, true, true, false}, true, false},    {{true, false, true, true}, false, true},
        {{true, true, true, true}, true, true},      {{true, false, true, false}, true, false},
        {{false, false, false, false}, true, false}, {{true, false, false, false}, true, false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(UsaPDF(c.estado), c.pdf);
        EXPECT_EQ(UsaExcel(c.estado), c.excel);
    }
}

TEST_F(FormatoRelTest, JanelaSemBancoAindaAbreNoSeuTamanho) {
    EXPECT_EQ(m_janela->size(), QSize(700, 700));
    EXPECT_EQ(m_janela->windowTitle(), u"Quarvel"_s);
    EXPECT_EQ(rotulo(*m_janela, u"paguarde"_s)->x(),
              700 / 2 - rotulo(*m_janela, u"paguarde"_s)->width() / 2);
    ASSERT_EQ(m_mensagens.m_lista.size(), 1);
    EXPECT_TRUE(m_mensagens.m_lista[0].startsWith(u"erro||O caminho do banco de dados do ERP"_s));
    EXPECT_TRUE(rotulo(*m_janela, u"Label20"_s)->text().isEmpty());
    EXPECT_FALSE(m_janela->emitente().aberto);
    EXPECT_TRUE(m_janela->configuracoes() != nullptr);
}

} // namespace
