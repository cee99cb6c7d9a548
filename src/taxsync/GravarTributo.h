#pragma once

#include "ConjuntoLinhas.h"

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>

// Writing one cloud row back after the editor changed it.

// A column of `tributos` that the editor changes, as it is stored.
struct CampoEditor {
    enum class Tipo {
        Texto,   // stored as typed
        Taxa,    // a rate kept as text with a decimal comma ("7,6"), stored trimmed
        Decimal, // a DECIMAL column: a number with a decimal comma, blank → NULL
    };
    QString nome;
    QString rotulo; // names the value in messages
    Tipo tipo;
    int tamanho;      // most characters the column holds (0: a number)
    bool obrigatorio; // may not be blank
};

// The editor's columns: the description, barcode and fourteen classic values, then the
// sixteen IBS/CBS values in table order.
const QList<CampoEditor>& CamposEditor();

// Writes the editor's values of `linha` (a row as the download read it, decimal comma) back to
// the cloud table by its `id`: one update of the columns whose value differs from the row's
// (a NULL equals the empty text) and of `ibs_cbs_sincronizado`, which becomes 1 in any case.
// `valores` holds the texts of CamposEditor() by column name; a missing one counts as
// unchanged. Returns the row as the table holds it afterwards (decimal comma).
// Throws ErroAplicacao with a message for the user, writing nothing, when a changed value is not
// valid (a blank barcode, a number that is not written with a decimal comma, a number with more
// decimals than its column keeps), when the new barcode belongs to another row of the same
// reseller and regime, when the row no longer exists, or with the server's text when the cloud
// fails; a text too long for its column is such a failure, never cut, on a connection of
// BancoDados::abrirMySql (strict whatever the table's engine and the server's modes).
// ErroConexao when the link to the server failed, which closes `dadosWeb` until the next call
// opens it again, with the same session set-up.
ConjuntoLinhas GravarTributo(const QSqlDatabase& dadosWeb, const RefLinha& linha,
                             const QMap<QString, QString>& valores);
