#include "TarefaTributos.h"

#include "BaixarTributos.h"
#include "ErroAplicacao.h"
#include "InserirTributos.h"
#include "Sincronizar.h"
#include "Trabalho.h"
#include "TributosNuvem.h"

using namespace Qt::StringLiterals;

namespace {

// The job's side of the window: every call goes to `destino` on the owner's thread as a queued
// call carrying the values of the moment; the job never waits for it.
class SaidaTributosEnfileirada : public SaidaTributos {
public:
    SaidaTributosEnfileirada(const Trabalho::Execucao& execucao, SaidaTributos& destino)
        : m_execucao(execucao), m_destino(&destino) {}

    void limparMemo(Memo memo) override {
        enfileirar([memo](SaidaTributos& s) { s.limparMemo(memo); });
    }
    void linhaMemo(Memo memo, const QString& linha) override {
        enfileirar([memo, linha](SaidaTributos& s) { s.linhaMemo(memo, linha); });
    }
    void lbqt(const QString& texto) override {
        enfileirar([texto](SaidaTributos& s) { s.lbqt(texto); });
    }
    void lbstatus(const QString& texto) override {
        enfileirar([texto](SaidaTributos& s) { s.lbstatus(texto); });
    }
    void tributosBaixados(const TributosNuvem& tributos) override {
        enfileirar([tributos](SaidaTributos& s) { s.tributosBaixados(tributos); });
    }

private:
    void enfileirar(std::function<void(SaidaTributos&)> chamada) {
        m_execucao.enviar(
            [destino = m_destino, chamada = std::move(chamada)] { chamada(*destino); });
    }

    const Trabalho::Execucao& m_execucao;
    SaidaTributos* m_destino;
};

} // namespace

TarefaTributos TarefaTributos::envio(const DadosTarefa& dados) {
    return TarefaTributos([dados](SaidaTributos& saida, const PedidoParada& parar, bool& schema) {
        InserirTributos(dados, schema, saida, parar);
    });
}

TarefaTributos TarefaTributos::baixa(const DadosTarefa& dados) {
    return TarefaTributos([dados](SaidaTributos& saida, const PedidoParada&, bool& schema) {
        BaixarTributos(dados, schema, saida);
    });
}

TarefaTributos TarefaTributos::sincronizacao(int tp, const DadosTarefa& dados) {
    return TarefaTributos(
        [tp, dados](SaidaTributos& saida, const PedidoParada& parar, bool& schema) {
            Sincronizar(tp, dados, schema, saida, parar);
        });
}

ResultadoTarefa TarefaTributos::executar(SaidaTributos& saida, const PedidoParada& parar,
                                         bool schemaIBSCBSVerificado) const {
    ResultadoTarefa resultado;
    resultado.schemaIBSCBSVerificado = schemaIBSCBSVerificado;
    try {
        m_corpo(saida, parar, resultado.schemaIBSCBSVerificado);
    } catch (const ErroAplicacao& e) {
        resultado.terminouComErro = true;
        resultado.erro = e.mensagem();
    } catch (const std::exception& e) {
        resultado.terminouComErro = true;
        resultado.erro = QString::fromLocal8Bit(e.what());
    }
    return resultado;
}

void TarefaTributos::iniciar(Trabalho& trabalho, SaidaTributos& destino,
                             bool schemaIBSCBSVerificado,
                             std::function<void(const ResultadoTarefa&)> aoTerminar) const {
    trabalho.iniciar(
        [tarefa = *this, &destino, schemaIBSCBSVerificado](const Trabalho::Execucao& execucao) {
            SaidaTributosEnfileirada saida(execucao, destino);
            return tarefa.executar(
                saida, [&execucao] { return execucao.paradaPedida(); }, schemaIBSCBSVerificado);
        },
        std::move(aoTerminar));
}
