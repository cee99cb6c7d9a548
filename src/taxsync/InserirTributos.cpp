#include "InserirTributos.h"

#include "BancoDados.h"
#include "ConjuntoLinhas.h"
#include "ErroAplicacao.h"
#include "ErroConexao.h"
#include "FormatosLoja.h"
#include "ParametrosTributos.h"
#include "SqlTributos.h"
#include "TabelaTributos.h"

#include <algorithm>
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

// One product ready to go: its ERP row and its row of the statement's values, or the reason it
// cannot go (a value the cloud would change), known before anything is sent.
struct ProdutoEnvio {
    int linha = 0;
    QVariantList valores;
    qsizetype caracteres = 0;
    std::optional<ErroAplicacao> recusa;
};

ProdutoEnvio prepararProduto(const DadosTarefa& dados, const RefLinha& produto,
                             const CasasDecimaisNuvem& casas) {
    ProdutoEnvio p{produto.linha(), ValoresEnvio(dados, produto), 0, std::nullopt};
    const QStringList& nomes = SqlTributos::parametrosEnvio();
    try {
        // Each parameter of a row is named after its column.
        for (qsizetype i = 0; i < p.valores.size(); ++i)
            casas.conferir(nomes[i], p.valores[i], nomes[i]);
    } catch (const ErroAplicacao& e) {
        p.recusa = e;
        return p;
    }
    for (const QVariant& valor : p.valores)
        p.caracteres += 8 + (valor.typeId() == QMetaType::QString ? valor.toString().size() : 0);
    return p;
}

bool seraEnviado(const ProdutoEnvio& p) {
    return !p.recusa;
}

// Sends products to the cloud table, several in one statement. The statement of the last
// number of rows stays prepared for the next batch of that size (the full batches, or the
// products sent one by one).
class EnvioLotes {
public:
    explicit EnvioLotes(QSqlDatabase nuvem) : m_nuvem(std::move(nuvem)) {}

    // Writes those of `produtos` that can go (seraEnviado) in one statement. Throws ErroConexao
    // when the link failed (what the server did is unknown), ErroAplicacao when the server
    // refused the statement: the session is strict for every table, so a value that does not
    // fit refuses it whatever the engine. A transactional table then kept none of its rows, one
    // without transactions (MyISAM) those before the bad one; sending them again does no harm,
    // the statement being an insert-or-update.
    void enviar(std::span<const ProdutoEnvio> produtos) {
        const int linhas = int(std::ranges::count_if(produtos, seraEnviado));
        try {
            if (!m_instrucao || m_linhas != linhas) {
                m_instrucao.reset();
                m_instrucao.emplace(m_nuvem, SqlTributos::envioNuvemLote(linhas));
                m_linhas = linhas;
            }
            QVariantList valores;
            valores.reserve(linhas * SqlTributos::parametrosEnvio().size());
            for (const ProdutoEnvio& p : produtos)
                if (seraEnviado(p)) valores.append(p.valores);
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
    const CasasDecimaisNuvem casas(conexoes.nuvem());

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
        int aEnviar = 0;
        while (proximo < prodbanco && aEnviar < produtosPorLote) {
            ProdutoEnvio p = prepararProduto(dados, RefLinha(produtos, proximo), casas);
            if (aEnviar > 0 && caracteres + p.caracteres > caracteresPorLote) break;
            caracteres += p.caracteres;
            aEnviar += seraEnviado(p) ? 1 : 0;
            lote.push_back(std::move(p));
            ++proximo;
        }

        // A product refused before sending keeps its own reason, in its place among the others.
        const std::optional<ErroAplicacao> recusa =
            aEnviar > 0 ? tentar(lote) : std::optional<ErroAplicacao>();
        if (!recusa || aEnviar == 1) {
            for (const ProdutoEnvio& p : lote)
                concluir(p, p.recusa ? p.recusa : recusa);
            continue;
        }
        // The server refused the batch: each product goes again on its own, so that a bad value
        // fails only its product and the others land.
        bool primeiro = true;
        for (std::size_t i = 0; i < lote.size(); ++i) {
            if (!seraEnviado(lote[i])) {
                concluir(lote[i], lote[i].recusa);
                continue;
            }
            if (!primeiro && parar && parar()) return;
            primeiro = false;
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
