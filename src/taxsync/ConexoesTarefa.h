#pragma once

#include "BancoDados.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

// What a tax job needs from the window, taken on the main thread when the job starts.
struct ConexaoErp {
    QString banco; // path of the Firebird database, or host:path
    QString usuario;
    QString senha;
};

struct ConexaoNuvem {
    QString servidor;
    int porta = 3306;
    QString banco;
    QString usuario;
    QString senha;
    // Seconds a read or write may wait for the server. Not a setting: the window keeps the
    // default; tests of a stalled server shorten it.
    int limiteEspera = BancoDados::limiteEsperaMySql;
};

struct DadosTarefa {
    ConexaoErp erp;
    ConexaoNuvem nuvem;
    QString cnpjRevenda; // the CNPJ setting cleaned by removechr2
    QString simples;     // the emitter record's SIMPLES
};

// A stop request the job polls at its check points (its Trabalho's stop request when it runs
// as a TarefaTributos); an empty function never asks to stop.
using PedidoParada = std::function<bool()>;

// The connections of one job, opened on the job's own thread under names no other job uses
// and closed when the job ends. The cloud connection opens at once (every job starts on the
// cloud table); the ERP one on first use.
class ConexoesTarefa {
public:
    explicit ConexoesTarefa(const DadosTarefa& dados);
    ~ConexoesTarefa();
    ConexoesTarefa(const ConexoesTarefa&) = delete;
    ConexoesTarefa& operator=(const ConexoesTarefa&) = delete;

    QSqlDatabase nuvem() const { return *m_nuvem; }
    QSqlDatabase erp();

private:
    ConexaoErp m_dadosErp;
    QString m_nomeNuvem;
    QString m_nomeErp;
    std::optional<QSqlDatabase> m_nuvem;
    std::optional<QSqlDatabase> m_erp;
};

// Opens and closes a cloud connection: true when the server answers. For the check the window
// makes before the manual apply.
bool TestarConexaoNuvem(const ConexaoNuvem& nuvem);

// Throws ErroAplicacao when the job cannot tell whose rows are whose: no reseller CNPJ or no
// tax-regime flag. Every job checks it before it touches a database.
void ValidarChaveRevenda(const DadosTarefa& dados);
