#include "Sincronizar.h"

#include "AtualizacaoEstoque.h"
#include "BancoDados.h"
#include "ErroAplicacao.h"
#include "FormatosLoja.h"
#include "IndiceCodBarra.h"
#include "SqlTributos.h"
#include "TabelaTributos.h"

#include <QElapsedTimer>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Products written in one ERP transaction, and the longest a transaction stays open: few
// commits make the apply fast, and the memo still moves several times a second.
constexpr int produtosPorTransacao = 250;
constexpr qint64 msPorTransacao = 300;
// Barcodes bound in one statement of the robot's cloud read.
constexpr int codigosPorInstrucao = 500;

// Holds the calls of the products whose writes are not committed yet and passes them on, in
// order, once they are: the memo never tells of a write that a crash could still undo.
class SaidaAdiada : public SaidaTributos {
public:
    explicit SaidaAdiada(SaidaTributos& destino) : m_destino(destino) {}

    void limparMemo(Memo memo) override { m_pendentes.append({Tipo::Limpar, memo, {}}); }
    void linhaMemo(Memo memo, const QString& linha) override {
        m_pendentes.append({Tipo::Linha, memo, linha});
    }
    void lbqt(const QString& texto) override { m_pendentes.append({Tipo::Lbqt, {}, texto}); }
    void lbstatus(const QString& texto) override {
        m_pendentes.append({Tipo::Lbstatus, {}, texto});
    }
    void tributosBaixados(const TributosNuvem& tributos) override {
        liberar();
        m_destino.tributosBaixados(tributos);
    }

    void liberar() {
        for (const Chamada& chamada : std::as_const(m_pendentes)) {
            switch (chamada.tipo) {
            case Tipo::Limpar:
                m_destino.limparMemo(chamada.memo);
                break;
            case Tipo::Linha:
                m_destino.linhaMemo(chamada.memo, chamada.texto);
                break;
            case Tipo::Lbqt:
                m_destino.lbqt(chamada.texto);
                break;
            case Tipo::Lbstatus:
                m_destino.lbstatus(chamada.texto);
                break;
            }
        }
        m_pendentes.clear();
    }

private:
    enum class Tipo { Limpar, Linha, Lbqt, Lbstatus };
    struct Chamada {
        Tipo tipo;
        Memo memo;
        QString texto;
    };
    SaidaTributos& m_destino;
    QList<Chamada> m_pendentes;
};

enum class Desfecho { Dispensado, Sincronizado, Falhou };

// One product with a cloud row: skipped when nothing differs, otherwise written (in the
// transaction that is open, or in a new one). Writes the outcome line.
Desfecho compararEGravar(const ColunasAplicacao& colunas, AtualizacaoEstoque& atualizacao,
                         int local, int nuvem, const QString& descricao, Memo memo,
                         SaidaTributos& saida) {
    if (colunas.iguais(local, nuvem)) {
        saida.linhaMemo(memo, u"** Sincronização dispensada: "_s + descricao);
        return Desfecho::Dispensado;
    }
    // Every value is checked before the first statement runs: a bad one writes nothing.
    EscritaProduto escrita;
    QString erro;
    try {
        escrita = colunas.escrita(local, nuvem);
    } catch (const ErroAplicacao& e) {
        erro = e.mensagem();
    }
    if (erro.isEmpty()) {
        if (!atualizacao.emTransacao()) atualizacao.iniciarTransacao();
        // A failed tb_estoque write does not keep the product's other data from being
        // written, but the product is reported as failed, not as synchronised.
        erro = atualizacao.gravar(escrita);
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

// The distinct barcodes of the ERP rows, in the order they first appear.
QStringList codigosDe(const ConjuntoLinhas& local) {
    const int coluna = local.exigirColuna(u"cod_barra"_s);
    QSet<QStringView> vistos;
    QStringList codigos;
    for (int i = 0; i < local.quantidadeLinhas(); ++i) {
        const QStringView codigo = local.trecho(i, coluna);
        if (vistos.contains(codigo)) continue;
        vistos.insert(codigo);
        codigos.append(codigo.toString());
    }
    return codigos;
}

} // namespace

ConjuntoLinhas TributosDosCodigos(const QSqlDatabase& dadosWeb, const QString& cnpj,
                                  const QString& simples, const QStringList& codigos,
                                  const QStringList& somente) {
    ConjuntoLinhas linhas;
    for (qsizetype inicio = 0; inicio < codigos.size(); inicio += codigosPorInstrucao) {
        const QStringList parte = codigos.mid(inicio, codigosPorInstrucao);
        QVariantMap parametros{{u"cnpj"_s, cnpj}, {u"tipo"_s, simples}};
        for (qsizetype i = 0; i < parte.size(); ++i)
            parametros.insert(u"c"_s + QString::number(i), parte[i]);
        const ConjuntoLinhas lidas =
            ConjuntoLinhas::consultar(dadosWeb, SqlTributos::tributosDosCodigos(int(parte.size())),
                                      parametros, TabelaTributos::separadorDecimal, somente);
        if (inicio == 0)
            linhas = lidas;
        else
            linhas.acrescentarLinhas(lidas);
    }
    return linhas;
}

void Sincronizar(int tp, const DadosTarefa& dados, bool& FSchemaIBSCBSVerificado,
                 SaidaTributos& saida, const PedidoParada& parar, LeituraNuvem leitura) {
    ValidarChaveRevenda(dados);
    const auto pararAgora = [&parar] { return parar && parar(); };
    ConexoesTarefa conexoes(dados);
    GarantirSchemaIBSCBSNuvem(conexoes.nuvem(), FSchemaIBSCBSVerificado);

    const bool robo = tp == 1;
    const Memo memo = robo ? Memo::Memo2 : Memo::mTributos;
    saida.limparMemo(memo);

    // The robot applies a few products of the reseller's many: it counts the cloud rows here
    // and reads only those of its products once its ERP statement has named them.
    const bool porCodigos = robo && leitura == LeituraNuvem::Automatica;
    const QVariantMap revenda{{u"cnpj"_s, dados.cnpjRevenda}, {u"tipo"_s, dados.simples}};
    const QChar virgula = TabelaTributos::separadorDecimal;
    ConjuntoLinhas nuvem;
    int qtNuvem = 0;
    if (porCodigos) {
        QSqlQuery conta =
            BancoDados::executar(conexoes.nuvem(), SqlTributos::contaTributosDaRevenda(), revenda);
        qtNuvem = conta.next() ? BancoDados::texto(conta, 0).toInt() : 0;
    } else {
        nuvem = ConjuntoLinhas::consultar(conexoes.nuvem(), SqlTributos::tributosDaRevenda(),
                                          revenda, virgula, ColunasAplicacao::camposNuvem());
        qtNuvem = nuvem.quantidadeLinhas();
    }
    if (pararAgora() || qtNuvem == 0) return;

    const ConjuntoLinhas local = ConjuntoLinhas::consultar(
        conexoes.erp(), SqlTributos::produtosAplicacao(robo), {}, virgula);
    const int qttot = local.quantidadeLinhas();
    if (pararAgora()) return;

    int loc = 0, locNuvem = 0, tot1 = 0, tot2 = 0;
    if (qttot > 0) {
        if (porCodigos) {
            nuvem = TributosDosCodigos(conexoes.nuvem(), dados.cnpjRevenda, dados.simples,
                                       codigosDe(local), ColunasAplicacao::camposNuvem());
        }
        const ColunasAplicacao colunas(local, nuvem);
        const IndiceCodBarra indice(nuvem, nuvem.exigirColuna(u"codbarra"_s));
        const QString contagem = u"%1 - Localizados com código de barras no estoque || %2 - "
                                 u"Disponíveis na Núvem."_s.arg(qttot)
                                     .arg(qtNuvem);
        const QString de = u" de "_s + QString::number(qttot) + u'.';
        AtualizacaoEstoque atualizacao(conexoes.erp());
        SaidaAdiada adiada(saida);
        int naTransacao = 0;
        QElapsedTimer aberta;
        const auto confirmar = [&] {
            if (atualizacao.emTransacao()) atualizacao.confirmarTransacao();
            naTransacao = 0;
            adiada.liberar();
        };
        for (int i = 0; i < qttot; ++i) {
            if (pararAgora()) {
                confirmar();
                return;
            }
            const QString descricao = local.texto(i, colunas.descricao());
            const QStringView codBarra = local.trecho(i, colunas.codBarra());
            QString localizando = u"Localizando produto: "_s;
            localizando.append(local.trecho(i, colunas.idIdentificador()))
                .append(u" - "_s)
                .append(descricao)
                .append(u' ')
                .append(codBarra);
            adiada.linhaMemo(memo, localizando);
            adiada.lbqt(contagem);
            const int linhaNuvem = indice.localizar(codBarra);
            if (linhaNuvem >= 0) {
                const bool jaAberta = atualizacao.emTransacao();
                switch (
                    compararEGravar(colunas, atualizacao, i, linhaNuvem, descricao, memo, adiada)) {
                case Desfecho::Sincronizado:
                    ++tot1;
                    break;
                case Desfecho::Dispensado:
                    ++tot2;
                    break;
                case Desfecho::Falhou:
                    break;
                }
                if (!jaAberta && atualizacao.emTransacao()) aberta.start();
                ++locNuvem;
            }
            ++loc;
            adiada.lbstatus(u"Registro: "_s + QString::number(loc) + de);
            if (!atualizacao.emTransacao())
                adiada.liberar();
            else if (++naTransacao >= produtosPorTransacao || aberta.elapsed() >= msPorTransacao)
                confirmar();
        }
        confirmar();
    }
    for (const QString& linha : resumo(robo, qttot, tot1, tot2, locNuvem))
        saida.linhaMemo(memo, linha);
}
