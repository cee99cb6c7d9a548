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

struct Par {
    TFmtRel Tform2::*par;
    const char16_t* chave;
};

// In the order the settings load and save them.
const Par kPares[] = {
    {&Tform2::fmtNfceChave, u"fmt_chnfcedtaut"},  {&Tform2::fmtNfceCancInut, u"fmt_chnfcecancinut"},
    {&Tform2::fmtVendasNcm, u"fmt_chvendancm"},   {&Tform2::fmtResumoVenda, u"fmt_chresumovenda"},
    {&Tform2::fmtVendasTrib, u"fmt_chvendatrib"}, {&Tform2::fmtVendasNfe, u"fmt_chvendasnfe"},
    {&Tform2::fmtVendasCfop, u"fmt_cbrelvendas"}, {&Tform2::fmtPisCofins, u"fmt_cbpiscofins"},
    {&Tform2::fmtTribMono, u"fmt_chtribmono"},    {&Tform2::fmtNfeCancInut, u"fmt_chnfecancinut"},
    {&Tform2::fmtNfCompras, u"fmt_chnfcompras"},
};

class FormatoRelTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_form = std::make_unique<Tform2>(AmbienteJanela{m_pasta.path(), {}, &m_mensagens, {}});
    }

    QString iniPath() const { return QDir(m_pasta.path()).filePath(u"quarvel.ini"_s); }
    QByteArray iniBytes() const {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void lerTodos() {
        for (const Par& p : kPares)
            m_form->LerFormatoRel(m_form.get()->*p.par, QString::fromUtf16(p.chave));
    }

    QTemporaryDir m_pasta;
    MensagensGravadas m_mensagens;
    std::unique_ptr<Tform2> m_form;
};

TEST_F(FormatoRelTest, WithoutKeysPdfIsTickedExcelClearAndNothingIsWritten) {
    lerTodos();
    for (const Par& p : kPares) {
        const TFmtRel& par = m_form.get()->*p.par;
        EXPECT_TRUE(par.Pdf->isChecked());
        EXPECT_FALSE(par.Xls->isChecked());
        EXPECT_TRUE(Tform2::UsaPDF(par));
        EXPECT_FALSE(Tform2::UsaExcel(par));
    }
    EXPECT_FALSE(iniBytes().contains("fmt_"));
}

TEST_F(FormatoRelTest, ClickWritesAtOnceAndBothMayBeClear) {
    m_form->fmtVendasNcm.Xls->click();
    EXPECT_EQ(IniFile(iniPath()).readString(u"config"_s, u"fmt_chvendancm_xls"_s), u"1"_s);

    m_form->fmtVendasNcm.Xls->click();
    m_form->fmtVendasNcm.Pdf->click();
    const IniFile ini(iniPath());
    EXPECT_EQ(ini.readString(u"config"_s, u"fmt_chvendancm_pdf"_s), u"0"_s);
    EXPECT_EQ(ini.readString(u"config"_s, u"fmt_chvendancm_xls"_s), u"0"_s);
    EXPECT_TRUE(Tform2::UsaPDF(m_form->fmtVendasNcm)); // PDF is the fallback
    EXPECT_FALSE(Tform2::UsaExcel(m_form->fmtVendasNcm));
}

TEST_F(FormatoRelTest, LoadTicksFromTheFileAndSaveWritesBothKeys) {
    QFile f(iniPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[config]\nfmt_chtribmono_pdf=0\nfmt_chtribmono_xls=5\nfmt_chresumovenda_xls=sim\n");
    f.close();
    lerTodos();
    EXPECT_FALSE(m_form->fmtTribMono.Pdf->isChecked());
    EXPECT_TRUE(m_form->fmtTribMono.Xls->isChecked());
    EXPECT_FALSE(m_form->fmtResumoVenda.Xls->isChecked()); // not a number: the default

    m_form->SalvarFormatoRel(m_form->fmtNfCompras, u"fmt_chnfcompras"_s);
    const IniFile ini(iniPath());
    EXPECT_EQ(ini.readString(u"config"_s, u"fmt_chnfcompras_pdf"_s), u"1"_s);
    EXPECT_EQ(ini.readString(u"config"_s, u"fmt_chnfcompras_xls"_s), u"0"_s);
}

TEST_F(FormatoRelTest, PairsStandInOneColumnAfterTheWidestCaption) {
    QList<const QCheckBox*> relatorios;
    for (QCheckBox* c :
         {m_form->chnfcedtaut, m_form->chnfcecancinut, m_form->chnfecancinut, m_form->chvendancm,
          m_form->chvendatrib, m_form->chvendasnfe, m_form->chnfcompras, m_form->cbrelvendas,
          m_form->chtribmono, m_form->chresumovenda, m_form->cbpiscofins})
        relatorios << c;
    const int coluna = ColunaFormatoRel(relatorios);

    int topo = 9;
    for (const QCheckBox* r : relatorios) {
        EXPECT_EQ(r->x(), 4);
        EXPECT_EQ(r->y(), topo);
        EXPECT_EQ(r->width(), coluna - 4 - 8);
        topo += 20;
    }
    for (const Par& p : kPares) {
        const TFmtRel& par = m_form.get()->*p.par;
        EXPECT_EQ(par.Pdf->geometry(), QRect(coluna, par.Pdf->y(), 48, 17));
        EXPECT_EQ(par.Xls->geometry(), QRect(coluna + 50, par.Pdf->y(), 58, 17));
        EXPECT_EQ(par.Pdf->property("helpKeyword").toString(),
                  QString::fromUtf16(p.chave) + u"_pdf"_s);
        EXPECT_EQ(par.Pdf->toolTip(), u"Marque o formato de saída deste relatório"_s);
    }

    // A longer caption moves the column by the extra width of its line.
    QCheckBox longa(m_form->chvendancm->text() + u" com um nome muito mais comprido"_s);
    longa.move(4, 0);
    relatorios << &longa;
    const QFontMetrics fm(longa.font());
    EXPECT_EQ(ColunaFormatoRel(relatorios), fm.horizontalAdvance(longa.text()) + 4 + 20 + 16);
    EXPECT_GT(ColunaFormatoRel(relatorios), coluna);
}

TEST(EstadoFormatoRel, PdfIsTheFallback) {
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

TEST_F(FormatoRelTest, WindowWithoutDatabaseStillOpensAtItsSize) {
    EXPECT_EQ(m_form->size(), QSize(700, 700));
    EXPECT_EQ(m_form->windowTitle(), u"Quarvel"_s);
    EXPECT_EQ(m_form->paguarde->x(), 700 / 2 - m_form->paguarde->width() / 2);
    ASSERT_EQ(m_mensagens.lista.size(), 1);
    EXPECT_TRUE(m_mensagens.lista[0].startsWith(u"erro||O caminho do banco de dados do ERP"_s));
    EXPECT_TRUE(m_form->Label20->text().isEmpty());
    EXPECT_FALSE(m_form->emitente().aberto);
    EXPECT_TRUE(m_form->settings() != nullptr);
}

} // namespace
