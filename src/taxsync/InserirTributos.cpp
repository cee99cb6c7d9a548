#include "InserirTributos.h"

#include "BancoDados.h"
#include "ConjuntoLinhas.h"
#include "ErroAplicacao.h"
#include "ErroConexao.h"
#include "FormatosLoja.h"
#include "ParametrosTributos.h"
#include "SqlTributos.h"
#include "TabelaTributos.h"

#include <optional>
#include <span>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A statement carries at most this many products and about this many characters of values:
// few round trips over a remote link, and statements well under the packet limit of any
// server (1 MB on old ones).
constexpr int produtosPorLote = 500;
constexpr qsizetype caracteresPorLote = 256 * 1024;

// One product ready to go: its ERP row and its row of the statement's values.
struct ProdutoEnvio {
    int linha = 0;
    QVariantList valores;
    qsizetype caracteres = 0;
};

ProdutoEnvio prepararProduto(const DadosTarefa& dados, const RefLinha& produto) {
    ProdutoEnvio p{produto.linha(), ValoresEnvio(dados, produto), 0};
    for (const QVariant& valor : p.valores)
        p.caracteres += 8 + (valor.typeId() == QMetaType::QString ? valor.toString().size() : 0);
    return p;
}

// Sends products to the cloud table, several in one statement. The statement of the last
// number of rows stays prepared for the next batch of that size (the full batches, or the
// products sent one by one).
class EnvioLotes {
public:
    explicit EnvioLotes(QSqlDatabase nuvem) : m_nuvem(std::move(nuvem)) {}

    // Writes `produtos` in one statement. Throws ErroConexao when the link failed (what the
    // server did is unknown), ErroAplicacao when the server refused the statement (on a
    // transactional table none of its rows was written; sending them again does no harm
    // anyway, the statement being an insert-or-update).
    void enviar(std::span<const ProdutoEnvio> produtos) {
        const int linhas = int(produtos.size());
        try {
            if (!m_instrucao || m_linhas != linhas) {
                m_instrucao.reset();
                m_instrucao.emplace(m_nuvem, SqlTributos::envioNuvemLote(linhas));
                m_linhas = linhas;
            }
            QVariantList valores;
            valores.reserve(linhas * SqlTributos::parametrosEnvio().size());
            for (const ProdutoEnvio& p : produtos)
                valores.append(p.valores);
            m_instrucao->executar(valores);
        } catch (const ErroAplicacao&) {
            // Prepared again next time: a connection that the driver re-established has lost
            // the server's prepared statements.
            m_instrucao.reset();
            throw;
        }
    }

private:
    QSqlDatabase m_nuvem;
    std::optional<BancoDados::Instrucao> m_instrucao;
    int m_linhas = 0;
};

} // namespace

QVariantList ValoresEnvio(const DadosTarefa& dados, const RefLinha& produto) {
    QVariantMap q{{u"simples"_s, dados.simples}, {u"cnpjrevenda"_s, dados.cnpjRevenda}};
    // The classic values go as the ERP's texts: untrimmed, the rates with a decimal comma.
    for (const QString& campo : SqlTributos::camposTextoEnvio()) {
        // A null QString would go as SQL NULL: the cloud gets the empty text instead.
        const QString& texto = produto.texto(campo);
        q.insert(campo, texto.isNull() ? u""_s : texto);
    }
    for (const QString& campo : TabelaTributos::Campos())
        ParamCampoOuNull(q, campo, produto.valor(campo));

    QVariantList valores;
    valores.reserve(SqlTributos::parametrosEnvio().size());
    for (const QString& nome : SqlTributos::parametrosEnvio())
        valores.append(q.value(nome));
    return valores;
}

void InserirTributos(const DadosTarefa& dados, bool& FSchemaIBSCBSVerificado, SaidaTributos& saida,
                     const PedidoParada& parar) {
    ValidarChaveRevenda(dados);
    ConexoesTarefa conexoes(dados);
    GarantirSchemaIBSCBSNuvem(conexoes.nuvem(), FSchemaIBSCBSVerificado);

    const ConjuntoLinhas produtos = ConjuntoLinhas::consultar(
        conexoes.erp(), SqlTributos::produtosEnvio(), {}, TabelaTributos::separadorDecimal);
    const int prodbanco = produtos.quantidadeLinhas();
    int prodenviado = 0;
    int falhas = 0;

    // A product's lines, once its outcome is known (`recusa`: the server's refusal): the memo
    // reads as if each product had gone on its own.
    const auto concluir = [&](const ProdutoEnvio& p, const std::optional<ErroAplicacao>& recusa) {
        const RefLinha produto(produtos, p.linha);
        const QString& descricao = produto.texto(u"descricao"_s);
        saida.linhaMemo(Memo::mTributos, u"enviando produto "_s + descricao + u" - Cód. Barra "_s +
                                             produto.texto(u"codbarra"_s));
        if (recusa) {
            ++falhas;
            saida.linhaMemo(Memo::mTributos,
                            u"Erro no produto "_s + descricao + u": "_s + recusa->mensagem());
        } else {
            saida.linhaMemo(Memo::mTributos, u"Produto enviado/atualizado: "_s + descricao +
                                                 u" - Data/Hora "_s + FormatosLoja::dataHora());
        }
        ++prodenviado;
        saida.lbstatus(u"Produtos enviado(s)/atualizado(s) %1 de %2 %3"_s.arg(prodenviado)
                           .arg(prodbanco)
                           .arg(FormatosLoja::percentual(100.0 * prodenviado / prodbanco)));
    };
    // Sends products in one statement: the server's refusal, or nothing when they landed. A
    // lost or stalled server ends the run, since every further statement would wait and fail
    // alike; the rows written before stay.
    EnvioLotes envio(conexoes.nuvem());
    const auto tentar = [&](std::span<const ProdutoEnvio> lote) -> std::optional<ErroAplicacao> {
        try {
            envio.enviar(lote);
            return std::nullopt;
        } catch (const ErroConexao& e) {
            throw ErroConexao(u"Envio interrompido: %1 Os %2 produto(s) gravado(s) antes da "
                              u"falha continuam na nuvem."_s.arg(e.mensagem())
                                  .arg(prodenviado - falhas));
        } catch (const ErroAplicacao& e) {
            return e;
        }
    };

    std::vector<ProdutoEnvio> lote;
    int proximo = 0;
    while (proximo < prodbanco) {
        if (parar && parar()) return;
        lote.clear();
        qsizetype caracteres = 0;
        while (proximo < prodbanco && int(lote.size()) < produtosPorLote) {
            ProdutoEnvio p = prepararProduto(dados, RefLinha(produtos, proximo));
            if (!lote.empty() && caracteres + p.caracteres > caracteresPorLote) break;
            caracteres += p.caracteres;
            lote.push_back(std::move(p));
            ++proximo;
        }

        const std::optional<ErroAplicacao> recusa = tentar(lote);
        if (!recusa || lote.size() == 1) {
            for (const ProdutoEnvio& p : lote)
                concluir(p, recusa);
            continue;
        }
        // The server refused the batch, and with it every row: each product goes again on its
        // own, so that a bad value fails only its product and the others land.
        for (std::size_t i = 0; i < lote.size(); ++i) {
            if (i > 0 && parar && parar()) return;
            concluir(lote[i], tentar(std::span(lote).subspan(i, 1)));
        }
    }
    saida.linhaMemo(Memo::mTributos, QString());
    saida.linhaMemo(Memo::mTributos, u"Processo finalizado..."_s);
    // The count says how many products reached the cloud; the failed ones get a line of
    // their own.
    saida.linhaMemo(Memo::mTributos, QString::number(prodbanco - falhas) +
                                         u" produto(s) enviado(s)/atualizado(s)"_s);
    if (falhas > 0) {
        saida.linhaMemo(Memo::mTributos,
                        QString::number(falhas) + u" produto(s) com erro, não enviado(s)"_s);
    }
}
