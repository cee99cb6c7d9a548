#pragma once

#include "Emitente.h"
#include "FormatoRel.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <functional>

class GeradorRelatorio;

// The reports of the period: step 6 of the package run. Everything it needs comes in plain
// values taken from the window before the run starts, so it runs on the run's worker thread
// with a connection opened on that thread.

// The eleven reports, in the order they run.
enum class Relatorio {
    NfceChave,    // chnfcedtaut   "Vendas por NFC-e (Chave)"
    NfceCancInut, // chnfcecancinut "NFC-e Canceladas e Inutilizadas"
    VendasNcm,    // chvendancm    "Vendas por NCM"
    ResumoVenda,  // chresumovenda "Resumo de Vendas"
    VendasTrib,   // chvendatrib   "Vendas por Tributação"
    VendasNfe,    // chvendasnfe   "Vendas por NFe"
    VendasCfop,   // cbrelvendas   "Relatórios de Vendas (CFOP)"
    PisCofins,    // cbpiscofins   "Resumo de Vendas PIS/Cofins"
    TribMono,     // chtribmono    "Tributação Monofásica"
    NfeCancInut,  // chnfecancinut "NF-e Canceladas e Inutilizadas"
    NfCompras,    // chnfcompras   "Notas Ficais de Compra"
};
constexpr int quantidadeRelatorios = 11;

struct DefinicaoRelatorio {
    const char16_t* caixa;  // the report's check box
    const char16_t* saida;  // file name in the package folder (its ending is replaced)
    const char16_t* modelo; // template file in "rels"
};
const DefinicaoRelatorio& definicao(Relatorio relatorio);

// One report as the window shows it: its check box and its PDF/Excel pair.
struct EscolhaRelatorio {
    bool marcado = false;
    EstadoFormatoRel formato;
};

struct EntradaRelatorios {
    QDate datain;       // start of the period
    QDate datafin;      // end of the period
    QString pasta;      // the package folder, without a trailing separator
    QString pastaRels;  // the templates' folder: "rels" beside the executable
    QString edtempresa; // the reseller's company name
    QString cbcstpis;   // CST PIS/COFINS to keep in "Tributação Monofásica" ("", "04", "04,06")
    QString cbcstpisignorar; // CST PIS/COFINS to leave out ("", "04", "04,06", "49,99")
    Emitente emitente;       // the shop's record, read when the window was created
    std::array<EscolhaRelatorio, quantidadeRelatorios> relatorios; // indexed by Relatorio

    EscolhaRelatorio& operator[](Relatorio r) { return relatorios[size_t(r)]; }
    const EscolhaRelatorio& operator[](Relatorio r) const { return relatorios[size_t(r)]; }
};

// Receives each status line; called on the worker thread (the caller queues it to the window).
using StatusRelatorios = std::function<void(const QString&)>;

// Writes every ticked report that has data (report 5 even without data) into `pasta` as PDF,
// XLSX or both. Raises ErroAplicacao at the first failure (query, template, export), which ends
// the run; reports written before it stay. A missing template or an invalid CST list is also
// written as the last status line.
void gerarPdf(const QSqlDatabase& conexao, const EntradaRelatorios& entrada,
              const StatusRelatorios& status);

// What becomes of each prepared report: gerarPdf exports it to `alvo`, the file name in the
// package folder.
using DestinoRelatorio = std::function<void(Relatorio relatorio, const GeradorRelatorio& preparado,
                                            const QString& alvo)>;

// The reports step as gerarPdf runs it (queries, row tests, templates, variables and status
// lines), handing each prepared report to `destino`.
void prepararRelatorios(const QSqlDatabase& conexao, const EntradaRelatorios& entrada,
                        const StatusRelatorios& status, const DestinoRelatorio& destino);

// Exports a prepared report to `alvo` with its ending replaced by ".pdf", ".xlsx" or both, as
// the pair asks (PDF when neither box is ticked).
void ExportarRelatorio(const GeradorRelatorio& relatorio, const QString& alvo,
                       const EstadoFormatoRel& formato, const StatusRelatorios& status);

// "Período analisado, de 01/03/2026 até 31/03/2026".
QString textoPeriodo(const QDate& inicio, const QDate& fim);
