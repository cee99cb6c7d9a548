#pragma once

#include "Configuracao.h"

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QThread>
#include <exception>
#include <functional>

// What the accounting package run works with: the values of the window's controls, taken on
// the main thread before the run starts, and the interface through which it shows things.

// The outside fiscal files of the tab "Arquivos" and the clean-up box.
struct ArquivosExternos {
    QString arqsintegra;   // Sintegra file
    QString edtsped;       // SPED fiscal file
    QString edtefd;        // EFD PIS/COFINS file
    bool chdelarq = false; // delete the three source files after packing
};

// The XML steps: the ERP's XML folders and the five boxes that switch them on.
struct OpcoesXml {
    QString xmlnfe;  // NF-e XML folder of the ERP
    QString xmlnfce; // NFC-e XML folder of the ERP
    bool chxmlnfe = false;
    bool chxmlnfce = false;
    bool chxmldoccanc = false;
    bool chxmldocinut = false;
    bool chxmlcompras = false;
};

// The e-mail to the accountant.
struct DadosEmail {
    bool enviar = false;            // "Enviar no E-mail"
    QString servidorsmtp;           // host
    QString porta;                  // port as typed
    QString edtremetente;           // sender address and login name
    QString edtsenha;               // login password (never shown or logged)
    QString edtempresa;             // sender display name
    QString edtCnpj;                // CNPJ setting as typed, compared with the fixed company number
    QString mcorpo;                 // HTML body
    QByteArray logo;                // bytes of the logo picture as loaded; empty when none
    bool fecharAoFinalizar = false; // suppresses the success box
    QString cnpjFixo;               // the fixed company number
    QString copiaDestinatario;      // the fixed copy recipient
    QString caCertificados;         // extra CA file trusted besides the system's; may be empty
};

// The WhatsApp hand-off.
struct DadosWhatsapp {
    bool enviar = false; // "Enviar via Whatsapp"
    QString instancia;   // gateway instance name
    QString url;         // gateway base URL (configuration)
    QString chave;       // gateway API key
    QString contato;     // accountant's number without the country code
    QString corpo;       // text sent with the document
};

// The reports step, built elsewhere: writes the reports of the period into `pasta` through
// the worker's ERP connection, reporting each phase by `status`. Raises to stop the run.
using StatusPacote = std::function<void(const QString& linha)>;
using GerarRelatorios =
    std::function<void(const QSqlDatabase& conexao, const QDate& inicio, const QDate& fim,
                       const QString& pasta, const StatusPacote& status)>;

// Everything one run reads, copied from the controls on the main thread.
struct PacoteEntrada {
    QString pastaPrograma; // the executable's folder: "arquivosContab" and the outside programs
    Configuracao configuracao;

    // The ERP database; the run opens its own connection on its worker thread.
    QString erpBanco;
    QString erpUsuario;
    QString erpSenha;

    QString nomeEmpresa; // the emitter record's NOME
    QString cgc;         // the emitter record's CGC line

    QDate datain;
    QDate datafin;
    bool fecharAoFinalizar = false; // "Fechar ao Finalizar"
    QString edtCnpj;                // CNPJ setting as typed
    QString edtdestino;             // the accountant's addresses, ";" separated

    ArquivosExternos arquivos;
    OpcoesXml xml;
    DadosEmail email;
    DadosWhatsapp whatsapp;

    // The reports step with the report choices of this run (none: no reports).
    GerarRelatorios relatorios;
};

// Everything the window shows of a run. ExecucaoPacote calls it on the main thread only; the
// steps, on the worker, reach it through an adapter that queues the calls to the main thread
// and waits for the modal boxes.
class SaidaPacote {
public:
    virtual ~SaidaPacote() = default;

    // Replaces the status memo's text with one line.
    virtual void status(const QString& linha) = 0;
    // Status memo text colour: red or black.
    virtual void corStatus(bool vermelho) = 0;
    // Modal box with the error icon and the given caption (may be empty).
    virtual void mensagemErro(const QString& titulo, const QString& texto) = 0;
    // Modal box with the information icon and an empty caption.
    virtual void mensagemInformacao(const QString& texto) = 0;
    // Plain modal dialog with an OK button.
    virtual void dialogo(const QString& texto) = 0;
    // The elapsed-time label ("Tempo: 00:03:27").
    virtual void tempo(const QString& texto) = 0;
    // While a run goes on the window's page control is disabled.
    virtual void emExecucao(bool executando) = 0;
    // A successful run with "Fechar ao Finalizar" ends the program (exit code 0).
    virtual void encerrarPrograma() = 0;
    // The run is over (after every other call of the run).
    virtual void concluido(bool sucesso) { (void)sucesso; }
    // Holds the worker so that a failure line stays readable. The one call that the worker
    // makes on its own thread.
    virtual void pausa(int milissegundos) {
        QThread::msleep(static_cast<unsigned long>(milissegundos));
    }
};

// A stop after the user has already been told why (a box or a red status line): the end of
// the run adds nothing.
class InterrupcaoSilenciosa : public std::exception {
public:
    const char* what() const noexcept override { return "processo interrompido"; }
};
