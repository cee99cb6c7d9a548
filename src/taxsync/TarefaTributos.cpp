#include "TarefaTributos.h"

#include "AppError.h"
#include "BaixarTributos.h"
#include "InserirTributos.h"
#include "Sincronizar.h"
#include "TributosNuvem.h"

#include <QMetaObject>

using namespace Qt::StringLiterals;

TarefaTributos::TarefaTributos(Corpo corpo, QObject* parent)
    : QThread(parent), m_corpo(std::move(corpo)) {}

TarefaTributos* TarefaTributos::envio(const DadosTarefa& dados, bool& FSchemaIBSCBSVerificado,
                                      SaidaTributos& saida, QObject* parent) {
    return new TarefaTributos(
        [dados, &FSchemaIBSCBSVerificado, &saida](const PedidoParada& parar) {
            InserirTributos(dados, FSchemaIBSCBSVerificado, saida, parar);
        },
        parent);
}

TarefaTributos* TarefaTributos::download(const DadosTarefa& dados, bool& FSchemaIBSCBSVerificado,
                                         SaidaTributos& saida, QObject* parent) {
    return new TarefaTributos(
        [dados, &FSchemaIBSCBSVerificado, &saida](const PedidoParada&) {
            BaixarTributos(dados, FSchemaIBSCBSVerificado, saida);
        },
        parent);
}

TarefaTributos* TarefaTributos::sincronizacao(int tp, const DadosTarefa& dados,
                                              bool& FSchemaIBSCBSVerificado, SaidaTributos& saida,
                                              QObject* parent) {
    return new TarefaTributos(
        [tp, dados, &FSchemaIBSCBSVerificado, &saida](const PedidoParada& parar) {
            Sincronizar(tp, dados, FSchemaIBSCBSVerificado, saida, parar);
        },
        parent);
}

void TarefaTributos::run() {
    try {
        m_corpo([this] { return isInterruptionRequested(); });
    } catch (const AppError& e) {
        m_terminouComErro = true;
        m_erro = e.message();
    } catch (const std::exception& e) {
        m_terminouComErro = true;
        m_erro = QString::fromLocal8Bit(e.what());
    }
}

SaidaEnfileirada::SaidaEnfileirada(QObject* contexto, SaidaTributos& destino)
    : m_contexto(contexto), m_destino(destino) {}

void SaidaEnfileirada::enfileirar(std::function<void(SaidaTributos&)> chamada) {
    SaidaTributos* destino = &m_destino;
    QMetaObject::invokeMethod(
        m_contexto, [destino, chamada = std::move(chamada)] { chamada(*destino); },
        Qt::QueuedConnection);
}

void SaidaEnfileirada::limparMemo(Memo memo) {
    enfileirar([memo](SaidaTributos& s) { s.limparMemo(memo); });
}

void SaidaEnfileirada::linhaMemo(Memo memo, const QString& linha) {
    enfileirar([memo, linha](SaidaTributos& s) { s.linhaMemo(memo, linha); });
}

void SaidaEnfileirada::lbqt(const QString& texto) {
    enfileirar([texto](SaidaTributos& s) { s.lbqt(texto); });
}

void SaidaEnfileirada::lbstatus(const QString& texto) {
    enfileirar([texto](SaidaTributos& s) { s.lbstatus(texto); });
}

void SaidaEnfileirada::tributosBaixados(const TributosNuvem& tributos) {
    enfileirar([tributos](SaidaTributos& s) { s.tributosBaixados(tributos); });
}
