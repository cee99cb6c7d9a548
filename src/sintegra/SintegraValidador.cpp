#include "SintegraValidador.h"

#include "ErroAplicacao.h"
#include "Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kTamanhoLinha = 126;

// Characters 31 to 125 of a register 90: its blocks of totals.
constexpr qsizetype kInicioTotais = 30;
constexpr qsizetype kTamanhoTotais = 95;

// Register keys longer than the first two characters of a line.
struct ChaveLonga {
    QByteArrayView inicio;
    QStringView chave;
};
constexpr ChaveLonga kChavesLongas[] = {
    {"60M", u"60M"}, {"60A", u"60A"},   {"60D", u"60D"},    {"60R", u"60R"},
    {"61R", u"61R"}, {"88DV", u"88DV"}, {"88EA", u"88EAN"},
};

// Blanks and control characters at both ends removed.
QByteArrayView semBrancosNasPontas(QByteArrayView s) {
    while (!s.isEmpty() && static_cast<unsigned char>(s.front()) <= 0x20)
        s = s.sliced(1);
    while (!s.isEmpty() && static_cast<unsigned char>(s.back()) <= 0x20)
        s.chop(1);
    return s;
}

bool ehQuebraLinha(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

void TSintegraValidador::Acrescentar(QByteArrayView bytes) {
    qsizetype pos = 0;
    if (m_depoisDeCR && !bytes.isEmpty()) {
        if (bytes.front() == '\n') pos = 1;
        m_depoisDeCR = false;
    }
    while (pos < bytes.size()) {
        const char* const inicio = bytes.data() + pos;
        const char* const fim = bytes.data() + bytes.size();
        const char* const brk = std::find_if(inicio, fim, ehQuebraLinha);
        acrescentarAoInicio(QByteArrayView(inicio, brk - inicio));
        m_tamanho += brk - inicio;
        if (brk == fim) return;

        fimDeLinha();
        pos = brk - bytes.data() + 1;
        if (*brk == '\r') {
            if (pos == bytes.size())
                m_depoisDeCR = true;
            else if (bytes[pos] == '\n')
                ++pos;
        }
    }
}

void TSintegraValidador::acrescentarAoInicio(QByteArrayView bytes) {
    if (m_tamanho >= kInicioGuardado) return;
    const qsizetype n = std::min<qsizetype>(bytes.size(), kInicioGuardado - m_tamanho);
    std::copy_n(bytes.data(), n, m_inicio.data() + m_tamanho);
}

QString TSintegraValidador::chaveDaLinha() const {
    const QByteArrayView inicio(m_inicio.data(), std::min<qint64>(m_tamanho, kInicioGuardado));
    for (const ChaveLonga& c : kChavesLongas)
        if (inicio.startsWith(c.inicio)) return c.chave.toString();
    return Windows1252::decodificar(inicio.first(std::min<qsizetype>(inicio.size(), 2)));
}

void TSintegraValidador::erroDeLinha(QString mensagem) {
    if (m_erros.size() < kMaxErrosDeLinha)
        m_erros << std::move(mensagem);
    else
        ++m_errosOmitidos;
}

void TSintegraValidador::fimDeLinha() {
    const qint64 numero = ++m_linhas;
    const QByteArrayView inicio(m_inicio.data(), std::min<qint64>(m_tamanho, kInicioGuardado));
    const bool e90 = inicio.startsWith("90");
    if (numero == 1) m_primeiraE10 = inicio.startsWith("10");
    m_ultimaE90 = e90;

    if (m_tamanho == 0) {
        erroDeLinha(u"Linha %1 vazia."_s.arg(numero));
        return;
    }
    if (m_tamanho != kTamanhoLinha && !e90)
        erroDeLinha(u"Linha %1 com tamanho %2 (esperado 126)."_s.arg(numero).arg(m_tamanho));

    const QString chave = chaveDaLinha();
    auto it = m_porChave.find(chave);
    if (it == m_porChave.end()) {
        m_ordemChaves << chave;
        it = m_porChave.insert(chave, 0);
    }
    ++*it;

    if (chave == u"10") ++m_registros10;
    if (chave == u"11") ++m_registros11;
    if (chave == u"90") {
        ++m_registros90;
        m_totais90 = inicio.size() > kInicioTotais
                         ? inicio.sliced(kInicioTotais)
                               .first(std::min(inicio.size() - kInicioTotais, kTamanhoTotais))
                               .toByteArray()
                         : QByteArray();
    }
    m_tamanho = 0;
}

TSintegraValidacao TSintegraValidador::Concluir() {
    // Text after the last line break is the last line; a break at the very end adds none.
    if (m_tamanho > 0) fimDeLinha();
    m_depoisDeCR = false;

    if (m_linhas == 0) m_erros << u"Arquivo vazio."_s;
    if (m_errosOmitidos == 1)
        m_erros << u"Mais 1 linha com erro não foi listada."_s;
    else if (m_errosOmitidos > 1)
        m_erros << u"Mais %1 linhas com erro não foram listadas."_s.arg(m_errosOmitidos);

    if (m_registros10 != 1) m_erros << u"Deve existir exatamente 1 registro 10."_s;
    if (m_registros11 != 1) m_erros << u"Deve existir exatamente 1 registro 11."_s;
    if (m_registros90 == 0) m_erros << u"Registro 90 (totalizador) não encontrado."_s;
    if (m_linhas > 0 && !m_primeiraE10) m_erros << u"Arquivo deve iniciar com registro 10."_s;
    if (m_linhas > 0 && !m_ultimaE90) m_erros << u"Arquivo deve terminar com registro 90."_s;

    TSintegraValidacao r;
    r.Ok = m_erros.isEmpty();
    r.Resumo = u"Linhas: %1 | Tipos: "_s.arg(m_linhas);
    for (const QString& chave : std::as_const(m_ordemChaves))
        r.Resumo += chave + u'=' + QString::number(m_porChave.value(chave)) + u' ';
    if (!m_totais90.isEmpty())
        r.Resumo += u"| Totais90="_s + Windows1252::decodificar(semBrancosNasPontas(m_totais90));
    r.Erros = std::move(m_erros);
    return r;
}

TSintegraValidacao SintegraValidarArquivo(const QString& Caminho) {
    const QFileInfo info(Caminho);
    if (Caminho.isEmpty() || !info.exists() || info.isDir()) {
        TSintegraValidacao r;
        r.Resumo = u"Arquivo inexistente."_s;
        r.Erros << u"Arquivo não encontrado: "_s + Caminho;
        return r;
    }

    QFile arquivo(Caminho);
    if (!info.isReadable())
        throw ErroAplicacao(u"Sem permissão para ler o arquivo %1."_s.arg(Caminho));
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ErroAplicacao(
            u"Não foi possível abrir o arquivo %1: %2"_s.arg(Caminho, arquivo.errorString()));

    TSintegraValidador validador;
    QByteArray pedaco(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 lidos = arquivo.read(pedaco.data(), pedaco.size());
        if (lidos < 0)
            throw ErroAplicacao(
                u"Erro ao ler o arquivo %1: %2"_s.arg(Caminho, arquivo.errorString()));
        if (lidos == 0) break;
        validador.Acrescentar(QByteArrayView(pedaco.constData(), lidos));
    }
    return validador.Concluir();
}
