#include "GeradorRelatorio.h"

#include "ErroAplicacao.h"
#include "RelatorioCompilado.h"

#include <QRegularExpression>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The text of a variable expression: a quoted literal ('' inside stands for one quote) or a
// number; nullopt for anything else.
std::optional<QString> literalDe(const QString& expressao) {
    const QString e = expressao.trimmed();
    if (e.size() >= 2 && e.startsWith(u'\'') && e.endsWith(u'\'')) {
        const QString interno = e.mid(1, e.size() - 2);
        // Every quote inside must come doubled.
        QString resto = interno;
        resto.replace(u"''"_s, QString());
        if (resto.contains(u'\'')) return std::nullopt;
        return QString(interno).replace(u"''"_s, u"'"_s);
    }
    static const QRegularExpression numero(u"^-?\\d+([.,]\\d+)?$"_s);
    if (numero.match(e).hasMatch()) return e;
    return std::nullopt;
}

FaixaCompilada compilarFaixa(const FaixaModelo& faixa, const EscopoRelatorio& escopo,
                             const QString& onde) {
    FaixaCompilada compilado;
    compilado.faixa = &faixa;
    for (qsizetype i = 0; i < faixa.itens.size(); ++i) {
        const ItemModelo& item = faixa.itens[i];
        const QString aqui = u"%1, item %2"_s.arg(onde).arg(i + 1);
        ItemCompilado m;
        m.item = &item;
        if (item.tipo == TipoItem::Texto) {
            m.texto = TextoCompilado(item.texto, item.formato, escopo, aqui);
        } else if (item.tipo == TipoItem::Imagem) {
            const QString nome = item.texto.section(u'.', 0, 0).trimmed().toLower();
            m.conjuntoImagem = escopo.conjuntos.value(nome);
            m.campoImagem =
                m.conjuntoImagem
                    ? m.conjuntoImagem->indiceCampo(item.texto.section(u'.', 1).trimmed())
                    : -1;
            if (m.campoImagem < 0) {
                throw ErroAplicacao(u"Modelo de relatório: %1: imagem \"%2\" não encontrada"_s.arg(
                    aqui, item.texto));
            }
        }
        compilado.cresce = compilado.cresce || item.quebraLinhas;
        compilado.itens.append(m);
    }
    return compilado;
}

} // namespace

GeradorRelatorio::GeradorRelatorio(ModeloRelatorio modelo) : m_modelo(std::move(modelo)) {
    for (auto it = m_modelo.variaveis.cbegin(); it != m_modelo.variaveis.cend(); ++it)
        definirVariavel(it.key(), it.value());
}

GeradorRelatorio::~GeradorRelatorio() = default;

QString GeradorRelatorio::entreAspas(const QString& texto) {
    return u'\'' + QString(texto).replace(u"'"_s, u"''"_s) + u'\'';
}

void GeradorRelatorio::definirVariavel(const QString& nome, const QString& expressao) {
    const auto valor = literalDe(expressao);
    if (!valor) {
        throw ErroAplicacao(
            u"Valor inválido para a variável %1 do relatório: %2"_s.arg(nome, expressao));
    }
    m_variaveis.insert(nome.toLower(), *valor);
    m_compilado.reset();
}

QString GeradorRelatorio::variavel(const QString& nome) const {
    return m_variaveis.value(nome.toLower());
}

void GeradorRelatorio::adicionarConjunto(const ConjuntoDados& conjunto) {
    m_conjuntos.insert(conjunto.nome().toLower(), conjunto);
    m_compilado.reset();
}

void GeradorRelatorio::preparar() {
    auto compilado = std::make_unique<RelatorioCompilado>();
    compilado->modelo = &m_modelo;
    compilado->escopo.variaveis = m_variaveis;
    for (auto it = m_conjuntos.cbegin(); it != m_conjuntos.cend(); ++it)
        compilado->escopo.conjuntos.insert(it.key(), &it.value());

    const QString titulo = m_modelo.titulo.isEmpty() ? u"relatório"_s : m_modelo.titulo;
    compilado->cabecalhoPagina =
        compilarFaixa(m_modelo.cabecalhoPagina, compilado->escopo, u"cabeçalho da página"_s);
    compilado->rodapePagina =
        compilarFaixa(m_modelo.rodapePagina, compilado->escopo, u"rodapé da página"_s);
    for (qsizetype i = 0; i < m_modelo.cabecalhoPlanilha.size(); ++i) {
        compilado->cabecalhoPlanilha.append(TextoCompilado(
            m_modelo.cabecalhoPlanilha[i], {}, compilado->escopo, u"sheetHeader %1"_s.arg(i + 1)));
    }
    for (qsizetype i = 0; i < m_modelo.secoes.size(); ++i) {
        const SecaoModelo& origem = m_modelo.secoes[i];
        const QString onde = u"seção %1 (%2)"_s.arg(i + 1).arg(origem.conjunto);
        const auto achado = m_conjuntos.constFind(origem.conjunto.toLower());
        if (achado == m_conjuntos.cend()) {
            throw ErroAplicacao(
                u"Modelo de relatório \"%1\": %2: conjunto de dados desconhecido"_s.arg(titulo,
                                                                                        onde));
        }
        auto secao = std::make_unique<SecaoCompilada>();
        secao->origem = &origem;
        secao->dados = *achado;
        for (const QString& campo : {origem.campoOrdem, origem.campoGrupo}) {
            if (!campo.isEmpty() && secao->dados.indiceCampo(campo) < 0) {
                throw ErroAplicacao(u"Modelo de relatório \"%1\": %2: o campo %3 não existe"_s.arg(
                    titulo, onde, campo));
            }
        }
        if (!origem.campoOrdem.isEmpty())
            secao->dados = secao->dados.ordenadoPor(origem.campoOrdem);
        secao->campoGrupo =
            origem.campoGrupo.isEmpty() ? -1 : secao->dados.indiceCampo(origem.campoGrupo);
        EscopoRelatorio escopo = compilado->escopo;
        escopo.secao = &secao->dados;
        secao->titulo = compilarFaixa(origem.titulo, escopo, onde + u", título"_s);
        secao->cabecalho = compilarFaixa(origem.cabecalho, escopo, onde + u", cabeçalho"_s);
        secao->cabecalhoGrupo = compilarFaixa(origem.cabecalhoGrupo, escopo, onde + u", grupo"_s);
        secao->detalhe = compilarFaixa(origem.detalhe, escopo, onde + u", detalhe"_s);
        secao->rodapeGrupo =
            compilarFaixa(origem.rodapeGrupo, escopo, onde + u", rodapé do grupo"_s);
        secao->resumo = compilarFaixa(origem.resumo, escopo, onde + u", resumo"_s);
        compilado->secoes.push_back(std::move(secao));
    }
    m_compilado = std::move(compilado);
}

void GeradorRelatorio::exportarPdf(const QString& caminho) const {
    if (!m_compilado) throw ErroAplicacao(u"O relatório não foi preparado."_s);
    gravarPdf(*m_compilado, caminho);
}

void GeradorRelatorio::exportarXlsx(const QString& caminho) const {
    if (!m_compilado) throw ErroAplicacao(u"O relatório não foi preparado."_s);
    gravarXlsx(*m_compilado, caminho);
}

int GeradorRelatorio::quantidadePaginas() const {
    if (!m_compilado) throw ErroAplicacao(u"O relatório não foi preparado."_s);
    return contarPaginasPdf(*m_compilado);
}

QList<TextoImpresso> GeradorRelatorio::textosImpressos() const {
    if (!m_compilado) throw ErroAplicacao(u"O relatório não foi preparado."_s);
    return textosPdf(*m_compilado);
}

qsizetype SecaoCompilada::fimGrupo(qsizetype linha) const {
    const qsizetype linhas = dados.quantidadeLinhas();
    if (campoGrupo < 0) return linhas;
    const QVariant& chave = dados.valor(linha, campoGrupo);
    qsizetype fim = linha + 1;
    while (fim < linhas && dados.valor(fim, campoGrupo) == chave)
        ++fim;
    return fim;
}

void RelatorioCompilado::percorrer(SaidaRelatorio& saida) const {
    for (const auto& s : secoes) {
        const SecaoCompilada& secao = *s;
        const qsizetype linhas = secao.dados.quantidadeLinhas();
        PosicaoRelatorio posicao;
        posicao.conjunto = &secao.dados;
        posicao.fimIntervalo = linhas;
        saida.inicioSecao(secao);
        if (secao.titulo.presente()) saida.faixa(secao, secao.titulo, PapelFaixa::Titulo, posicao);
        if (secao.cabecalho.presente())
            saida.faixa(secao, secao.cabecalho, PapelFaixa::Cabecalho, posicao);

        qsizetype fimGrupo = linhas;
        for (qsizetype r = 0; r < linhas; ++r) {
            posicao.linha = r;
            if (secao.campoGrupo >= 0 && (r == 0 || r == fimGrupo)) {
                fimGrupo = secao.fimGrupo(r);
                posicao.inicioIntervalo = r;
                posicao.fimIntervalo = fimGrupo;
                if (secao.cabecalhoGrupo.presente())
                    saida.faixa(secao, secao.cabecalhoGrupo, PapelFaixa::CabecalhoGrupo, posicao);
            }
            if (secao.detalhe.presente())
                saida.faixa(secao, secao.detalhe, PapelFaixa::Detalhe, posicao);
            if (secao.campoGrupo >= 0 && r + 1 == fimGrupo && secao.rodapeGrupo.presente())
                saida.faixa(secao, secao.rodapeGrupo, PapelFaixa::RodapeGrupo, posicao);
        }
        posicao.linha = linhas > 0 ? linhas - 1 : 0;
        posicao.inicioIntervalo = 0;
        posicao.fimIntervalo = linhas;
        if (secao.resumo.presente()) saida.faixa(secao, secao.resumo, PapelFaixa::Resumo, posicao);
    }
}
