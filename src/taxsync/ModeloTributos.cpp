#include "ModeloTributos.h"

using namespace Qt::StringLiterals;

void ModeloTributos::definirTributos(TributosNuvem tributos) {
    beginResetModel();
    m_tributos = std::move(tributos);
    endResetModel();
}

void ModeloTributos::substituirLinha(int linha, const RefLinha& gravada) {
    // Taking the rows out first leaves them unshared, so the change copies no other row.
    ConjuntoLinhas linhas = m_tributos.linhas();
    m_tributos = {};
    linhas.trocarLinha(linha, gravada);
    m_tributos = TributosNuvem(std::move(linhas));
    emit dataChanged(index(linha, 0), index(linha, columnCount() - 1));
}

int ModeloTributos::coluna(const QString& campo) const {
    const QStringList& campos = m_tributos.campos();
    for (int i = 0; i < campos.size(); ++i) {
        if (campos[i].compare(campo, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

int ModeloTributos::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : m_tributos.quantidade();
}

int ModeloTributos::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : int(m_tributos.campos().size());
}

QVariant ModeloTributos::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || (papel != Qt::DisplayRole && papel != Qt::EditRole)) return {};
    const ConjuntoLinhas& linhas = m_tributos.linhas();
    const int coluna = m_tributos.colunaDe(indice.column());
    if (linhas.ehNulo(indice.row(), coluna)) return {};
    return linhas.texto(indice.row(), coluna);
}

QVariant ModeloTributos::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    // The caption also as the header's tip, for a column the user made narrow.
    if (orientacao != Qt::Horizontal || (papel != Qt::DisplayRole && papel != Qt::ToolTipRole) ||
        secao < 0 || secao >= m_tributos.campos().size()) {
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    }
    const auto& fixos = TributosNuvem::camposFixos();
    if (secao < fixos.size() && !fixos[secao].titulo.isEmpty()) return fixos[secao].titulo;
    return m_tributos.campos()[secao];
}

void TributosFiltro::definirPesquisa(const QString& texto) {
    m_pesquisa = texto;
    m_padrao = u'%' + texto + u'%';
    invalidateRowsFilter();
}

bool TributosFiltro::filterAcceptsRow(int linhaOrigem, const QModelIndex& paiOrigem) const {
    const auto* modelo = qobject_cast<const ModeloTributos*>(sourceModel());
    if (!modelo || paiOrigem.isValid()) return true;
    const ConjuntoLinhas& linhas = modelo->tributos().linhas();
    const int descricao = linhas.indiceDe(u"descricao"_s);
    const int codbarra = linhas.indiceDe(u"codbarra"_s);
    // A NULL is like nothing, as in SQL.
    const auto parecido = [&](int coluna, bool maiusculas) {
        if (coluna < 0 || linhas.ehNulo(linhaOrigem, coluna)) return false;
        const QStringView texto = linhas.trecho(linhaOrigem, coluna);
        return maiusculas ? casaLike(texto.toString().toUpper(), m_padrao)
                          : casaLike(texto, m_padrao);
    };
    return parecido(descricao, true) || parecido(codbarra, false);
}

bool casaLike(QStringView texto, QStringView padrao) {
    // Greedy match with one backtracking point: the last "%" seen.
    qsizetype t = 0, p = 0, curingaP = -1, curingaT = 0;
    while (t < texto.size()) {
        if (p < padrao.size() && padrao[p] == u'%') {
            curingaP = p++;
            curingaT = t;
        } else if (p < padrao.size() && (padrao[p] == u'_' || padrao[p] == texto[t])) {
            ++p;
            ++t;
        } else if (curingaP >= 0) {
            p = curingaP + 1;
            t = ++curingaT;
        } else {
            return false;
        }
    }
    while (p < padrao.size() && padrao[p] == u'%')
        ++p;
    return p == padrao.size();
}
