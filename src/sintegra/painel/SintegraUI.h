#pragma once

#include "SintegraOpcoes.h"

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>

class ArquivoIni;
class Mensagens;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTimeEdit;
class QWidget;

// Codes and captions of the registers the panel offers, index by index.
extern const QStringList REG_CODES;
extern const QStringList REG_CAPTIONS;
// Captions of the document options, in the order of their fields.
extern const QStringList OPT_CAPTIONS;

// The Sintegra panel: period, options, generation, validation and the output folder, built on
// a control its host provides. Everything runs on the main thread; a generation keeps the
// window painting through its progress lines.
class TSintegraUI : public QObject {
    Q_OBJECT

public:
    // `AIni` may be null: the options are then neither loaded nor saved. `mensagens` shows the
    // panel's message boxes (the host's); `hoje` fixes the proposed period.
    TSintegraUI(QObject* AOwner, QWidget* AHost, const QSqlDatabase& AConn, ArquivoIni* AIni,
                Mensagens& mensagens, QDate hoje = QDate::currentDate());
    ~TSintegraUI() override;

    static int IndiceReg(const QString& Cod);

    TSintegraOpcoes ColetarOpcoes() const;
    void AplicarOpcoes(const TSintegraOpcoes& Op);
    void Carregar();
    void Salvar();
    TSintegraOpcoes OpcoesAtuais() const { return ColetarOpcoes(); }
    QString GerarAgora(QDate DataIni, QDate DataFin, const QString& Caminho);
    void SincronizarOpcoesWindows(bool IniciarComWindows, bool SegundoPlano);

    // Host callbacks; each may stay empty. OnSolicitarEnvio is kept and never called.
    std::function<QString()> GetPastaSaida;
    std::function<bool()> PodeGerar;
    std::function<void(const QString&)> OnAposGerar;
    std::function<void()> OnSolicitarEnvio;
    std::function<void(bool)> OnAlterarInicioWindows;
    std::function<void(bool)> OnAlterarBandeja;

    QPlainTextEdit* MemoLog() const { return FmemoLog; }
    // The folder "Sintegra" is made beside it when the host gives no output folder.
    void definirPastaPrograma(const QString& pasta) { m_pastaPrograma = pasta; }

    void btnGerarClick();
    void btnSalvarClick();
    void btnValidarClick();
    void btnAbrirClick();

    // Controls, reachable by the host and the tests.
    QWidget* FHost;
    QScrollArea* FScroll = nullptr;
    QDateEdit *FDtIni = nullptr, *FDtFin = nullptr;
    QComboBox* FcmbFinalidade = nullptr;
    QListWidget *FchkRegs = nullptr, *FchkOpts = nullptr;
    QRadioButton *FrbAutorizacao = nullptr, *FrbEmissao = nullptr;
    QComboBox* FcmbInventario = nullptr;
    QCheckBox* FchkAgendar = nullptr;
    QLineEdit* FedtDia = nullptr;
    QTimeEdit* FdtHora = nullptr;
    QCheckBox *FchkIncluirEnvio = nullptr, *FchkIniciarWindows = nullptr, *FchkBandeja = nullptr,
              *FchkCopiarXML = nullptr;
    QPlainTextEdit* FmemoLog = nullptr;
    QPushButton *FbtnGerar = nullptr, *FbtnSalvar = nullptr, *FbtnValidar = nullptr,
                *FbtnAbrir = nullptr;

private:
    void BuildUI(QDate hoje);
    QString PastaSaida() const;
    void Registrar(const QString& linha);

    QSqlDatabase FConn;
    ArquivoIni* FIni;
    Mensagens& m_mensagens;
    QString m_pastaPrograma;
    bool m_espelhando = false; // true while the host's states are mirrored: no callbacks
};
