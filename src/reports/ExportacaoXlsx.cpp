// XLSX export: one worksheet. The sheet header lines come first; then each section as a block
// of rows (title, column captions, group rows, detail rows, totals). The worksheet's columns
// are the places where the sections' column items start (the items of the detail band, else
// of the group footer, else of the summary), from left to right: a lower section whose
// columns stand under those of the first one shares its columns, so its totals fall under the
// same captions. Every item goes into the column under which it starts. Numbers are written
// as numbers, dates as dates, with the item's format; a column is as wide as what it holds.
#include "ErroAplicacao.h"
#include "RelatorioCompilado.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <algorithm>
#include <cstdio>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace {

constexpr double mesmaColuna = 0.5; // mm: items starting this close share a column
constexpr double larguraMinima = 5; // characters
constexpr double larguraMaxima = 80;

struct Celula {
    QVariant valor; // QString, double, qlonglong or QDate
    QString formato;
};

// Width of a text in the sheet's column unit (one digit of the default font, Calibri 11):
// capitals are wider than digits, blanks, punctuation and narrow letters narrower.
double larguraTexto(const QString& texto, bool negrito) {
    double largura = 0;
    for (const QChar c : texto) {
        if (u"MW"_s.contains(c)) {
            largura += 1.5;
        } else if (c.isUpper()) {
            largura += 1.15;
        } else if (u" .,:;!|'iljtfr()[]/-"_s.contains(c)) {
            largura += 0.55;
        } else {
            largura += 1;
        }
    }
    return (negrito ? largura * 1.08 : largura) + 1.5; // the cell's own margins
}

// The column starts of the worksheet: where the column items of every section start.
QList<double> colunasPlanilha(const RelatorioCompilado& compilado) {
    QList<double> inicios;
    for (const auto& secao : compilado.secoes) {
        const FaixaCompilada& base = secao->detalhe.presente()       ? secao->detalhe
                                     : secao->rodapeGrupo.presente() ? secao->rodapeGrupo
                                                                     : secao->resumo;
        for (const ItemCompilado& item : base.itens) {
            if (item.item->tipo == TipoItem::Texto) inicios.append(item.item->retangulo.x());
        }
    }
    std::sort(inicios.begin(), inicios.end());
    QList<double> colunas;
    for (const double x : inicios) {
        if (colunas.isEmpty() || x > colunas.last() + mesmaColuna) colunas.append(x);
    }
    if (colunas.isEmpty()) colunas.append(0);
    return colunas;
}

class SaidaXlsx : public SaidaRelatorio {
public:
    SaidaXlsx(lxw_workbook* pastaTrabalho, lxw_worksheet* planilha,
              const RelatorioCompilado& compilado)
        : m_pastaTrabalho(pastaTrabalho), m_planilha(planilha),
          m_colunas(colunasPlanilha(compilado)), m_larguras(m_colunas.size(), larguraMinima) {}

    void gravarLinhas(const QList<TextoCompilado>& linhasTexto) {
        for (const TextoCompilado& linha : linhasTexto) {
            gravarLinha({{0, Celula{linha.texto({}), {}}}}, true);
        }
        if (!linhasTexto.isEmpty()) ++m_linha;
    }

    void inicioSecao(const SecaoCompilada&) override {
        if (m_linha > 0 && m_secaoGravada) ++m_linha; // a blank row between two sections
        m_secaoGravada = true;
    }

    void faixa(const SecaoCompilada&, const FaixaCompilada& faixa, PapelFaixa papel,
               const PosicaoRelatorio& posicao) override {
        QMap<int, Celula> celulas;
        for (const ItemCompilado& item : faixa.itens) {
            if (item.item->tipo != TipoItem::Texto) continue;
            Celula celula{{}, item.texto.formato()};
            if (item.texto.valorUnico()) {
                celula.valor = item.texto.valor(posicao);
                if (celula.valor.typeId() == QMetaType::QString)
                    celula.valor = item.texto.texto(posicao);
            } else {
                celula.valor = item.texto.texto(posicao);
            }
            if (!celula.valor.isValid() || (celula.valor.typeId() == QMetaType::QString &&
                                            celula.valor.toString().trimmed().isEmpty()))
                continue;
            const int coluna = colunaEm(item.item->retangulo.x());
            auto existente = celulas.find(coluna);
            if (existente == celulas.end()) {
                celulas.insert(coluna, celula);
            } else if (existente->valor.typeId() == QMetaType::QString &&
                       celula.valor.typeId() == QMetaType::QString) {
                existente->valor = existente->valor.toString() + u' ' + celula.valor.toString();
            }
        }
        gravarLinha(celulas, papel != PapelFaixa::Detalhe);
    }

    void concluir() {
        // A text with empty cells to its right (a title, the label of a total) runs over
        // them; its column widens only by what those cells lack.
        for (const Transbordo& transbordo : m_transbordos) {
            if (transbordo.fim >= m_larguras.size()) continue; // runs on into the empty columns
            double espaco = 0;
            for (int c = transbordo.coluna; c < transbordo.fim; ++c)
                espaco += m_larguras[c];
            if (espaco < transbordo.largura)
                m_larguras[transbordo.coluna] += transbordo.largura - espaco;
        }
        for (qsizetype c = 0; c < m_larguras.size(); ++c) {
            worksheet_set_column(m_planilha, lxw_col_t(c), lxw_col_t(c),
                                 std::min(larguraMaxima, m_larguras[c]), nullptr);
        }
    }

private:
    // A text that may run over the empty cells up to column `fim` (exclusive; the last
    // column's end is open).
    struct Transbordo {
        int coluna;
        int fim;
        double largura;
    };

    int colunaEm(double x) const {
        for (qsizetype c = m_colunas.size() - 1; c >= 0; --c) {
            if (m_colunas[c] <= x + mesmaColuna) return int(c);
        }
        return 0;
    }

    void gravarLinha(const QMap<int, Celula>& celulas, bool negrito) {
        for (auto it = celulas.cbegin(); it != celulas.cend(); ++it) {
            const int coluna = it.key();
            const Celula& celula = it.value();
            gravarCelula(m_linha, coluna, celula, negrito);
            const bool texto = celula.valor.typeId() == QMetaType::QString;
            const double largura =
                larguraTexto(formatarValorRelatorio(celula.valor, celula.formato), negrito);
            const auto proxima = std::next(it);
            if (!texto || (proxima != celulas.cend() && proxima.key() == coluna + 1)) {
                m_larguras[coluna] = std::max(m_larguras[coluna], largura);
            } else if (proxima == celulas.cend() && coluna + 1 >= m_larguras.size()) {
                // The last column: nothing to its right but the sheet's own default columns.
                m_larguras[coluna] = std::max(m_larguras[coluna], std::min(largura, larguraMaxima));
            } else {
                const int fim = proxima == celulas.cend() ? int(m_larguras.size()) : proxima.key();
                m_transbordos.append({coluna, fim, largura});
            }
        }
        ++m_linha;
    }

    lxw_format* formato(const QString& formatoNumero, bool negrito) {
        const QString chave = formatoNumero + (negrito ? u"|b"_s : u"|"_s);
        auto achado = m_formatos.find(chave);
        if (achado != m_formatos.end()) return *achado;
        lxw_format* f = workbook_add_format(m_pastaTrabalho);
        if (negrito) format_set_bold(f);
        if (!formatoNumero.isEmpty()) format_set_num_format(f, formatoNumero.toUtf8().constData());
        m_formatos.insert(chave, f);
        return f;
    }

    void gravarCelula(lxw_row_t linha, int coluna, const Celula& celula, bool negrito) {
        const auto col = lxw_col_t(coluna);
        switch (celula.valor.typeId()) {
        case QMetaType::Double:
            worksheet_write_number(
                m_planilha, linha, col, celula.valor.toDouble(),
                formato(celula.formato.isEmpty() ? u"#,##0.00"_s : celula.formato, negrito));
            return;
        case QMetaType::LongLong:
        case QMetaType::Int:
            worksheet_write_number(
                m_planilha, linha, col, celula.valor.toDouble(),
                formato(celula.formato.isEmpty() ? u"0"_s : celula.formato, negrito));
            return;
        case QMetaType::QDate: {
            const QDate d = celula.valor.toDate();
            lxw_datetime quando{d.year(), d.month(), d.day(), 0, 0, 0};
            worksheet_write_datetime(
                m_planilha, linha, col, &quando,
                formato(celula.formato.isEmpty() ? u"dd/mm/yyyy"_s : celula.formato, negrito));
            return;
        }
        default:
            worksheet_write_string(m_planilha, linha, col,
                                   celula.valor.toString().toUtf8().constData(),
                                   negrito ? formato({}, true) : nullptr);
        }
    }

    lxw_workbook* m_pastaTrabalho;
    lxw_worksheet* m_planilha;
    lxw_row_t m_linha = 0;
    bool m_secaoGravada = false;
    QList<double> m_colunas;  // where each worksheet column starts, mm
    QList<double> m_larguras; // characters
    QList<Transbordo> m_transbordos;
    QHash<QString, lxw_format*> m_formatos;
};

// A worksheet name Excel accepts: at most 31 characters, none of []:*?/\.
QString nomePlanilha(const QString& titulo) {
    QString nome = titulo;
    for (const QChar c : u"[]:*?/\\"_s)
        nome.replace(c, u' ');
    nome = nome.simplified().left(31);
    return nome.isEmpty() ? u"Relatório"_s : nome;
}

} // namespace

void gravarXlsx(const RelatorioCompilado& compilado, const QString& caminho) {
    // Written beside the target and moved over it at the end, so that a failure never leaves a
    // half-written spreadsheet under the report's name.
    const QFileInfo destino(caminho);
    const QString parcial =
        destino.absoluteDir().filePath(u".%1.parcial"_s.arg(destino.fileName()));
    const QByteArray nomeParcial = QFile::encodeName(parcial);
    lxw_workbook* pastaTrabalho = workbook_new(nomeParcial.constData());
    if (!pastaTrabalho)
        throw ErroAplicacao(u"Não foi possível gravar a planilha %1."_s.arg(caminho));
    lxw_worksheet* planilha = workbook_add_worksheet(
        pastaTrabalho, nomePlanilha(compilado.modelo->titulo).toUtf8().constData());
    SaidaXlsx saida(pastaTrabalho, planilha, compilado);
    saida.gravarLinhas(compilado.cabecalhoPlanilha);
    compilado.percorrer(saida);
    saida.concluir();
    const lxw_error erro = workbook_close(pastaTrabalho);
    if (erro != LXW_NO_ERROR) {
        QFile::remove(parcial);
        throw ErroAplicacao(u"Não foi possível gravar a planilha %1: %2"_s.arg(
            caminho, QString::fromUtf8(lxw_strerror(erro))));
    }
    if (std::rename(nomeParcial.constData(), QFile::encodeName(caminho).constData()) != 0) {
        QFile::remove(parcial);
        throw ErroAplicacao(u"Não foi possível gravar a planilha %1."_s.arg(caminho));
    }
}
