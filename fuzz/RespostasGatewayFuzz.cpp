// Feeds arbitrary bytes to the readers of the gateway's replies, as a reply: each reader reads
// it or raises ErroAplicacao, never anything else and never a crash, whatever the nesting or size;
// what passes the nesting bound can be walked, copied and written back; the excerpt that
// messages quote stays short.
#include "ErroAplicacao.h"
#include "InstancesUnit.h"
#include "RespostaGateway.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

template <class Leitura> void tentar(Leitura leitura) {
    try {
        leitura();
    } catch (const ErroAplicacao&) {
        // A reply the reader refuses, in words for the user.
    }
}

// Every value of the reply, at any depth, read as text, without recursion.
void lerTudo(const Json& raiz) {
    std::vector<const Json*> pendentes{&raiz};
    while (!pendentes.empty()) {
        const Json* valor = pendentes.back();
        pendentes.pop_back();
        (void)textoJson(*valor);
        (void)inteiroJson(*valor);
        (void)textoNaoNulo(*valor, "id");
        if (valor->is_structured())
            for (const Json& filho : *valor)
                pendentes.push_back(&filho);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArray resposta =
        QByteArray::fromRawData(reinterpret_cast<const char*>(dados), qsizetype(tamanho));

    tentar([&] { (void)LerIdMensagem(resposta); });
    tentar([&] { (void)LerIdLigacao(resposta); });
    tentar([&] { (void)LerStatusMensagem(resposta); });
    tentar([&] { (void)TInstances::DeJson(resposta); });
    tentar([&] {
        const Json lido = lerResposta(resposta);
        if (lido.is_discarded()) return;
        lerTudo(lido);
        // Copies and serialisation recurse over the depth: the bound keeps them shallow.
        const Json copia = lido;
        if (jsonCompacto(copia).isEmpty()) std::abort();
    });

    if (trechoResposta(resposta).size() > 201) std::abort();
    return 0;
}
