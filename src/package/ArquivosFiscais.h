#pragma once

#include "PacoteTipos.h"

#include <QString>

// The outside Sintegra, SPED and EFD PIS/COFINS files taken into the package, their clean-up
// after packing, and the buttons that start the outside programs.

// The source paths taken in by the current run, for the clean-up. A path is set only when its
// file was copied into the package folder in this run.
struct ArquivosCapturados {
    QString sintegra;
    QString sped1;
    QString sped2;
};

// Each capture: nothing when its setting is empty; otherwise a status line, then the file
// copied into `pasta` under its fixed name ("sintegra.txt", "EscrituraçãoFiscal.txt",
// "EFD PIS_COFINS.txt"), replacing a copy of an earlier run. A missing file shows its box and
// red status line and stops the run (InterrupcaoSilenciosa); a copy that fails raises
// ErroAplicacao. Returns the source path taken in, or the empty text.
QString CapturarSintegra(const QString& arqsintegra, const QString& pasta, SaidaPacote& saida);
QString CapturarSped(const QString& edtsped, const QString& pasta, SaidaPacote& saida);
QString CapturarSpedefd(const QString& edtefd, const QString& pasta, SaidaPacote& saida);

// With "Apagar Sintegra/Sped após envio" ticked, deletes the source files the captures took
// in; failures are ignored. The copies in the package stay.
void apagaarquivos(bool chdelarq, const ArquivosCapturados& capturados);

// "Sintegra" and "Sped" buttons: start sintegra.exe / Gera_EFD.exe beside the executable,
// without arguments, not waiting; a missing program does nothing visible.
void SpeedButton2Click(const QString& pastaPrograma);
void SpeedButton6Click(const QString& pastaPrograma);

// "Abrir": opens the folder "arquivosContab" beside the executable; nothing when it is missing.
void AbrirPastaData(const QString& pastaPrograma);
