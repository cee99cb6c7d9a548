#pragma once

#include "ConjuntoDados.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

// The text of a template item compiled against the report's datasets and variables: literal
// parts and [expressions] (rels/README.md lists them). Compiling checks every reference, so
// that a template naming an unknown field fails before any file is written.

// Where the walk of a report stands when an item is shown.
struct PosicaoRelatorio {
    const ConjuntoDados* conjunto = nullptr; // the section's dataset, if any
    qsizetype linha = 0;                     // current row of that dataset
    qsizetype inicioIntervalo = 0;           // rows summed by SUM/COUNT: [begin, end)
    qsizetype fimIntervalo = 0;
    int pagina = 1;
    int paginas = 1;
};

// What an expression may refer to.
struct EscopoRelatorio {
    QHash<QString, QString> variaveis;              // lower-case name → value
    QHash<QString, const ConjuntoDados*> conjuntos; // lower-case name → dataset
    const ConjuntoDados* secao = nullptr;           // dataset of bare field names
};

class TextoCompilado {
public:
    TextoCompilado() = default;
    // Raises ErroAplicacao (naming `onde`) for an unknown variable, dataset or field.
    TextoCompilado(const QString& texto, const QString& formato, const EscopoRelatorio& escopo,
                   const QString& onde);

    // The item's text with every expression formatted.
    QString texto(const PosicaoRelatorio& posicao) const;
    // True when the text is one expression and nothing else: its value can then be written
    // with its own type (a number cell, a date cell).
    bool valorUnico() const { return m_partes.size() == 1 && m_partes[0].tipo != Tipo::Literal; }
    // The value of a single-expression text (see valorUnico()).
    QVariant valor(const PosicaoRelatorio& posicao) const;
    const QString& formato() const { return m_formato; }

private:
    enum class Tipo { Literal, Campo, Soma, Contagem, Pagina, Paginas };
    struct Parte {
        Tipo tipo = Tipo::Literal;
        QString literal;
        const ConjuntoDados* conjunto = nullptr; // nullptr: the section's dataset
        int campo = -1;
    };
    QVariant valorParte(const Parte& parte, const PosicaoRelatorio& posicao) const;

    QList<Parte> m_partes;
    QString m_formato;
};

// `valor` as the report shows it, in the Brazilian Portuguese locale. Numbers follow a format
// such as "#,##0.00" (the number of zeros after the point gives the decimals, a comma asks for
// thousands separators); decimals default to "#,##0.00", integers to plain digits; dates
// follow "dd/mm/yyyy" (the default).
QString formatarValorRelatorio(const QVariant& valor, const QString& formato);
