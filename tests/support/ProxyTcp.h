#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

// A loopback TCP proxy in front of a real server, to give tests and benchmarks the faults of a
// remote link: a delay on every byte in each direction (a long round trip), a stall (the
// server stops answering while the connection stays open, as a frozen server or a dead route
// does) and a drop (every connection closed and new ones refused, as a stopped server does).
// One thread of its own forwards the bytes; the controls may be called from any thread.
namespace ApoioTeste {

class ProxyTcp {
public:
    // Listens on a free loopback port and forwards each connection to 127.0.0.1:`portaDestino`,
    // every chunk `atraso` after it arrived, in order, in both directions.
    explicit ProxyTcp(int portaDestino,
                      std::chrono::milliseconds atraso = std::chrono::milliseconds(0));
    ~ProxyTcp();
    ProxyTcp(const ProxyTcp&) = delete;
    ProxyTcp& operator=(const ProxyTcp&) = delete;

    int porta() const { return m_porta; }

    // Stops moving bytes for good: held ones stay held, nothing more is read; connections
    // stay open and new ones are still accepted (a frozen server's system does as much).
    void travar();
    // Closes every open connection at once and refuses new ones from now on.
    void derrubar();

private:
    void executar();
    void acordar();

    int m_escuta = -1;
    int m_porta = 0;
    int m_portaDestino = 0;
    std::chrono::milliseconds m_atraso;
    int m_despertador[2] = {-1, -1};
    std::atomic<bool> m_fim{false};
    std::atomic<bool> m_travado{false};
    std::atomic<bool> m_derrubado{false};
    std::thread m_thread;
};

} // namespace ApoioTeste
