#include "ProxyTcp.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <list>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace ApoioTeste {
namespace {

using Relogio = std::chrono::steady_clock;

// Bytes read from one side, due on the other side at `hora`.
struct Pedaco {
    Relogio::time_point hora;
    std::string bytes;
    std::size_t enviados = 0;
};

// One direction of a connection: what was read from `de` and waits to be written to `para`.
struct Sentido {
    int de = -1;
    int para = -1;
    std::deque<Pedaco> fila;
    bool fimLeitura = false; // `de` closed its side: end the connection once the queue is out
};

struct Conexao {
    Sentido ida;   // client → server
    Sentido volta; // server → client
    bool encerrada = false;

    void fechar() {
        ::close(ida.de);
        ::close(ida.para);
    }
};

sockaddr_in enderecoLocal(int porta) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

void naoBloqueante(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int um = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
}

[[noreturn]] void falhar(const char* oque) {
    throw std::runtime_error(std::string("ProxyTcp: ") + oque + ": " + std::strerror(errno));
}

// Reads what `s.de` holds; false when that side is gone.
bool ler(Sentido& s, std::chrono::milliseconds atraso) {
    char bloco[65536];
    for (;;) {
        const ssize_t n = ::recv(s.de, bloco, sizeof bloco, 0);
        if (n > 0) {
            s.fila.push_back({Relogio::now() + atraso, std::string(bloco, std::size_t(n))});
            continue;
        }
        if (n == 0) {
            s.fimLeitura = true;
            return true;
        }
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
}

// Writes the chunks that are due; false when the other side is gone.
bool escrever(Sentido& s) {
    const auto agora = Relogio::now();
    while (!s.fila.empty() && s.fila.front().hora <= agora) {
        Pedaco& p = s.fila.front();
        const ssize_t n =
            ::send(s.para, p.bytes.data() + p.enviados, p.bytes.size() - p.enviados, MSG_NOSIGNAL);
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        p.enviados += std::size_t(n);
        if (p.enviados < p.bytes.size()) return true;
        s.fila.pop_front();
    }
    return true;
}

bool devido(const Sentido& s, Relogio::time_point agora) {
    return !s.fila.empty() && s.fila.front().hora <= agora;
}

} // namespace

ProxyTcp::ProxyTcp(int portaDestino, std::chrono::milliseconds atraso)
    : m_portaDestino(portaDestino), m_atraso(atraso) {
    m_escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_escuta < 0) falhar("socket");
    sockaddr_in a = enderecoLocal(0);
    if (::bind(m_escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) falhar("bind");
    if (::listen(m_escuta, 64) != 0) falhar("listen");
    socklen_t tamanho = sizeof a;
    ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&a), &tamanho);
    m_porta = ntohs(a.sin_port);
    if (::pipe2(m_despertador, O_CLOEXEC | O_NONBLOCK) != 0) falhar("pipe");
    m_thread = std::thread([this] { executar(); });
}

ProxyTcp::~ProxyTcp() {
    m_fim = true;
    acordar();
    m_thread.join();
    if (m_escuta >= 0) ::close(m_escuta);
    ::close(m_despertador[0]);
    ::close(m_despertador[1]);
}

void ProxyTcp::travar() {
    m_travado = true;
    acordar();
}

void ProxyTcp::derrubar() {
    m_derrubado = true;
    acordar();
}

void ProxyTcp::acordar() {
    const char c = 0;
    [[maybe_unused]] const ssize_t n = ::write(m_despertador[1], &c, 1);
}

void ProxyTcp::executar() {
    std::list<Conexao> conexoes;
    std::vector<pollfd> fds;
    std::vector<std::pair<Conexao*, int>> donos; // per pollfd: its connection and side (0, 1)
    while (!m_fim) {
        if (m_derrubado) {
            for (Conexao& c : conexoes)
                c.fechar();
            conexoes.clear();
            if (m_escuta >= 0) ::close(m_escuta);
            m_escuta = -1;
        }
        const bool travado = m_travado;
        const auto agora = Relogio::now();
        fds.clear();
        donos.clear();
        fds.push_back({m_despertador[0], POLLIN, 0});
        donos.emplace_back(nullptr, -1);
        if (m_escuta >= 0) {
            fds.push_back({m_escuta, POLLIN, 0});
            donos.emplace_back(nullptr, -1);
        }
        auto proximo = Relogio::time_point::max();
        for (Conexao& c : conexoes) {
            for (Sentido* s : {&c.ida, &c.volta}) {
                short eventos = 0;
                if (!travado && !s->fimLeitura) eventos |= POLLIN;
                if (!travado && devido(*s, agora)) eventos |= POLLOUT;
                if (!travado && !s->fila.empty() && !devido(*s, agora))
                    proximo = std::min(proximo, s->fila.front().hora);
                // Reading `de` and writing `para` are watched on their own descriptors.
                if (eventos & POLLIN) {
                    fds.push_back({s->de, POLLIN, 0});
                    donos.emplace_back(&c, s == &c.ida ? 0 : 1);
                }
                if (eventos & POLLOUT) {
                    fds.push_back({s->para, POLLOUT, 0});
                    donos.emplace_back(&c, s == &c.ida ? 0 : 1);
                }
            }
        }
        int espera = -1;
        if (proximo != Relogio::time_point::max()) {
            espera = int(std::chrono::ceil<std::chrono::milliseconds>(proximo - agora).count());
            espera = std::max(espera, 0);
        }
        if (::poll(fds.data(), fds.size(), espera) < 0 && errno != EINTR) break;

        char lixo[64];
        while (::read(m_despertador[0], lixo, sizeof lixo) > 0) {
        }
        if (m_fim || m_derrubado) continue;

        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            auto [conexao, lado] = donos[i];
            if (!conexao) {
                const int cliente = ::accept4(m_escuta, nullptr, nullptr, SOCK_CLOEXEC);
                if (cliente < 0) continue;
                const int servidor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in destino = enderecoLocal(m_portaDestino);
                if (::connect(servidor, reinterpret_cast<sockaddr*>(&destino), sizeof destino) !=
                    0) {
                    ::close(servidor);
                    ::close(cliente);
                    continue;
                }
                naoBloqueante(cliente);
                naoBloqueante(servidor);
                Conexao& nova = conexoes.emplace_back();
                nova.ida.de = nova.volta.para = cliente;
                nova.ida.para = nova.volta.de = servidor;
                continue;
            }
            Sentido& s = lado == 0 ? conexao->ida : conexao->volta;
            bool vivo = true;
            if (fds[i].events & POLLIN) vivo = ler(s, m_atraso);
            if (fds[i].events & POLLOUT) vivo = escrever(s);
            if (!vivo) conexao->encerrada = true;
        }
        // Chunks that came due while others were handled go out in this round too.
        for (Conexao& c : conexoes) {
            for (Sentido* s : {&c.ida, &c.volta}) {
                if (!travado && devido(*s, Relogio::now()) && !escrever(*s)) c.encerrada = true;
                if (s->fimLeitura && s->fila.empty()) c.encerrada = true;
            }
        }
        for (auto it = conexoes.begin(); it != conexoes.end();) {
            if (it->encerrada) {
                it->fechar();
                it = conexoes.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Conexao& c : conexoes)
        c.fechar();
}

} // namespace ApoioTeste
