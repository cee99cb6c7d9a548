#pragma once

#include "EnvioWhatsapp.h"
#include "PacoteTipos.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>

class Trabalho;

// The pending-documents check: stops the run (red line, InterrupcaoSilenciosa) when the
// period holds an NFC-e with a value above zero whose status is not final or missing.
void abrirquery(const QSqlDatabase& conexao, const QDate& inicio, const QDate& fim,
                SaidaPacote& saida);

// Computes the package folder of the run and creates it; returns its path. Raises ErroAplicacao
// when the folder cannot be created.
QString CriarPastaData(const QString& pastaPrograma, const QDate& datain, const QString& nome,
                       SaidaPacote& saida);

// The steps of one run in their order, on the calling thread, with the run's own ERP
// connection (opened on first use, closed at the end): pending documents, package folder, the
// three outside files, the reports, the XML files, the purchase XML files, the archive, the
// clean-up, WhatsApp and e-mail. The first step that raises ends the run: the exception goes
// on to the caller. The send steps never raise.
void ExecutarPacote(const PacoteEntrada& entrada, SaidaPacote& saida,
                    const EnviarDocumento& whatsapp);

// The run as the tab "Envio" drives it, living on the main thread: the entry checks of
// "Gerar -> Enviar", the worker thread, the elapsed-time timer and the end handler. Every call
// of the output comes on the main thread; the worker's modal boxes block the worker until the
// output returns.
class ExecucaoPacote : public QObject {
public:
    // `whatsapp`: the WhatsApp send (none: TWppEvolution through the gateway).
    explicit ExecucaoPacote(SaidaPacote& saida, EnviarDocumento whatsapp = {},
                            QObject* pai = nullptr);
    // A run still going is asked to stop at its next status line and waited for.
    ~ExecucaoPacote() override;

    // Click of "Gerar -> Enviar": the entry checks, then the run on a worker thread. False when
    // a check failed (its box was shown) or a run is already going.
    bool SpeedButton3Click(const PacoteEntrada& entrada);
    bool executando() const { return m_trabalho != nullptr; }

private:
    // What the worker hands back to the end handler.
    struct ResultadoPacote {
        bool sucesso = false;
        QString erro; // message of an error that ended the run; empty for a silent stop
    };

    void Timer1Timer();
    void thterminate(const ResultadoPacote& resultado);

    SaidaPacote& m_saida;
    EnviarDocumento m_whatsapp;
    QTimer Timer1;
    QDateTime TempoInicio;
    Trabalho* m_trabalho = nullptr; // the running worker, until its end handler
    bool m_fecharAoFinalizar = false;
};
