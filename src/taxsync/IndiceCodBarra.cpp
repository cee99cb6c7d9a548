#include "IndiceCodBarra.h"

IndiceCodBarra::IndiceCodBarra(const RowSet& linhas, int colunaCodBarra) {
    m_linhas.reserve(linhas.rowCount());
    for (int i = 0; i < linhas.rowCount(); ++i) {
        const QStringView codBarra = linhas.trecho(i, colunaCodBarra);
        if (!m_linhas.contains(codBarra)) m_linhas.insert(codBarra, i);
    }
}
