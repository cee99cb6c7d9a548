// The PDF/Excel choice pairs of the eleven reports.
#include "AppError.h"
#include "Mensagens.h"
#include "Tform2.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const char* const kChaveFormato = "helpKeyword"; // the full settings key a format box writes

// Width the line of a report box needs: its caption in its own font, its left, and 20.
int LarguraLinha(const QCheckBox* relatorio) {
    return QFontMetrics(relatorio->font()).horizontalAdvance(relatorio->text()) + relatorio->x() +
           20;
}

} // namespace

int ColunaFormatoRel(const QList<const QCheckBox*>& relatorios) {
    int coluna = 0;
    for (const QCheckBox* r : relatorios)
        coluna = std::max(coluna, LarguraLinha(r));
    return coluna + 16;
}

EstadoFormatoRel TFmtRel::estado() const {
    EstadoFormatoRel e;
    e.temPdf = Pdf != nullptr;
    e.pdf = Pdf && Pdf->isChecked();
    e.temXls = Xls != nullptr;
    e.xls = Xls && Xls->isChecked();
    return e;
}

QList<Tform2::RelatorioFormato> Tform2::relatoriosFormato() {
    return {
        {chnfcedtaut, &fmtNfceChave, u"fmt_chnfcedtaut"},
        {chnfcecancinut, &fmtNfceCancInut, u"fmt_chnfcecancinut"},
        {chnfecancinut, &fmtNfeCancInut, u"fmt_chnfecancinut"},
        {chvendancm, &fmtVendasNcm, u"fmt_chvendancm"},
        {chvendatrib, &fmtVendasTrib, u"fmt_chvendatrib"},
        {chvendasnfe, &fmtVendasNfe, u"fmt_chvendasnfe"},
        {chnfcompras, &fmtNfCompras, u"fmt_chnfcompras"},
        {cbrelvendas, &fmtVendasCfop, u"fmt_cbrelvendas"},
        {chtribmono, &fmtTribMono, u"fmt_chtribmono"},
        {chresumovenda, &fmtResumoVenda, u"fmt_chresumovenda"},
        {cbpiscofins, &fmtPisCofins, u"fmt_cbpiscofins"},
    };
}

// All pairs stand in one column, 16 pixels after the end of the widest report caption.
void Tform2::CriarOpcoesFormatoRel() {
    const QList<RelatorioFormato> relatorios = relatoriosFormato();
    QList<const QCheckBox*> caixas;
    for (const RelatorioFormato& r : relatorios)
        caixas << r.relatorio;
    const int coluna = ColunaFormatoRel(caixas);
    for (const RelatorioFormato& r : relatorios)
        CriarParFormato(r.relatorio, *r.par, coluna, QString::fromUtf16(r.chaveBase));
}

void Tform2::CriarParFormato(QCheckBox* relatorio, TFmtRel& par, int coluna,
                             const QString& chaveBase) {
    relatorio->resize(coluna - relatorio->x() - 8, relatorio->height());
    par.Pdf = NovoCheck(relatorio, u"PDF"_s, coluna, 48, true, chaveBase + u"_pdf"_s);
    par.Xls = NovoCheck(relatorio, u"Excel"_s, coluna + 50, 58, false, chaveBase + u"_xls"_s);
}

QCheckBox* Tform2::NovoCheck(QCheckBox* relatorio, const QString& titulo, int esquerda, int largura,
                             bool marcado, const QString& chave) {
    auto* caixa = new QCheckBox(titulo, relatorio->parentWidget());
    caixa->setObjectName(chave);
    caixa->setGeometry(esquerda, relatorio->y(), largura, relatorio->height());
    caixa->setChecked(marcado);
    caixa->setProperty(kChaveFormato, chave);
    caixa->setToolTip(u"Marque o formato de saída deste relatório"_s);
    // Attached last, so that building writes nothing to the settings file.
    connect(caixa, &QCheckBox::toggled, this, [this, caixa] { CheckFormatoClick(caixa); });
    return caixa;
}

void Tform2::CheckFormatoClick(QCheckBox* caixa) {
    const QString chave = caixa->property(kChaveFormato).toString();
    if (!ini || chave.isEmpty()) return;
    try {
        ini->writeBool(u"config"_s, chave, caixa->isChecked());
    } catch (const AppError& e) {
        m_mensagens->erro(e.message());
    }
}

void Tform2::LerFormatoRel(TFmtRel& par, const QString& chaveBase) {
    if (par.Pdf) par.Pdf->setChecked(ini->readBool(u"config"_s, chaveBase + u"_pdf"_s, true));
    if (par.Xls) par.Xls->setChecked(ini->readBool(u"config"_s, chaveBase + u"_xls"_s, false));
}

void Tform2::SalvarFormatoRel(const TFmtRel& par, const QString& chaveBase) {
    if (par.Pdf) ini->writeBool(u"config"_s, chaveBase + u"_pdf"_s, par.Pdf->isChecked());
    if (par.Xls) ini->writeBool(u"config"_s, chaveBase + u"_xls"_s, par.Xls->isChecked());
}
