// Feeds arbitrary bytes to the Sintegra file validator, whole and cut into pieces at places the
// input itself chooses: it must never fail, and the cut must not change the result.
#include "SintegraValidador.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    TSintegraValidador inteiro;
    inteiro.Acrescentar(bytes);
    const TSintegraValidacao esperado = inteiro.Concluir();
    if (esperado.Ok != esperado.Erros.isEmpty() || !esperado.Resumo.startsWith(u"Linhas: "))
        std::abort();

    // The first byte picks the piece size.
    const qsizetype passo = size ? 1 + data[0] % 17 : 1;
    TSintegraValidador pedacos;
    for (qsizetype at = 0; at < bytes.size(); at += passo)
        pedacos.Acrescentar(bytes.sliced(at, std::min(passo, bytes.size() - at)));
    const TSintegraValidacao r = pedacos.Concluir();
    if (r.Ok != esperado.Ok || r.Resumo != esperado.Resumo || r.Erros != esperado.Erros)
        std::abort();
    return 0;
}
