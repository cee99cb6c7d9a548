#include "SinaisEncerramento.h"

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array kSinais{SIGTERM, SIGINT, SIGHUP};

// Shared with the handler, which may use only what is safe in a signal handler.
int g_canal[2] = {-1, -1};
std::atomic<bool> g_recebido{false};
static_assert(std::atomic<bool>::is_always_lock_free);
std::array<struct sigaction, kSinais.size()> g_anteriores{};

extern "C" void aoReceberSinal(int sinal) {
    if (g_recebido.exchange(true)) {
        // The first one did not end the program: this one does, as the signal's default.
        struct sigaction padrao {};
        padrao.sa_handler = SIG_DFL;
        ::sigaction(sinal, &padrao, nullptr);
        ::raise(sinal);
        return;
    }
    const int erro = errno;
    const char byte = char(sinal);
    [[maybe_unused]] const ssize_t escrito = ::write(g_canal[1], &byte, 1);
    errno = erro;
}

} // namespace

SinaisEncerramento::SinaisEncerramento(QObject* pai) : QObject(pai) {}

SinaisEncerramento::~SinaisEncerramento() {
    if (!m_instalado) return;
    for (std::size_t i = 0; i < kSinais.size(); ++i)
        ::sigaction(kSinais[i], &g_anteriores[i], nullptr);
    ::close(g_canal[0]);
    ::close(g_canal[1]);
    g_canal[0] = g_canal[1] = -1;
    g_recebido = false;
}

bool SinaisEncerramento::instalar() {
    if (m_instalado || g_canal[0] >= 0) return false;
    if (::pipe2(g_canal, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_canal[0] = g_canal[1] = -1;
        return false;
    }
    m_instalado = true;
    auto* aviso = new QSocketNotifier(g_canal[0], QSocketNotifier::Read, this);
    connect(aviso, &QSocketNotifier::activated, this, &SinaisEncerramento::lerCanal);

    struct sigaction nova {};
    nova.sa_handler = aoReceberSinal;
    sigemptyset(&nova.sa_mask);
    nova.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSinais.size(); ++i) {
        ::sigaction(kSinais[i], nullptr, &g_anteriores[i]);
        if (g_anteriores[i].sa_handler != SIG_IGN) ::sigaction(kSinais[i], &nova, nullptr);
    }
    return true;
}

void SinaisEncerramento::lerCanal() {
    char bytes[16];
    ssize_t lidos = 0;
    int primeiro = 0;
    while ((lidos = ::read(g_canal[0], bytes, sizeof bytes)) > 0)
        if (!primeiro) primeiro = bytes[0];
    if (primeiro && !m_avisado) {
        m_avisado = true;
        emit encerramentoPedido(primeiro);
    }
}
