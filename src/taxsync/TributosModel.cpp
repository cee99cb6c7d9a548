#include "TributosModel.h"

using namespace Qt::StringLiterals;

void TributosModel::setTributos(TributosNuvem tributos) {
    beginResetModel();
    m_tributos = std::move(tributos);
    endResetModel();
}

void TributosModel::substituirLinha(int linha, const RowRef& gravada) {
    // Taking the rows out first leaves them unshared, so the change copies no other row.
    RowSet linhas = m_tributos.linhas();
    m_tributos = {};
    linhas.setRow(linha, gravada);
    m_tributos = TributosNuvem(std::move(linhas));
    emit dataChanged(index(linha, 0), index(linha, columnCount() - 1));
}

int TributosModel::coluna(const QString& campo) const {
    const QStringList& campos = m_tributos.campos();
    for (int i = 0; i < campos.size(); ++i) {
        if (campos[i].compare(campo, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

int TributosModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_tributos.quantidade();
}

int TributosModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_tributos.campos().size());
}

QVariant TributosModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const RowSet& linhas = m_tributos.linhas();
    const int coluna = m_tributos.colunaDe(index.column());
    if (linhas.isNull(index.row(), coluna)) return {};
    return linhas.text(index.row(), coluna);
}

QVariant TributosModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The caption also as the header's tip, for a column the user made narrow.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole) ||
        section < 0 || section >= m_tributos.campos().size()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const auto& fixos = TributosNuvem::camposFixos();
    if (section < fixos.size() && !fixos[section].titulo.isEmpty()) return fixos[section].titulo;
    return m_tributos.campos()[section];
}

void TributosFiltro::setPesquisa(const QString& texto) {
    m_pesquisa = texto;
    m_padrao = u'%' + texto + u'%';
    invalidateRowsFilter();
}

bool TributosFiltro::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const auto* modelo = qobject_cast<const TributosModel*>(sourceModel());
    if (!modelo || sourceParent.isValid()) return true;
    const RowSet& linhas = modelo->tributos().linhas();
    const int descricao = linhas.indexOf(u"descricao"_s);
    const int codbarra = linhas.indexOf(u"codbarra"_s);
    // A NULL is like nothing, as in SQL.
    const auto parecido = [&](int coluna, bool maiusculas) {
        if (coluna < 0 || linhas.isNull(sourceRow, coluna)) return false;
        const QStringView texto = linhas.trecho(sourceRow, coluna);
        return maiusculas ? sqlLike(texto.toString().toUpper(), m_padrao)
                          : sqlLike(texto, m_padrao);
    };
    return parecido(descricao, true) || parecido(codbarra, false);
}

bool sqlLike(QStringView text, QStringView pattern) {
    // Greedy match with one backtracking point: the last "%" seen.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == u'_' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}
