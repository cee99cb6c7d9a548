#include "ConjuntoDados.h"

#include "BancoDados.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <numeric>

namespace {

const QVariant valorNulo;

// Order of two values of one field for sorting; an empty value comes first.
bool vemAntes(const QVariant& a, const QVariant& b) {
    if (!b.isValid()) return false;
    if (!a.isValid()) return true;
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}

QVariant lerValor(const QSqlQuery& q, int coluna, const CampoDados& campo) {
    if (q.isNull(coluna)) return {};
    switch (campo.tipo) {
    case TipoCampo::Inteiro:
        return q.value(coluna).toLongLong();
    case TipoCampo::Decimal:
        return q.value(coluna).toDouble();
    case TipoCampo::Data: {
        const QVariant v = q.value(coluna);
        return v.typeId() == QMetaType::QDateTime ? QVariant(v.toDateTime().date())
                                                  : QVariant(v.toDate());
    }
    case TipoCampo::Bytes:
        return q.value(coluna).toByteArray();
    case TipoCampo::Texto: {
        const QString texto = BancoDados::texto(q, coluna);
        return campo.tamanho > 0 ? texto.left(campo.tamanho) : texto;
    }
    }
    return {};
}

} // namespace

ConjuntoDados::ConjuntoDados(const QString& nome, const QList<CampoDados>& campos) : m_nome(nome) {
    m_tabela->campos = campos;
}

int ConjuntoDados::indiceCampo(const QString& nome) const {
    if (m_ocultos.contains(nome, Qt::CaseInsensitive)) return -1;
    const auto& campos = m_tabela->campos;
    for (int i = 0; i < campos.size(); ++i) {
        if (campos[i].nome.compare(nome, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

const QVariant& ConjuntoDados::valor(qsizetype linha, int campo) const {
    if (linha < 0 || linha >= quantidadeLinhas() || campo < 0 || campo >= m_tabela->campos.size())
        return valorNulo;
    return m_tabela->celulas[size_t(m_ordem[size_t(linha)] * m_tabela->campos.size() + campo)];
}

void ConjuntoDados::acrescentarLinha(std::vector<QVariant> valores) {
    const auto largura = size_t(m_tabela->campos.size());
    valores.resize(largura);
    m_ordem.push_back(qsizetype(m_tabela->celulas.size() / std::max<size_t>(largura, 1)));
    std::move(valores.begin(), valores.end(), std::back_inserter(m_tabela->celulas));
}

ConjuntoDados ConjuntoDados::renomeado(const QString& nome) const {
    ConjuntoDados copia = *this;
    copia.m_nome = nome;
    return copia;
}

ConjuntoDados ConjuntoDados::ordenadoPor(const QString& campo) const {
    ConjuntoDados copia = *this;
    const int indice = indiceCampo(campo);
    if (indice < 0) return copia;
    const auto largura = size_t(m_tabela->campos.size());
    const auto& celulas = m_tabela->celulas;
    std::stable_sort(copia.m_ordem.begin(), copia.m_ordem.end(), [&](qsizetype a, qsizetype b) {
        return vemAntes(celulas[size_t(a) * largura + size_t(indice)],
                        celulas[size_t(b) * largura + size_t(indice)]);
    });
    return copia;
}

ConjuntoDados ConjuntoDados::sem(const QStringList& camposOcultos) const {
    ConjuntoDados copia = *this;
    copia.m_ocultos += camposOcultos;
    return copia;
}

ConjuntoDados ConjuntoDados::daConsulta(const QString& nome, const QList<CampoDados>& colunas,
                                        QSqlQuery& consulta) {
    QList<CampoDados> campos;
    QList<int> colunasOrigem;
    for (int c = 0; c < colunas.size(); ++c) {
        if (colunas[c].nome.isEmpty()) continue;
        campos.append(colunas[c]);
        colunasOrigem.append(c);
    }
    ConjuntoDados conjunto(nome, campos);
    while (consulta.next()) {
        std::vector<QVariant> linha;
        linha.reserve(size_t(campos.size()));
        for (int f = 0; f < campos.size(); ++f)
            linha.push_back(lerValor(consulta, colunasOrigem[f], campos[f]));
        conjunto.acrescentarLinha(std::move(linha));
    }
    return conjunto;
}
