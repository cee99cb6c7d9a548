#pragma once

#include "ConjuntoLinhas.h"

#include <QHash>
#include <QStringView>

// The cloud rows by barcode, for the apply's lookup of each ERP product: a hash of the barcode
// texts (exact, character by character; the server's own comparison ignores case), so one
// lookup costs the same whatever the number of rows. Of two rows with the same barcode the one
// that comes first in the rows is found. The rows must not change while the index is used.
class IndiceCodBarra {
public:
    IndiceCodBarra(const ConjuntoLinhas& linhas, int colunaCodBarra);

    // The row whose barcode equals `codBarra` exactly, or -1.
    int localizar(QStringView codBarra) const { return m_linhas.value(codBarra, -1); }

private:
    QHash<QStringView, int> m_linhas;
};
