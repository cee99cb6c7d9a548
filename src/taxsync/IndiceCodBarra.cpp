#include "IndiceCodBarra.h"

#include <algorithm>
#include <numeric>

IndiceCodBarra::IndiceCodBarra(const RowSet& linhas, int colunaCodBarra)
    : m_linhas(linhas), m_coluna(colunaCodBarra), m_ordem(size_t(linhas.rowCount())) {
    std::iota(m_ordem.begin(), m_ordem.end(), 0);
    std::stable_sort(m_ordem.begin(), m_ordem.end(), [this](int a, int b) {
        return m_linhas.trecho(a, m_coluna) < m_linhas.trecho(b, m_coluna);
    });
}

int IndiceCodBarra::localizar(QStringView codBarra) const {
    const auto it = std::lower_bound(
        m_ordem.begin(), m_ordem.end(), codBarra,
        [this](int linha, QStringView chave) { return m_linhas.trecho(linha, m_coluna) < chave; });
    if (it == m_ordem.end() || m_linhas.trecho(*it, m_coluna) != codBarra) return -1;
    return *it;
}
