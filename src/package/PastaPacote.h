#pragma once

#include "PacoteTipos.h"

#include <QDate>
#include <QString>
#include <optional>
#include <utility>

// Where a package lives and what the run checks before it starts.

// The month-and-year part of the folder name: the start date's full month name in Brazilian
// Portuguese with its first letter upper-cased, then the year ("Março2026").
QString NomePasta(const QDate& datain);

// The shop part of the folder name: the trade name as stored (blanks kept), with every
// character that a file name cannot hold here or on the accountant's Windows machine (a
// slash, a backslash, < > : " | ? * and control characters) replaced by "_", so the folder
// always lands inside "arquivosContab".
QString NomeEmpresa(const QString& nome);

// The folder "arquivosContab" beside the executable.
QString PastaArquivosContab(const QString& pastaPrograma);

// The package folder `pasta`: arquivosContab/<NomePasta>_<NomeEmpresa>, no closing separator.
QString CaminhoPasta(const QString& pastaPrograma, const QDate& datain, const QString& nome);

// The package archive: the package folder's path followed by ".zip".
QString CaminhoArquivoPacote(const QString& pasta);

// The period the tab "Envio" proposes: the month before `hoje`, first to last day.
std::pair<QDate, QDate> PeriodoPadrao(const QDate& hoje);

// The elapsed-time label: "Tempo: " and hours (within one day), minutes and seconds.
QString TextoTempo(qint64 milissegundos);

// Caption of the start button for the state of "Enviar no E-mail".
QString LegendaBotaoGerar(bool enviarEmail);

// What the click of "Gerar -> Enviar" shows instead of starting a run.
struct AvisoEntrada {
    QString titulo;
    QString texto;
    QString status; // red status line written before the box; empty: none
};

// The entry checks in their order: the reseller CNPJ, a start date not after the end date,
// then every filled path of the tab "Arquivos". None when the run may start.
std::optional<AvisoEntrada> VerificarEntrada(const PacoteEntrada& entrada);
