#pragma once

#include "RowSet.h"

#include <QString>
#include <vector>

// The cloud rows by barcode, for the apply's lookup of each ERP product: the row numbers
// sorted on the barcode text (exact, character by character; the server's own order follows
// its collation, which ignores case), so one lookup is a binary search instead of a pass over
// all rows. Of two rows with the same barcode the one that comes first in the rows is found.
class IndiceCodBarra {
public:
    IndiceCodBarra(const RowSet& linhas, int colunaCodBarra);

    // The row whose barcode equals `codBarra` exactly, or -1.
    int localizar(QStringView codBarra) const;

private:
    const RowSet& m_linhas;
    int m_coluna;
    std::vector<int> m_ordem;
};
