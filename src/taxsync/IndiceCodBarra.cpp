#include "IndiceCodBarra.h"

IndiceCodBarra::IndiceCodBarra(const ConjuntoLinhas& linhas, int colunaCodBarra) {
    m_linhas.reserve(linhas.quantidadeLinhas());
    for (int i = 0; i < linhas.quantidadeLinhas(); ++i) {
        const QStringView codBarra = linhas.trecho(i, colunaCodBarra);
        if (!m_linhas.contains(codBarra)) m_linhas.insert(codBarra, i);
    }
}
