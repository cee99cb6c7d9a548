#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QSqlQuery;

// A named table of rows that a report template reaches by its name. The rows are held once
// and shared: a sorted copy or a copy under another name only carries its own row order, so
// several report datasets can show one query result in different orders cheaply.

enum class TipoCampo { Inteiro, Texto, Data, Decimal, Bytes };

struct CampoDados {
    QString nome; // upper case, as the templates write it
    TipoCampo tipo = TipoCampo::Texto;
    int tamanho = 0; // texts: the longest value kept (0: no limit)
};

class ConjuntoDados {
public:
    ConjuntoDados() = default;
    ConjuntoDados(const QString& nome, const QList<CampoDados>& campos);

    const QString& nome() const { return m_nome; }
    const QList<CampoDados>& campos() const { return m_tabela->campos; }
    // Index of a field by name, without regard to case; -1 when absent or hidden.
    int indiceCampo(const QString& nome) const;

    qsizetype quantidadeLinhas() const { return qsizetype(m_ordem.size()); }
    // The value of `campo` in the row at position `linha` of this dataset's order. Integers
    // come as qlonglong, decimals as double, dates as QDate, texts as QString, bytes as
    // QByteArray; SQL NULL as an invalid QVariant.
    const QVariant& valor(qsizetype linha, int campo) const;

    // Appends a row (one value per field, already of the field's type).
    void acrescentarLinha(std::vector<QVariant> valores);

    // A copy under another name, sharing the rows.
    ConjuntoDados renomeado(const QString& nome) const;
    // A copy sorted on one field (stable: rows with equal values keep their order; empty
    // values first), sharing the rows.
    ConjuntoDados ordenadoPor(const QString& campo) const;
    // A copy that does not offer the named fields.
    ConjuntoDados sem(const QStringList& camposOcultos) const;

    // Reads every row of an executed query. `colunas` gives a field per result column in
    // select order; a column whose field has an empty name is read by nobody (it served the
    // query's grouping or order). Texts are cut to the field's length.
    static ConjuntoDados daConsulta(const QString& nome, const QList<CampoDados>& colunas,
                                    QSqlQuery& consulta);

private:
    struct Tabela {
        QList<CampoDados> campos;
        std::vector<QVariant> celulas; // row after row
    };

    QString m_nome;
    std::shared_ptr<Tabela> m_tabela = std::make_shared<Tabela>();
    std::vector<qsizetype> m_ordem; // row numbers of m_tabela in this dataset's order
    QStringList m_ocultos;
};
