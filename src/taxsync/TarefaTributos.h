#pragma once

#include "ConexoesTarefa.h"
#include "SaidaTributos.h"

#include <QString>
#include <functional>

class Trabalho;

// What a tax job hands back to its end handler.
struct ResultadoTarefa {
    bool schemaIBSCBSVerificado = false; // the cloud table's IBS/CBS columns are known present
    bool terminouComErro = false;        // an error escaped the job and ended it
    QString erro;                        // that error's message
};

// One of the tax jobs, ready to run with the values it took on the main thread: the upload,
// the download, or the apply (`tp` 1: a robot run; 0: the manual apply).
class TarefaTributos {
public:
    static TarefaTributos envio(const DadosTarefa& dados);
    static TarefaTributos baixa(const DadosTarefa& dados);
    static TarefaTributos sincronizacao(int tp, const DadosTarefa& dados);

    // Runs the job on the calling thread, showing through `saida` there and polling `parar`.
    // `schemaIBSCBSVerificado` is what the caller knows of the cloud table's columns; the
    // result says what is known at the end. An error that escapes the job ends it and is kept
    // in the result.
    ResultadoTarefa executar(SaidaTributos& saida, const PedidoParada& parar,
                             bool schemaIBSCBSVerificado) const;

    // Runs the job on `trabalho` (not started yet), stopped by its stop request. What the job
    // shows reaches `destino` on the trabalho's owner thread as queued calls carrying the values
    // of the moment; `aoTerminar` follows them. `destino` must outlive `trabalho`.
    void iniciar(Trabalho& trabalho, SaidaTributos& destino, bool schemaIBSCBSVerificado,
                 std::function<void(const ResultadoTarefa&)> aoTerminar) const;

private:
    using Corpo = std::function<void(SaidaTributos& saida, const PedidoParada& parar,
                                     bool& schemaIBSCBSVerificado)>;
    explicit TarefaTributos(Corpo corpo) : m_corpo(std::move(corpo)) {}

    Corpo m_corpo;
};
