#include "Sincronizar.h"

#include "AppError.h"
#include "Database.h"
#include "FormatosLoja.h"
#include "IndiceCodBarra.h"
#include "ParametrosTributos.h"
#include "SqlTributos.h"
#include "TabelaTributos.h"

#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString sqlNuvem =
    u"select * from tributos where cnpjrevenda = :cnpj and simples = :tipo order by codbarra asc"_s;

// The fourteen classic values, compared in this order: ERP field, cloud field. The ERP field
// names the parameter of the update of its table that takes the cloud value.
enum class Tabela { Estoque, Produto };
struct ParClassico {
    QString erp;
    QString nuvem;
    Tabela tabela;
    bool taxa = false; // a rate: a number written with a decimal comma
};
const std::array<ParClassico, 14> classicos{{
    {u"id_cti"_s, u"taxaicms_iss_contrib"_s, Tabela::Estoque},
    {u"id_cti_cfe"_s, u"taxaicms_iss_fce_nfe"_s, Tabela::Estoque},
    {u"cst"_s, u"cstnfe"_s, Tabela::Produto},
    {u"csosn"_s, u"csosnnfe"_s, Tabela::Produto},
    {u"cst_cfe"_s, u"cstcfe"_s, Tabela::Produto},
    {u"csosn_cfe"_s, u"csosncfe"_s, Tabela::Produto},
    {u"cod_ncm"_s, u"ncm"_s, Tabela::Produto},
    {u"cod_cest"_s, u"cest"_s, Tabela::Produto},
    {u"cofins"_s, u"perccofins"_s, Tabela::Estoque, true},
    {u"pis"_s, u"percpis"_s, Tabela::Estoque, true},
    {u"cst_cofins"_s, u"cstcofins"_s, Tabela::Estoque},
    {u"cst_pis"_s, u"cstpis"_s, Tabela::Estoque},
    {u"cfop"_s, u"cfopecf"_s, Tabela::Estoque},
    {u"cfop_nf"_s, u"cfopnf"_s, Tabela::Estoque},
}};

// The parameters of one table's update: its classic values from the cloud row.
QVariantMap classicosDaNuvem(Tabela tabela, const RowRef& Nuvem) {
    QVariantMap q;
    for (const ParClassico& par : classicos) {
        if (par.tabela != tabela) continue;
        if (par.taxa)
            ParamFloatOuNull(q, par.erp, Nuvem.text(par.nuvem));
        else
            ParamStrOuNull(q, par.erp, Nuvem.text(par.nuvem));
    }
    return q;
}

// The IBS/CBS data of one document kind: its class code (looked up in tb_class_trib by the
// statement) and the values that go as the cloud field's own value.
struct DocumentoIBSCBS {
    QString classe;
    QStringList valores;
};
const DocumentoIBSCBS nfe{
    u"class_trib_nfe"_s,
    {u"diferimento_cbs_nfe"_s, u"cod_cred_presu_cbs_nfe"_s, u"aliq_cred_presu_cbs_nfe"_s,
     u"diferimento_ibs_uf_nfe"_s, u"diferimento_ibs_mun_nfe"_s, u"cod_cred_presu_ibs_nfe"_s,
     u"aliq_cred_presu_ibs_nfe"_s, u"class_trib_regular_nfe"_s, u"deduz_cred_presu_cbs_nfe"_s,
     u"deduz_cred_presu_ibs_nfe"_s, u"ind_bem_movel_usado"_s}};
const DocumentoIBSCBS nfce{
    u"class_trib_nfce"_s,
    {u"diferimento_cbs_nfce"_s, u"diferimento_ibs_uf_nfce"_s, u"diferimento_ibs_mun_nfce"_s}};

QVariantMap chaveEstoque(const RowRef& Local) {
    return {{u"id_estoque"_s, Local.text(u"id_estoque"_s).toInt()}};
}

enum class Desfecho { Dispensado, Sincronizado, Falhou };

// One product with a cloud row: skipped when nothing differs, otherwise written. Writes the
// outcome line.
Desfecho compararEGravar(AtualizacaoEstoque& atualizacao, const RowRef& local, const RowRef& nuvem,
                         const QString& descricao, Memo memo, SaidaTributos& saida) {
    bool iguais = true;
    for (const ParClassico& par : classicos) {
        if (local.text(par.erp) != nuvem.text(par.nuvem)) {
            iguais = false;
            break;
        }
    }
    if (iguais && !ConfiguracaoIBSCBSDiferente(local, nuvem)) {
        saida.linhaMemo(memo, u"** Sincronização dispensada: "_s + descricao);
        return Desfecho::Dispensado;
    }
    // A failed tb_estoque write does not keep the product's other data from being written,
    // but the product is reported as failed, not as synchronised.
    QString erro;
    try {
        atualizacao.AtualizarEstoque(local, nuvem);
    } catch (const AppError& e) {
        erro = e.message();
    }
    try {
        atualizacao.AtualizarProduto(local, nuvem);
        atualizacao.AplicarIBSCBSNoEstoque(local, nuvem);
    } catch (const AppError& e) {
        if (erro.isEmpty()) erro = e.message();
    }
    if (!erro.isEmpty()) {
        saida.linhaMemo(memo, u"Erro ao sincronizar produto "_s + descricao + u": "_s + erro);
        return Desfecho::Falhou;
    }
    saida.linhaMemo(memo, u"Sincronizado produto: "_s + descricao + u" - OK"_s +
                              u" - Data/Hora "_s + FormatosLoja::dataHora());
    return Desfecho::Sincronizado;
}

QStringList resumo(bool robo, int qttot, int tot1, int tot2, int locNuvem) {
    return {
        QString(),
        QString(robo ? 54 : 49, u'*'),
        u"Produtos total no estoque.: "_s + QString::number(qttot),
        u"Produtos Sincronizados.: "_s + QString::number(tot1),
        u"Produtos Dispensados.: "_s + QString::number(tot2),
        QString(robo ? 28 : 48, u'-'),
        u"Produtos da base local processados.: "_s + QString::number(tot1 + tot2),
        QString(robo ? 50 : 54, u'*'),
        u"Produtos da base local localizados na núvem.: "_s + QString::number(locNuvem),
        u"Produtos da base local não localizados na núvem.: "_s + QString::number(qttot - locNuvem),
    };
}

} // namespace

struct AtualizacaoEstoque::Preparadas {
    std::array<std::optional<Database::Statement>, Quantas> instrucoes;
};

AtualizacaoEstoque::AtualizacaoEstoque(const QSqlDatabase& conexao)
    : m_conexao(conexao), m_preparadas(std::make_unique<Preparadas>()) {}

AtualizacaoEstoque::~AtualizacaoEstoque() = default;

void AtualizacaoEstoque::executar(Instrucao instrucao, const QVariantMap& parametros) {
    std::optional<Database::Statement>& preparada = m_preparadas->instrucoes[instrucao];
    // In the order of Instrucao.
    static const std::array<QString, Quantas> sql{
        SqlTributos::atualizaEstoque(),   SqlTributos::atualizaProduto(),
        SqlTributos::gravaTributosNfe(),  SqlTributos::apagaTributosNfe(),
        SqlTributos::gravaTributosNfce(), SqlTributos::apagaTributosNfce(),
    };
    if (!preparada) preparada.emplace(m_conexao, sql[instrucao]);
    try {
        preparada->run(parametros);
    } catch (const AppError&) {
        preparada.reset(); // prepared again next time, on a sound connection
        throw;
    }
}

void AtualizacaoEstoque::AtualizarEstoque(const RowRef& Local, const RowRef& Nuvem) {
    QVariantMap q = classicosDaNuvem(Tabela::Estoque, Nuvem);
    q.insert(chaveEstoque(Local));
    executar(Estoque, q);
}

void AtualizacaoEstoque::AtualizarProduto(const RowRef& Local, const RowRef& Nuvem) {
    QVariantMap q = classicosDaNuvem(Tabela::Produto, Nuvem);
    q.insert(u"id_identificador"_s, Local.text(u"id_identificador"_s).toInt());
    executar(Produto, q);
}

void AtualizacaoEstoque::AplicarIBSCBSNoEstoque(const RowRef& Local, const RowRef& Nuvem) {
    if (!IBSCBSSincronizado(Nuvem)) return;
    const struct {
        const DocumentoIBSCBS& documento;
        Instrucao grava;
        Instrucao apaga;
    } documentos[] = {{nfe, GravaNfe, ApagaNfe}, {nfce, GravaNfce, ApagaNfce}};
    for (const auto& [documento, grava, apaga] : documentos) {
        // Without a class code the product has no IBS/CBS row of this kind.
        if (Nuvem.text(documento.classe).trimmed().isEmpty()) {
            executar(apaga, chaveEstoque(Local));
            continue;
        }
        QVariantMap q = chaveEstoque(Local);
        ParamStrOuNull(q, documento.classe, Nuvem.text(documento.classe));
        for (const QString& campo : documento.valores)
            ParamCampoOuNull(q, campo, Nuvem.value(campo));
        executar(grava, q);
    }
}

void Sincronizar(int tp, const DadosTarefa& dados, bool& FSchemaIBSCBSVerificado,
                 SaidaTributos& saida, const PedidoParada& parar) {
    ValidarChaveRevenda(dados);
    const auto pararAgora = [&parar] { return parar && parar(); };
    ConexoesTarefa conexoes(dados);
    GarantirSchemaIBSCBSNuvem(conexoes.nuvem(), FSchemaIBSCBSVerificado);

    const bool robo = tp == 1;
    const Memo memo = robo ? Memo::Memo2 : Memo::mTributos;
    saida.limparMemo(memo);

    const QChar virgula = TabelaTributos::separadorDecimal;
    const RowSet nuvem =
        RowSet::query(conexoes.nuvem(), sqlNuvem,
                      {{u"cnpj"_s, dados.cnpjRevenda}, {u"tipo"_s, dados.simples}}, virgula);
    const int qtNuvem = nuvem.rowCount();
    if (pararAgora() || qtNuvem == 0) return;

    const RowSet local =
        RowSet::query(conexoes.erp(), SqlTributos::produtosAplicacao(robo), {}, virgula);
    const int qttot = local.rowCount();
    if (pararAgora()) return;

    const IndiceCodBarra indice(nuvem, nuvem.requireColumn(u"codbarra"_s));
    const int colDescricao = local.requireColumn(u"descricao"_s);
    const int colIdentificador = local.requireColumn(u"id_identificador"_s);
    const int colCodBarra = local.requireColumn(u"cod_barra"_s);
    const QString contagem = u"%1 - Localizados com código de barras no estoque || %2 - "
                             u"Disponíveis na Núvem."_s.arg(qttot)
                                 .arg(qtNuvem);
    AtualizacaoEstoque atualizacao(conexoes.erp());
    int loc = 0, locNuvem = 0, tot1 = 0, tot2 = 0;
    for (int i = 0; i < qttot; ++i) {
        if (pararAgora()) return;
        const QString& descricao = local.text(i, colDescricao);
        const QString& codBarra = local.text(i, colCodBarra);
        const int linhaNuvem = indice.localizar(codBarra);
        saida.linhaMemo(memo, u"Localizando produto: "_s + local.text(i, colIdentificador) +
                                  u" - "_s + descricao + u' ' + codBarra);
        saida.lbqt(contagem);
        if (linhaNuvem >= 0) {
            switch (compararEGravar(atualizacao, RowRef(local, i), RowRef(nuvem, linhaNuvem),
                                    descricao, memo, saida)) {
            case Desfecho::Sincronizado:
                ++tot1;
                break;
            case Desfecho::Dispensado:
                ++tot2;
                break;
            case Desfecho::Falhou:
                break;
            }
            ++locNuvem;
        }
        ++loc;
        saida.lbstatus(u"Registro: %1 de %2."_s.arg(loc).arg(qttot));
    }
    for (const QString& linha : resumo(robo, qttot, tot1, tot2, locNuvem))
        saida.linhaMemo(memo, linha);
}
