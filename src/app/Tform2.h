#pragma once

#include "Configuracao.h"
#include "Emitente.h"
#include "FormatoRel.h"
#include "IniFile.h"

#include <QMainWindow>
#include <QSqlDatabase>
#include <memory>

class Mensagens;
class QCheckBox;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTabWidget;
class QWidget;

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
};

// The main window: the whole user interface of the program.
class Tform2 : public QMainWindow {
    Q_OBJECT

public:
    explicit Tform2(AmbienteJanela ambiente, QWidget* parent = nullptr);
    ~Tform2() override;

    // Report format pairs.
    void LerFormatoRel(TFmtRel& par, const QString& chaveBase);
    void SalvarFormatoRel(const TFmtRel& par, const QString& chaveBase);
    static bool UsaPDF(const TFmtRel& par) { return ::UsaPDF(par.estado()); }
    static bool UsaExcel(const TFmtRel& par) { return ::UsaExcel(par.estado()); }

    // Notification area.
    void MinimizarParaBandeja();
    void IrParaBandeja();

    // State that later steps and tests read.
    IniFile* settings() const { return ini.get(); }
    const QSqlDatabase& conexaoErp() const { return conexao; }
    const Emitente& emitente() const { return qryEmitente; }
    const Configuracao& configuracao() const { return m_ambiente.configuracao; }
    bool schemaIBSCBSVerificado() const { return FSchemaIBSCBSVerificado; }
    bool encerrarAplicativo() const { return FEncerrarAplicativo; }

    // The eleven pairs in the order they are measured and built.
    TFmtRel fmtNfceChave, fmtNfceCancInut, fmtNfeCancInut, fmtVendasNcm, fmtVendasTrib,
        fmtVendasNfe, fmtNfCompras, fmtVendasCfop, fmtTribMono, fmtResumoVenda, fmtPisCofins;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct RelatorioFormato {
        QCheckBox* relatorio;
        TFmtRel* par;
        const char16_t* chaveBase;
    };

    void montarJanela();
    QWidget* montarPaginaConfiguracoes();
    QWidget* montarPaginaRelatorios();
    QWidget* montarPaginaQuarvel();
    void montarBandeja();

    void FormCreate();
    void FormShow();
    void LayoutAbas();
    void CriarOpcoesFormatoRel();
    void CriarParFormato(QCheckBox* relatorio, TFmtRel& par, int coluna, const QString& chaveBase);
    QCheckBox* NovoCheck(QCheckBox* relatorio, const QString& titulo, int esquerda, int largura,
                         bool marcado, const QString& chave);
    void CheckFormatoClick(QCheckBox* caixa);
    QList<RelatorioFormato> relatoriosFormato();

    void TrayIcon1Click();
    void Sair1Click();

    AmbienteJanela m_ambiente;
    std::unique_ptr<Mensagens> m_mensagensProprias;
    Mensagens* m_mensagens = nullptr;

    bool m_centrada = false;
    bool FEncerrarAplicativo = false;
    bool FSchemaIBSCBSVerificado = false;
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<IniFile> iniBrelta;
    QString m_nomeConexao;
    QSqlDatabase conexao;
    Emitente qryEmitente;

public:
    // Controls that other parts of the program and the tests reach by name.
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
    QLabel* Label20 = nullptr;
    QLabel* paguarde = nullptr;
    QCheckBox *chnfcedtaut = nullptr, *chnfcecancinut = nullptr, *chnfecancinut = nullptr,
              *chvendancm = nullptr, *chvendatrib = nullptr, *chvendasnfe = nullptr,
              *chnfcompras = nullptr, *cbrelvendas = nullptr, *chtribmono = nullptr,
              *chresumovenda = nullptr, *cbpiscofins = nullptr;
    QSystemTrayIcon* TrayIcon1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
};
