#include "AtualizacaoEstoque.h"

#include "BancoDados.h"
#include "ErroAplicacao.h"
#include "ParametrosTributos.h"
#include "SqlTributos.h"

#include <QSqlError>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The IBS/CBS data of one document kind: its class code (looked up in tb_class_trib by the
// statement) and the values that go as the cloud field's own value.
struct DocumentoIBSCBS {
    QString classe;
    QStringList valores;
    EscritaProduto::Instrucao grava;
    EscritaProduto::Instrucao apaga;
};
const DocumentoIBSCBS& nfe() {
    static const DocumentoIBSCBS documento{
        u"class_trib_nfe"_s,
        {u"diferimento_cbs_nfe"_s, u"cod_cred_presu_cbs_nfe"_s, u"aliq_cred_presu_cbs_nfe"_s,
         u"diferimento_ibs_uf_nfe"_s, u"diferimento_ibs_mun_nfe"_s, u"cod_cred_presu_ibs_nfe"_s,
         u"aliq_cred_presu_ibs_nfe"_s, u"class_trib_regular_nfe"_s, u"deduz_cred_presu_cbs_nfe"_s,
         u"deduz_cred_presu_ibs_nfe"_s, u"ind_bem_movel_usado"_s},
        EscritaProduto::GravaNfe,
        EscritaProduto::ApagaNfe};
    return documento;
}
const DocumentoIBSCBS& nfce() {
    static const DocumentoIBSCBS documento{
        u"class_trib_nfce"_s,
        {u"diferimento_cbs_nfce"_s, u"diferimento_ibs_uf_nfce"_s, u"diferimento_ibs_mun_nfce"_s},
        EscritaProduto::GravaNfce,
        EscritaProduto::ApagaNfce};
    return documento;
}

QList<int> colunas(const ConjuntoLinhas& linhas, const QStringList& nomes) {
    QList<int> indices;
    for (const QString& nome : nomes)
        indices.append(linhas.exigirColuna(nome));
    return indices;
}

// Trailing blanks of a CHAR are padding, not data: such a value is compared without them.
QStringView semBrancosFinais(QStringView texto) {
    while (texto.endsWith(u' '))
        texto.chop(1);
    return texto;
}

} // namespace

ColunasAplicacao::ColunasAplicacao(const ConjuntoLinhas& local, const ConjuntoLinhas& nuvem)
    : m_local(local), m_nuvem(nuvem), m_ibscbs(local, nuvem),
      m_valoresNfe(colunas(nuvem, nfe().valores)), m_valoresNfce(colunas(nuvem, nfce().valores)),
      m_classeNfe(nuvem.exigirColuna(nfe().classe)),
      m_classeNfce(nuvem.exigirColuna(nfce().classe)),
      m_descricao(local.exigirColuna(u"descricao"_s)),
      m_idEstoque(local.exigirColuna(u"id_estoque"_s)),
      m_idIdentificador(local.exigirColuna(u"id_identificador"_s)),
      m_codBarra(local.exigirColuna(u"cod_barra"_s)) {
    for (std::size_t i = 0; i < classicos().size(); ++i) {
        const int erp = local.exigirColuna(classicos()[i].erp);
        m_classicos[i] = {erp, nuvem.exigirColuna(classicos()[i].nuvem),
                          local.coluna(erp).larguraFixa};
    }
}

const std::array<ColunasAplicacao::ParClassico, 14>& ColunasAplicacao::classicos() {
    using E = EscritaProduto;
    static const std::array<ParClassico, 14> pares{{
        {u"id_cti"_s, u"taxaicms_iss_contrib"_s, E::Estoque},
        {u"id_cti_cfe"_s, u"taxaicms_iss_fce_nfe"_s, E::Estoque},
        {u"cst"_s, u"cstnfe"_s, E::Produto},
        {u"csosn"_s, u"csosnnfe"_s, E::Produto},
        {u"cst_cfe"_s, u"cstcfe"_s, E::Produto},
        {u"csosn_cfe"_s, u"csosncfe"_s, E::Produto},
        {u"cod_ncm"_s, u"ncm"_s, E::Produto},
        {u"cod_cest"_s, u"cest"_s, E::Produto},
        {u"cofins"_s, u"perccofins"_s, E::Estoque, true},
        {u"pis"_s, u"percpis"_s, E::Estoque, true},
        {u"cst_cofins"_s, u"cstcofins"_s, E::Estoque},
        {u"cst_pis"_s, u"cstpis"_s, E::Estoque},
        {u"cfop"_s, u"cfopecf"_s, E::Estoque},
        {u"cfop_nf"_s, u"cfopnf"_s, E::Estoque},
    }};
    return pares;
}

const QStringList& ColunasAplicacao::camposNuvem() {
    static const QStringList campos = [] {
        QStringList nomes{u"codbarra"_s};
        for (const ParClassico& par : classicos())
            nomes << par.nuvem;
        return nomes + TabelaTributos::Nomes();
    }();
    return campos;
}

bool ColunasAplicacao::iguais(int Local, int Nuvem) const {
    for (const Classico& par : m_classicos) {
        const QStringView local = m_local.trecho(Local, par.local);
        const QStringView nuvem = m_nuvem.trecho(Nuvem, par.nuvem);
        if (local == nuvem) continue;
        // A CHAR stores "5102" and "5102 " alike, so writing the cloud's value would change
        // nothing; any other column keeps a trailing blank as data.
        if (!par.larguraFixa || semBrancosFinais(local) != semBrancosFinais(nuvem)) return false;
    }
    return !m_ibscbs.diferente(Local, Nuvem);
}

EscritaProduto ColunasAplicacao::escrita(int Local, int Nuvem) const {
    QVariantMap estoque{{u"id_estoque"_s, m_local.trecho(Local, m_idEstoque).toInt()}};
    QVariantMap produto{{u"id_identificador"_s, m_local.trecho(Local, m_idIdentificador).toInt()}};
    for (std::size_t i = 0; i < classicos().size(); ++i) {
        const ParClassico& par = classicos()[i];
        QVariantMap& parametros = par.tabela == EscritaProduto::Estoque ? estoque : produto;
        const QString valor = m_nuvem.texto(Nuvem, m_classicos[i].nuvem);
        if (par.taxa)
            ParamFloatOuNull(parametros, par.erp, valor);
        else
            ParamStrOuNull(parametros, par.erp, valor);
    }
    EscritaProduto escrita;
    escrita.passos = {{EscritaProduto::Estoque, estoque}, {EscritaProduto::Produto, produto}};
    AplicarIBSCBSNoEstoque(Local, Nuvem, escrita);
    return escrita;
}

void ColunasAplicacao::AplicarIBSCBSNoEstoque(int Local, int Nuvem, EscritaProduto& escrita) const {
    if (!m_ibscbs.sincronizado(Nuvem)) return;
    const QVariantMap chave{{u"id_estoque"_s, m_local.trecho(Local, m_idEstoque).toInt()}};
    const struct {
        const DocumentoIBSCBS& documento;
        int classe;
        const QList<int>& valores;
    } documentos[] = {{nfe(), m_classeNfe, m_valoresNfe}, {nfce(), m_classeNfce, m_valoresNfce}};
    for (const auto& [documento, classe, valores] : documentos) {
        const QString codigo = m_nuvem.texto(Nuvem, classe);
        // Without a class code the product has no IBS/CBS row of this kind.
        if (codigo.trimmed().isEmpty()) {
            escrita.passos.append({documento.apaga, chave});
            continue;
        }
        QVariantMap parametros = chave;
        ParamStrOuNull(parametros, documento.classe, codigo);
        for (qsizetype i = 0; i < valores.size(); ++i)
            ParamCampoOuNull(parametros, documento.valores[i], m_nuvem.valor(Nuvem, valores[i]));
        escrita.passos.append({documento.grava, parametros});
    }
}

struct AtualizacaoEstoque::Preparadas {
    std::array<std::optional<BancoDados::Instrucao>, EscritaProduto::Quantas> instrucoes;
};

AtualizacaoEstoque::AtualizacaoEstoque(const QSqlDatabase& conexao)
    : m_conexao(conexao), m_preparadas(std::make_unique<Preparadas>()) {}

AtualizacaoEstoque::~AtualizacaoEstoque() {
    if (!m_emTransacao) return;
    m_preparadas.reset();
    m_conexao.rollback();
}

void AtualizacaoEstoque::iniciarTransacao() {
    // A statement prepared outside the transaction would not run inside it.
    *m_preparadas = {};
    if (!m_conexao.transaction()) {
        throw ErroAplicacao(u"Não foi possível iniciar a transação no banco do ERP: "_s +
                            m_conexao.lastError().text());
    }
    m_emTransacao = true;
}

void AtualizacaoEstoque::confirmarTransacao() {
    // The driver cannot run a statement again once the transaction it was prepared in ends.
    *m_preparadas = {};
    m_emTransacao = false;
    if (!m_conexao.commit()) {
        const QString erro = m_conexao.lastError().text();
        m_conexao.rollback();
        throw ErroAplicacao(u"Não foi possível gravar as alterações no banco do ERP: "_s + erro);
    }
}

void AtualizacaoEstoque::executar(const EscritaProduto::Passo& passo) {
    std::optional<BancoDados::Instrucao>& preparada = m_preparadas->instrucoes[passo.instrucao];
    // In the order of EscritaProduto::Instrucao.
    static const std::array<QString, EscritaProduto::Quantas> sql{
        SqlTributos::atualizaEstoque(),   SqlTributos::atualizaProduto(),
        SqlTributos::gravaTributosNfe(),  SqlTributos::apagaTributosNfe(),
        SqlTributos::gravaTributosNfce(), SqlTributos::apagaTributosNfce(),
    };
    if (!preparada) preparada.emplace(m_conexao, sql[passo.instrucao]);
    try {
        preparada->executar(passo.parametros);
    } catch (const ErroAplicacao&) {
        preparada.reset(); // prepared again next time, on a sound connection
        throw;
    }
}

QString AtualizacaoEstoque::gravar(const EscritaProduto& escrita) {
    QString erro;
    for (const EscritaProduto::Passo& passo : escrita.passos) {
        try {
            executar(passo);
        } catch (const ErroAplicacao& e) {
            if (erro.isEmpty()) erro = e.mensagem();
            if (passo.instrucao != EscritaProduto::Estoque) break;
        }
    }
    return erro;
}
