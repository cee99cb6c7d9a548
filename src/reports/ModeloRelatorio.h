#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QStringList>

// A report layout as read from its template file (format: rels/README.md). Positions and
// sizes are millimetres from the band's top left corner; font sizes are points.

enum class TipoItem { Texto, Imagem, Linha };
enum class AlinhamentoItem { Esquerda, Centro, Direita };

struct ItemModelo {
    TipoItem tipo = TipoItem::Texto;
    QRectF retangulo; // mm within the band
    QString texto;    // Text: literal text with [expressions]; Image: a field reference
    QString formato;  // number/date format of a lone expression ("#,##0.00", "dd/mm/yyyy")
    AlinhamentoItem alinhamento = AlinhamentoItem::Esquerda;
    double tamanhoFonte = 0; // 0: the report's size
    bool negrito = false;
    bool moldura = false; // a thin box around the item
    // Texts: breaks into lines at blanks to fit the width; the item and its band grow to show
    // every line, and the items below it move down.
    bool quebraLinhas = false;
};

struct FaixaModelo {
    double altura = 0; // mm; a band of height 0 is absent
    QList<ItemModelo> itens;
    bool presente() const { return altura > 0; }
};

// One list of the report: a dataset walked row by row, optionally in groups of consecutive
// rows with the same value of one field.
struct SecaoModelo {
    QString conjunto;
    QString campoOrdem;      // optional: the rows are shown sorted on this field
    QString campoGrupo;      // optional: a group ends where this field's value changes
    double espacoAntes = 0;  // mm left blank before the section (not at a page top)
    bool novaPagina = false; // the section starts on a new page
    FaixaModelo titulo;      // once, where the section starts
    FaixaModelo cabecalho;   // column captions: after the title and at the top of each page
    FaixaModelo cabecalhoGrupo;
    FaixaModelo detalhe;
    FaixaModelo rodapeGrupo;
    FaixaModelo resumo; // once, after the last row
};

struct ModeloRelatorio {
    QString titulo;
    bool paisagem = false;
    double margem = 10; // mm, all four sides
    QString familiaFonte = QStringLiteral("DejaVu Sans");
    double tamanhoFonte = 8;
    // Report variables: name → expression (a quoted text such as 'abc' or a number).
    QMap<QString, QString> variaveis;
    QStringList cabecalhoPlanilha; // lines written above the tables of a spreadsheet
    FaixaModelo cabecalhoPagina;
    FaixaModelo rodapePagina;
    QList<SecaoModelo> secoes;

    // Reads a template file. Raises ErroAplicacao naming the file when it is missing, unreadable
    // or not a valid template.
    static ModeloRelatorio carregar(const QString& caminho);
    // Reads a template from its text; `origem` names it in error messages.
    static ModeloRelatorio interpretar(const QByteArray& json, const QString& origem);
};
