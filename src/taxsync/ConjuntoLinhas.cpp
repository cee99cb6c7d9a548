#include "ConjuntoLinhas.h"

#include "BancoDados.h"
#include "ErroAplicacao.h"
#include "ErroConexao.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

ConjuntoLinhas::Tipo tipoDe(const QMetaType& tipo) {
    if (tipo.id() == QMetaType::Double || tipo.id() == QMetaType::Float)
        return ConjuntoLinhas::Tipo::Numero;
    if (tipo.id() == QMetaType::Bool || BancoDados::ehTipoInteiro(tipo))
        return ConjuntoLinhas::Tipo::Inteiro;
    return ConjuntoLinhas::Tipo::Texto;
}

} // namespace

ConjuntoLinhas::ConjuntoLinhas(QList<Coluna> colunas, QChar separadorDecimal)
    : m_colunas(std::move(colunas)), m_separadorDecimal(separadorDecimal) {
    // Backwards, so that of two columns of the same name the first one is found by name.
    for (int c = int(m_colunas.size()) - 1; c >= 0; --c)
        m_porNomeMinusculo.insert(m_colunas[c].nome.toLower(), c);
}

ConjuntoLinhas ConjuntoLinhas::consultar(const QSqlDatabase& banco, const QString& sql,
                                         const QVariantMap& parametros, QChar separadorDecimal,
                                         const QStringList& somente) {
    BancoDados::Instrucao instrucao(banco, sql, true);
    return ler(instrucao.executar(parametros), separadorDecimal, somente);
}

ConjuntoLinhas ConjuntoLinhas::ler(QSqlQuery& q, QChar separadorDecimal,
                                   const QStringList& somente) {
    // The columns are worked out once; each row is then read field by field into one string.
    const BancoDados::LeituraCampos leitura(q);
    QList<Coluna> colunas;
    std::vector<int> campos; // the result's field of each column kept
    std::vector<bool> trocarPonto;
    for (int c = 0; c < leitura.quantidade(); ++c) {
        if (!somente.isEmpty() && !somente.contains(leitura.nome(c), Qt::CaseInsensitive)) continue;
        colunas.append({leitura.nome(c), tipoDe(leitura.tipo(c)), leitura.larguraFixa(c)});
        campos.push_back(c);
        trocarPonto.push_back(separadorDecimal != u'.' && colunas.constLast().tipo == Tipo::Numero);
    }
    ConjuntoLinhas conjunto(colunas, separadorDecimal);
    const int quantidade = int(colunas.size());
    // The cloud's driver knows the number of rows beforehand; the ERP's does not.
    if (q.size() > 0) conjunto.m_fins.reserve(qsizetype(q.size()) * quantidade);
    QString linha;
    linha.reserve(512);
    while (q.next()) {
        // Room for the row's ends, grown by halves of what is there.
        const qsizetype base = conjunto.m_fins.size();
        if (conjunto.m_fins.capacity() < base + quantidade)
            conjunto.m_fins.reserve(std::max(base + quantidade, base + base / 2 + 1024));
        conjunto.m_fins.resize(base + quantidade);
        quint32* fins = conjunto.m_fins.data() + base;
        linha.resize(0);
        for (int c = 0; c < quantidade; ++c) {
            const qsizetype inicio = linha.size();
            const bool nula = !leitura.acrescentar(q, campos[std::size_t(c)], linha);
            if (trocarPonto[std::size_t(c)]) {
                const qsizetype ponto = linha.indexOf(u'.', inicio);
                if (ponto >= 0) linha[ponto] = separadorDecimal;
            }
            fins[c] = quint32(linha.size()) | (nula ? nulo : 0);
        }
        // A copy of its own size: the working string keeps its room for the next row.
        conjunto.m_linhas.append(QString(linha.constData(), linha.size()));
    }
    if (q.lastError().isValid()) {
        LancarErroInstrucao(q, u"Erro ao ler o resultado da consulta: %1\n%2"_s.arg(
                                   q.lastError().text(), q.lastQuery()));
    }
    return conjunto;
}

void ConjuntoLinhas::gravarLinha(int linha, const QStringList& textos, const QList<bool>& nulos) {
    QString juntos;
    QList<quint32> fins;
    for (int c = 0; c < m_colunas.size(); ++c) {
        const bool nula = nulos.value(c, false);
        if (!nula) juntos.append(textos.value(c));
        fins.append(quint32(juntos.size()) | (nula ? nulo : 0));
    }
    if (linha == quantidadeLinhas()) {
        m_linhas.append(juntos);
        m_fins.append(fins);
    } else {
        m_linhas[linha] = juntos;
        std::copy(fins.cbegin(), fins.cend(), m_fins.begin() + posicao(linha, 0));
    }
}

void ConjuntoLinhas::acrescentarLinha(const QStringList& textos, const QList<bool>& nulos) {
    QStringList ajustados = textos;
    for (int c = 0; c < m_colunas.size() && c < ajustados.size(); ++c) {
        if (m_colunas[c].tipo == Tipo::Numero && m_separadorDecimal != u'.')
            ajustados[c].replace(u'.', m_separadorDecimal);
    }
    gravarLinha(quantidadeLinhas(), ajustados, nulos);
}

void ConjuntoLinhas::trocarLinha(int linha, const RefLinha& origem) {
    const ConjuntoLinhas& de = origem.conjunto();
    QStringList textos;
    QList<bool> nulos;
    for (int c = 0; c < m_colunas.size(); ++c) {
        const int f = de.indiceDe(m_colunas[c].nome);
        textos.append(f < 0 ? texto(linha, c) : de.texto(origem.linha(), f));
        nulos.append(f < 0 ? ehNulo(linha, c) : de.ehNulo(origem.linha(), f));
    }
    gravarLinha(linha, textos, nulos);
}

void ConjuntoLinhas::acrescentarLinhas(const ConjuntoLinhas& outras) {
    bool mesmas = outras.m_colunas.size() == m_colunas.size();
    for (int c = 0; mesmas && c < m_colunas.size(); ++c)
        mesmas = outras.m_colunas[c].nome == m_colunas[c].nome;
    if (!mesmas) throw ErroAplicacao(u"As linhas acrescentadas não têm as mesmas colunas."_s);
    m_linhas.append(outras.m_linhas);
    m_fins.append(outras.m_fins);
}

QString ConjuntoLinhas::texto(int linha, int c) const {
    if (ehNulo(linha, c)) return {};
    const QStringView texto = trecho(linha, c);
    return texto.isEmpty() ? u""_s : texto.toString();
}

int ConjuntoLinhas::indiceDe(const QString& nome) const {
    const auto it = m_porNomeMinusculo.constFind(nome);
    if (it != m_porNomeMinusculo.cend()) return it.value();
    return m_porNomeMinusculo.value(nome.toLower(), -1);
}

int ConjuntoLinhas::exigirColuna(const QString& nome) const {
    const int c = indiceDe(nome);
    if (c < 0)
        throw ErroAplicacao(u"O campo \"%1\" não existe no resultado da consulta."_s.arg(nome));
    return c;
}

QVariant ConjuntoLinhas::valor(int linha, int c) const {
    if (ehNulo(linha, c)) return {};
    switch (m_colunas[c].tipo) {
    case Tipo::Numero: {
        QString simples = trecho(linha, c).toString();
        if (m_separadorDecimal != u'.') simples.replace(m_separadorDecimal, u'.');
        return simples.toDouble();
    }
    case Tipo::Inteiro:
        return trecho(linha, c).toLongLong();
    case Tipo::Texto:
        break;
    }
    return texto(linha, c);
}
