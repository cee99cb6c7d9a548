#pragma once

#include "TributosNuvem.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

// The downloaded cloud rows as a read-only table: one column per field of
// TributosNuvem::campos() (the grid's fixed fields, then the IBS/CBS ones), headed by the
// grid captions (the field name where there is none). SQL NULL is an invalid QVariant.
class ModeloTributos : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the rows (a reset of the model).
    void definirTributos(TributosNuvem tributos);
    const TributosNuvem& tributos() const { return m_tributos; }
    // Puts the row as the cloud holds it after a save in place of row `linha` (columns matched
    // by name); the row keeps its place, views are told that its cells changed.
    void substituirLinha(int linha, const RefLinha& gravada);
    // Column of a field by name (without regard to case), or -1.
    int coluna(const QString& campo) const;

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;

private:
    TributosNuvem m_tributos;
};

// The grid's search: rows whose upper-cased description or whose barcode is LIKE
// "%<text>%" ("%" any run of characters, "_" any one character, everything else itself,
// case counting). The search field upper-cases what is typed, so the description matches
// without regard to case and the barcode by its characters; an empty text shows every row
// but those with neither description nor barcode. Works on the rows held, no query.
class TributosFiltro : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void definirPesquisa(const QString& texto);

protected:
    bool filterAcceptsRow(int linhaOrigem, const QModelIndex& paiOrigem) const override;

private:
    QString m_pesquisa;
    QString m_padrao = QStringLiteral("%%");
};

// SQL LIKE without an escape character: "%" matches any run of characters, "_" any one.
bool casaLike(QStringView texto, QStringView padrao);
