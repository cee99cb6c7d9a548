#pragma once

#include "ArquivoIni.h"
#include "Configuracao.h"
#include "Emitente.h"
#include "FormatoRel.h"

#include <QMainWindow>
#include <QSqlDatabase>
#include <functional>
#include <memory>

class Mensagens;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QTableView;
class QWidget;
class SaidaTributosJanela;
class SaidaPacoteJanela;
class ExecucaoPacote;
struct PacoteEntrada;
class TSintegraUI;
class TarefaTributos;
class Trabalho;
class TributosFiltro;
class ModeloTributos;
struct DadosTarefa;
enum class Relatorio;
struct ResultadoTarefa;

// The PDF/Excel choice pair of one report; the boxes belong to the window.
struct TFmtRel {
    QCheckBox* Pdf = nullptr;
    QCheckBox* Xls = nullptr;

    EstadoFormatoRel estado() const;
};

// Column of the format boxes: 16 pixels after the end of the widest report line (caption
// width in the box's font, plus its left, plus 20).
int ColunaFormatoRel(const QList<const QCheckBox*>& relatorios);

// What the window needs from the process that creates it.
struct AmbienteJanela {
    QString pastaPrograma;          // the executable's folder: quarvel.ini and friends live here
    Configuracao configuracao;      // credentials and servers kept out of quarvel.ini
    Mensagens* mensagens = nullptr; // message boxes; the window's own when null
    QString executavel;             // the program file, for the start-with-session entry
    // Whether the desktop offers a notification area; the toolkit's answer when empty.
    std::function<bool()> bandejaDisponivel = {};
};

// The main window: the whole user interface of the program.
class Tform2 : public QMainWindow {
    Q_OBJECT

public:
    explicit Tform2(AmbienteJanela ambiente, QWidget* pai = nullptr);
    ~Tform2() override;

    // The hidden start: ticks "Ativar Segundo Plano" and puts the window straight into the
    // notification area without showing it.
    void IrParaBandeja();
    // "Sair": a running job is stopped and waited for, then the program ends.
    void Sair1Click();

    // Report format pairs.
    void LerFormatoRel(TFmtRel& par, const QString& chaveBase);
    void SalvarFormatoRel(const TFmtRel& par, const QString& chaveBase);
    static bool UsaPDF(const TFmtRel& par) { return ::UsaPDF(par.estado()); }
    static bool UsaExcel(const TFmtRel& par) { return ::UsaExcel(par.estado()); }

    // The slot for a Sintegra panel that a host places on the tab "Sintegra"; this window
    // places none itself. Its save and option mirroring are called while it is set.
    void colocarPainelSintegra(TSintegraUI* painel) { SintegraUI = painel; }

    // State that other parts and the tests read.
    // True from a tax job's start until its end handler has run (its body may have returned
    // before): the one answer to "a tax job runs" for the robot, the job buttons, the close
    // query and "Sair".
    bool tarefaEmAndamento() const;
    bool roboLigado() const { return robo; }
    ModeloTributos* modeloTributos() const { return m_modeloTributos; }
    const QString& pastaPacote() const { return pasta; }
    bool pacoteEmAndamento() const;
    ArquivoIni* configuracoes() const { return ini.get(); }
    const QSqlDatabase& conexaoErp() const { return conexao; }
    const Emitente& emitente() const { return qryEmitente; }

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // Settings.
    void salvarini();
    void LiberarCampos1Click();
    void quarvel1Click();
    void fotoDblClick();
    void SpeedButton9Click();
    void TabSheet2Show();

    // Notification area and start with the session.
    void MinimizarParaBandeja();
    void TrayIcon1Click();
    void inWindowsClick();
    void csegundoplanoClick();
    void AdicionarInicializacaoWindows();
    void RemoverInicializacaoWindows();

    // Tax jobs, the robot and the cloud grid.
    void SpeedButton7Click();
    void SpeedButton12Click();
    void SpeedButton10Click();
    void spstartroboClick();
    void spstoproboClick();
    void statusRobo();
    void iniciaProcessoAgenda();
    void tQuarvelTimer();
    void salvadadostempo();
    void SpeedButton14Click();
    void Edit1Change();
    void SpeedButton13Click();
    // Asks the first running job (apply, then upload, then download) to stop, without waiting;
    // false when none runs.
    bool pedirParadaTarefa();

    // The accounting package (tab "Envio").
    void SpeedButton3Click();
    void TabSheet1Show();
    PacoteEntrada entradaPacote() const;

    // One of the eleven reports of "Relatórios/Arquivos": its check box, named after its settings
    // key (the report's definition names it), and its PDF/Excel pair, whose keys are "fmt_",
    // that key, and "_pdf" or "_xls" (Tform2FormatoRel.cpp).
    struct RelatorioJanela {
        Relatorio relatorio;
        QCheckBox* Tform2::*caixa;
        TFmtRel Tform2::*par;
        const char16_t* titulo;
    };
    // In the order their lines stand, their pairs are measured and built, loaded and saved.
    static const RelatorioJanela kRelatorios[11];
    static QString chaveFormato(const RelatorioJanela& relatorio);

    // One setting of section config and the control that holds it (Tform2Configuracoes.cpp).
    struct CampoConfiguracao {
        enum Tipo {
            Texto,
            Senha,   // kept scrambled
            Mascara, // a masked edit, kept with its literals
            Cnpj,    // kept cleaned; the save stops when nothing is left
            Lista,   // the chosen item's text
            Corpo,   // a message body, its line breaks kept as "#13#10"
            Caixa,   // a check box
            Opcao,   // a check box that also writes its key at once when clicked
        };
        // Whether a filled field is locked after a show, after "Salvar"; "Liberar Campos"
        // unlocks every field that either locks.
        enum Trava { Nunca = 0, AoMostrar = 1, AoSalvar = 2, Sempre = AoMostrar | AoSalvar };

        QWidget* campo;
        QString chave;
        Tipo tipo;
        Trava trava = Nunca;
        QString padrao = {};
    };
    // Every setting in the order "Salvar" writes them.
    QList<CampoConfiguracao> camposConfiguracao() const;
    const CampoConfiguracao& campoConfiguracao(const QWidget* campo) const;
    void carregar(const CampoConfiguracao& campo);
    // False when the save must stop here (no CNPJ).
    bool gravar(const CampoConfiguracao& campo);
    void gravarCampo(const QWidget* campo) { gravar(campoConfiguracao(campo)); }

    // Building the controls (Tform2Montagem.cpp).
    void montarJanela();
    void montarPaginaConfiguracoes();
    void montarPaginaEmail();
    void montarPaginaRelatorios();
    void montarPaginaParametros();
    void montarPaginaWhatsapp();
    void montarPaginasCorpo();
    void montarPaginaArquivos();
    void montarPaginaCertificado();
    void montarPaginaEnvio();
    void montarPaginaQuarvel();
    void montarBandeja();
    void montarMenus();

    void montarGrade();
    void ligarTributos();
    DadosTarefa dadosTarefa() const;
    void iniciarTarefa(Trabalho*& campo, const TarefaTributos& tarefa, bool roboTarefa = false);
    void thterminateSinc(Trabalho* tarefa, const ResultadoTarefa& resultado);
    void RestaurarRobo();
    void ligarPacote();
    void CalcularPastaPacote();
    void pararTarefas();
    QSqlDatabase nuvemJanela();

    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void DisporAbas();
    void CarregarConfiguracoes();
    void CarregarConfiguracoesFinais();
    void TravarPreenchidos(CampoConfiguracao::Trava quando);
    void CriarOpcoesFormatoRel();
    void CriarParFormato(QCheckBox* relatorio, TFmtRel& par, int coluna, const QString& chaveBase);
    QCheckBox* NovoCheck(QCheckBox* relatorio, const QString& titulo, int esquerda, int largura,
                         bool marcado, const QString& chave);
    void CheckFormatoClick(QCheckBox* caixa);
    void SincronizarOpcoesWindows();
    bool bandejaDisponivel() const;
    // Runs `acao`; an ErroAplicacao it raises is shown, as an event handler's error is.
    void mostrandoErro(const std::function<void()>& acao);

    AmbienteJanela m_ambiente;
    std::unique_ptr<Mensagens> m_mensagensProprias;
    Mensagens* m_mensagens = nullptr;

    bool m_centrada = false;
    QList<CampoConfiguracao> m_configuracoes;
    bool FEncerrarAplicativo = false;
    bool FSchemaIBSCBSVerificado = false;
    std::unique_ptr<ArquivoIni> ini;
    std::unique_ptr<ArquivoIni> iniBrelta;
    QString m_nomeConexao;
    QSqlDatabase conexao;
    Emitente qryEmitente;

    Trabalho* thenvia = nullptr;
    Trabalho* thbaixa = nullptr;
    Trabalho* thsincroniza = nullptr;
    bool robo = false;
    bool m_tarefaRobo = false; // the running job writes into the robot's memo
    std::unique_ptr<SaidaTributosJanela> m_saidaJanela;
    ModeloTributos* m_modeloTributos = nullptr;
    TributosFiltro* m_filtroTributos = nullptr;
    QString m_nomeNuvem;

    QString NomePasta;
    QString NomeEmpresa;
    QString pasta;
    std::unique_ptr<SaidaPacoteJanela> m_saidaPacote;
    std::unique_ptr<ExecucaoPacote> m_pacote;

    // The controls, named as the shop's users and the tests know them (their object names).
    QTabWidget* PageControl1 = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QTabWidget* PageControl3 = nullptr;
    QWidget* TabSheet1 = nullptr;  // "Envio"
    QWidget* TabSheet2 = nullptr;  // "Configurações"
    QWidget* TabSheet3 = nullptr;  // "Arquivos"
    QWidget* TabSheet4 = nullptr;  // "Certificado Digital"
    QWidget* TabSheet8 = nullptr;  // "Quarvel (Beta)"
    QWidget* TabSheet13 = nullptr; // "TabSheet13"
    QWidget* tabSintegra = nullptr;
    QWidget* TabSheet5 = nullptr;  // "Parâmetros"
    QWidget* TabSheet6 = nullptr;  // "E-mail / Dados Revenda"
    QWidget* TabSheet7 = nullptr;  // "Relatórios/Arquivos"
    QWidget* TabSheet10 = nullptr; // "Whatsapp"
    QWidget* TabSheet12 = nullptr; // "Corpo E-mail"
    QWidget* TabSheet14 = nullptr; // "Corpo Whatsapp"
    QWidget* TabSheet9 = nullptr;  // "Operação"
    QWidget* TabSheet11 = nullptr; // "Configurações/Processos"
    QLabel* Label20 = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* foto = nullptr;
    QLabel* paguarde = nullptr;

    // "E-mail / Dados Revenda"
    QLineEdit *edtdestino = nullptr, *edtremetente = nullptr, *edtsenha = nullptr,
              *servidorsmtp = nullptr, *porta = nullptr, *edtempresa = nullptr, *edtCnpj = nullptr,
              *edtsite = nullptr, *edtinstagram = nullptr, *edtcontato = nullptr;
    // "Relatórios/Arquivos"
    QCheckBox *chnfcedtaut = nullptr, *chnfcecancinut = nullptr, *chnfecancinut = nullptr,
              *chvendancm = nullptr, *chvendatrib = nullptr, *chvendasnfe = nullptr,
              *chnfcompras = nullptr, *cbrelvendas = nullptr, *chtribmono = nullptr,
              *chresumovenda = nullptr, *cbpiscofins = nullptr;
    QCheckBox *chxmlcompras = nullptr, *chxmldoccanc = nullptr, *chxmldocinut = nullptr,
              *chxmlnfe = nullptr, *chxmlnfce = nullptr, *chdelarq = nullptr;
    // "Parâmetros"
    QComboBox *cbcstpis = nullptr, *cbcstpisignorar = nullptr;
    // "Whatsapp", "Corpo E-mail", "Corpo Whatsapp"
    QCheckBox* chWhatsapp = nullptr;
    QLineEdit *edtinstancia = nullptr, *edtkeywpp = nullptr, *edtContawpp = nullptr;
    QPlainTextEdit *mcorpo = nullptr, *mcorpowpp = nullptr;
    // "Arquivos"
    QLineEdit *xmlnfce = nullptr, *xmlnfe = nullptr, *arqsintegra = nullptr, *edtsped = nullptr,
              *edtefd = nullptr;
    // "Certificado Digital"
    QLineEdit *edtcertificado = nullptr, *edtsenhacert = nullptr;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton5 = nullptr, *SpeedButton8 = nullptr,
                *SpeedButton9 = nullptr;
    // "Envio"
    QCheckBox* cbfechar = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QDateEdit *datain = nullptr, *datafin = nullptr;
    QPushButton *SpeedButton2 = nullptr, *SpeedButton6 = nullptr, *SpeedButton3 = nullptr,
                *SpeedButton4 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* lbtempo = nullptr;
    // "Quarvel (Beta)"
    QWidget *Panel5 = nullptr, *Panel6 = nullptr;
    QPushButton *SpeedButton7 = nullptr, *SpeedButton12 = nullptr, *SpeedButton10 = nullptr,
                *SpeedButton14 = nullptr, *spstartrobo = nullptr, *spstoprobo = nullptr;
    QPlainTextEdit *mTributos = nullptr, *Memo2 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* SpeedButton13 = nullptr;
    QLabel *lbqt = nullptr, *lbstatus = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* agendaNfEntrada = nullptr;
    QLineEdit* edttempo = nullptr;
    QCheckBox *inWindows = nullptr, *csegundoplano = nullptr;
    QTimer* tQuarvel = nullptr;

    // Slot for the Sintegra panel; this window places none on its tab.
    TSintegraUI* SintegraUI = nullptr;

    // The eleven pairs in the order they are measured and built.
    TFmtRel fmtNfceChave, fmtNfceCancInut, fmtNfeCancInut, fmtVendasNcm, fmtVendasTrib,
        fmtVendasNfe, fmtNfCompras, fmtVendasCfop, fmtTribMono, fmtResumoVenda, fmtPisCofins;

    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QSystemTrayIcon* TrayIcon1 = nullptr;
};
