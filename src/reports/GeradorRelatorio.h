#pragma once

#include "ConjuntoDados.h"
#include "ModeloRelatorio.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <memory>

struct RelatorioCompilado;

// A text as the PDF prints it, in millimetres from the page's top left corner.
struct TextoImpresso {
    int pagina = 0;
    QRectF caixa;         // the item's box, grown and moved as its band laid it out
    QRectF tinta;         // where the letters stand: from the first line's top to the last's bottom
    QString texto;        // the printed lines, joined by line breaks
    bool cortado = false; // the text did not fit and ends in "…"
    bool reduzido = false; // a number too wide for its box, printed smaller to show whole
};

// A report: a template, its variables and the datasets it reads. preparar() checks the template
// against the datasets; the exports then write the prepared report. Works on any thread: it
// paints on QImage/QPdfWriter only.
class GeradorRelatorio {
public:
    explicit GeradorRelatorio(ModeloRelatorio modelo);
    ~GeradorRelatorio();
    GeradorRelatorio(const GeradorRelatorio&) = delete;
    GeradorRelatorio& operator=(const GeradorRelatorio&) = delete;

    // Sets a report variable to an expression: a text in single quotes with any inner quote
    // doubled ('Soluções: D''Ávila'), or a number. Raises ErroAplicacao for anything else. A
    // variable the template does not define is added.
    void definirVariavel(const QString& nome, const QString& expressao);
    // The text a variable holds (empty when it has none).
    QString variavel(const QString& nome) const;

    // Offers a dataset to the template under its name (a later one of the same name wins).
    void adicionarConjunto(const ConjuntoDados& conjunto);

    // Binds the template to the datasets and variables. Raises ErroAplicacao for a section whose
    // dataset was not offered and for any unknown field or variable in the template.
    void preparar();

    // Writes the prepared report. Raise ErroAplicacao when the file cannot be written.
    void exportarPdf(const QString& caminho) const;
    void exportarXlsx(const QString& caminho) const;

    // Pages the PDF of the prepared report has.
    int quantidadePaginas() const;
    // Every text the PDF of the prepared report prints, page by page, as it places it.
    QList<TextoImpresso> textosImpressos() const;

    const ModeloRelatorio& modelo() const { return m_modelo; }

    // A text as a quoted literal of the report's expressions: 'a''b' for a'b.
    static QString entreAspas(const QString& texto);

private:
    ModeloRelatorio m_modelo;
    QHash<QString, QString> m_variaveis;       // lower-case name → text
    QHash<QString, ConjuntoDados> m_conjuntos; // lower-case name → dataset
    std::unique_ptr<RelatorioCompilado> m_compilado;
};
