// The PDF/Excel choice pairs of the eleven reports.
#include "ChavesIni.h"
#include "ErroAplicacao.h"
#include "Mensagens.h"
#include "RelatoriosPeriodo.h"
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

const Tform2::RelatorioJanela Tform2::kRelatorios[11] = {
    {Relatorio::NfceChave, &Tform2::chnfcedtaut, &Tform2::fmtNfceChave,
     u"Vendas por NFC-e (Chave)"},
    {Relatorio::NfceCancInut, &Tform2::chnfcecancinut, &Tform2::fmtNfceCancInut,
     u"NFC-e Canceladas e Inutilizadas"},
    {Relatorio::NfeCancInut, &Tform2::chnfecancinut, &Tform2::fmtNfeCancInut,
     u"NF-e Canceladas e Inutilizadas"},
    {Relatorio::VendasNcm, &Tform2::chvendancm, &Tform2::fmtVendasNcm, u"Vendas por NCM"},
    {Relatorio::VendasTrib, &Tform2::chvendatrib, &Tform2::fmtVendasTrib, u"Vendas por Tributação"},
    {Relatorio::VendasNfe, &Tform2::chvendasnfe, &Tform2::fmtVendasNfe, u"Vendas por NFe"},
    {Relatorio::NfCompras, &Tform2::chnfcompras, &Tform2::fmtNfCompras, u"Notas Ficais de Compra"},
    {Relatorio::VendasCfop, &Tform2::cbrelvendas, &Tform2::fmtVendasCfop,
     u"Relatórios de Vendas (CFOP)"},
    {Relatorio::TribMono, &Tform2::chtribmono, &Tform2::fmtTribMono, u"Tributação Monofásica"},
    {Relatorio::ResumoVenda, &Tform2::chresumovenda, &Tform2::fmtResumoVenda, u"Resumo de Vendas"},
    {Relatorio::PisCofins, &Tform2::cbpiscofins, &Tform2::fmtPisCofins,
     u"Resumo de Vendas PIS/Cofins"},
};

QString Tform2::chaveFormato(const RelatorioJanela& relatorio) {
    return u"fmt_"_s + QString::fromUtf16(definicao(relatorio.relatorio).caixa);
}

// All pairs stand in one column, 16 pixels after the end of the widest report caption.
void Tform2::CriarOpcoesFormatoRel() {
    QList<const QCheckBox*> caixas;
    for (const RelatorioJanela& r : kRelatorios)
        caixas << this->*r.caixa;
    const int coluna = ColunaFormatoRel(caixas);
    for (const RelatorioJanela& r : kRelatorios)
        CriarParFormato(this->*r.caixa, this->*r.par, coluna, chaveFormato(r));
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
        ini->gravarBooleano(kSecaoConfig, chave, caixa->isChecked());
    } catch (const ErroAplicacao& e) {
        m_mensagens->erro(e.mensagem());
    }
}

void Tform2::LerFormatoRel(TFmtRel& par, const QString& chaveBase) {
    if (par.Pdf) par.Pdf->setChecked(ini->lerBooleano(kSecaoConfig, chaveBase + u"_pdf"_s, true));
    if (par.Xls) par.Xls->setChecked(ini->lerBooleano(kSecaoConfig, chaveBase + u"_xls"_s, false));
}

void Tform2::SalvarFormatoRel(const TFmtRel& par, const QString& chaveBase) {
    if (par.Pdf) ini->gravarBooleano(kSecaoConfig, chaveBase + u"_pdf"_s, par.Pdf->isChecked());
    if (par.Xls) ini->gravarBooleano(kSecaoConfig, chaveBase + u"_xls"_s, par.Xls->isChecked());
}
