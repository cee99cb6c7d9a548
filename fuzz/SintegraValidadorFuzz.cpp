// Feeds arbitrary bytes to the Sintegra file validator, whole and cut into pieces at places the
// input itself chooses: it must never fail, and the cut must not change the result.
#include "SintegraValidador.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(dados), qsizetype(tamanho));

    TSintegraValidador inteiro;
    inteiro.Acrescentar(bytes);
    const TSintegraValidacao esperado = inteiro.Concluir();
    if (esperado.Ok != esperado.Erros.isEmpty() || !esperado.Resumo.startsWith(u"Linhas: "))
        std::abort();

    // The first byte picks the piece size.
    const qsizetype passo = tamanho ? 1 + dados[0] % 17 : 1;
    TSintegraValidador pedacos;
    for (qsizetype inicio = 0; inicio < bytes.size(); inicio += passo)
        pedacos.Acrescentar(bytes.sliced(inicio, std::min(passo, bytes.size() - inicio)));
    const TSintegraValidacao r = pedacos.Concluir();
    if (r.Ok != esperado.Ok || r.Resumo != esperado.Resumo || r.Erros != esperado.Erros)
        std::abort();
    return 0;
}
