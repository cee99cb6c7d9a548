#pragma once

#include "ApiVaVodove.h"
#include "ServidorTeste.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// A gateway client pointed at a fresh HTTPS stand-in: instance "loja1", instance key
// "CHAVE-123", administration key "CHAVE-GLOBAL".
class GatewayTeste : public testing::Test {
protected:
    GatewayTeste() {
        m_cliente.EvolutionApiURL = m_servidor.endereco();
        m_cliente.NomeInstancia = QStringLiteral("loja1");
        m_cliente.ChaveApi = QStringLiteral("CHAVE-123");
        m_cliente.GlobalAPI = QStringLiteral("CHAVE-GLOBAL");
        m_cliente.CaCertificados = m_servidor.certificado();
    }

    PedidoGravado unicoPedido() {
        const auto lista = m_servidor.pedidos();
        EXPECT_EQ(lista.size(), 1);
        return lista.isEmpty() ? PedidoGravado{} : lista.first();
    }

    ServidorTeste m_servidor;
    TApiVaVodove m_cliente;
};

// Runs the event loop until `pronto` holds or `ms` have passed; answers `pronto()`.
inline bool esperarEventos(const std::function<bool()>& pronto, int ms = 10000) {
    QElapsedTimer relogio;
    relogio.start();
    while (!pronto() && relogio.elapsed() < ms) {
        QEventLoop laco;
        QTimer::singleShot(10, &laco, &QEventLoop::quit);
        laco.exec();
    }
    return pronto();
}

// Runs the event loop until the server has received `pedidos` requests in all.
inline bool esperarPedidos(const ServidorTeste& servidor, qsizetype pedidos) {
    return esperarEventos([&] { return servidor.pedidos().size() >= pedidos; });
}

// After worker queries that must fire nothing: waits until the server has their requests,
// then runs the event loop a while longer so that an event would have arrived.
inline void esperarFimSemEvento(const ServidorTeste& servidor, qsizetype pedidos = 1) {
    ASSERT_TRUE(esperarPedidos(servidor, pedidos));
    esperarEventos([] { return false; }, 400);
}

// A worker query's event: the values it carried and the thread it arrived on.
template <class Valor> struct EventoRecebido {
    int vezes = 0;
    Valor valor{};
    QThread* thread = nullptr;

    auto gravador() {
        return [this](TApiVaVodove*, const Valor& v) {
            ++vezes;
            valor = v;
            thread = QThread::currentThread();
        };
    }
    bool chegou() const { return vezes > 0; }
};
