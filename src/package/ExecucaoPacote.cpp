#include "ExecucaoPacote.h"

#include "ArquivosFiscais.h"
#include "ArquivosXml.h"
#include "BancoDados.h"
#include "Compactacao.h"
#include "EmailContador.h"
#include "ErroAplicacao.h"
#include "PastaPacote.h"
#include "Trabalho.h"

#include <QDir>
#include <QSqlQuery>
#include <atomic>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The run's own ERP connection: Qt connections belong to the thread that opens them, and this
// one also keeps the run off the tax jobs' connections.
class ConexaoPacote {
public:
    explicit ConexaoPacote(const PacoteEntrada& entrada) : m_entrada(entrada) {
        static std::atomic<int> contador{0};
        m_nome = u"pacote-%1"_s.arg(++contador);
    }
    ~ConexaoPacote() {
        if (m_aberta) {
            m_conexao.reset();
            BancoDados::fechar(m_nome);
        }
    }
    ConexaoPacote(const ConexaoPacote&) = delete;
    ConexaoPacote& operator=(const ConexaoPacote&) = delete;

    const QSqlDatabase& conexao() {
        if (!m_conexao) {
            m_conexao = BancoDados::abrirFirebird(m_nome, m_entrada.erpBanco, m_entrada.erpUsuario,
                                                  m_entrada.erpSenha);
            m_aberta = true;
        }
        return *m_conexao;
    }

private:
    const PacoteEntrada& m_entrada;
    QString m_nome;
    std::optional<QSqlDatabase> m_conexao;
    bool m_aberta = false;
};

// The run's side of the window: every call goes to the window's output on the owner's thread in
// the order made, the modal boxes waited for until the user closes them. Once the run is asked
// to stop, the next status line ends it and nothing more reaches the window.
class SaidaPacoteEnfileirada : public SaidaPacote {
public:
    SaidaPacoteEnfileirada(const Trabalho::Execucao& execucao, SaidaPacote& alvo)
        : m_execucao(execucao), m_alvo(&alvo) {}

    void status(const QString& linha) override {
        if (m_execucao.paradaPedida()) throw InterrupcaoSilenciosa();
        fila([linha](SaidaPacote& alvo) { alvo.status(linha); });
    }
    void corStatus(bool vermelho) override {
        fila([vermelho](SaidaPacote& alvo) { alvo.corStatus(vermelho); });
    }
    void mensagemErro(const QString& titulo, const QString& texto) override {
        esperar([titulo, texto](SaidaPacote& alvo) { alvo.mensagemErro(titulo, texto); });
    }
    void mensagemInformacao(const QString& texto) override {
        esperar([texto](SaidaPacote& alvo) { alvo.mensagemInformacao(texto); });
    }
    void dialogo(const QString& texto) override {
        esperar([texto](SaidaPacote& alvo) { alvo.dialogo(texto); });
    }
    void tempo(const QString& texto) override {
        fila([texto](SaidaPacote& alvo) { alvo.tempo(texto); });
    }
    void emExecucao(bool executando) override {
        fila([executando](SaidaPacote& alvo) { alvo.emExecucao(executando); });
    }
    void encerrarPrograma() override {
        fila([](SaidaPacote& alvo) { alvo.encerrarPrograma(); });
    }
    void concluido(bool sucesso) override {
        fila([sucesso](SaidaPacote& alvo) { alvo.concluido(sucesso); });
    }
    void pausa(int milissegundos) override {
        if (!m_execucao.paradaPedida()) m_alvo->pausa(milissegundos);
    }

private:
    // The calls own copies of their values: they run after the step has moved on.
    void fila(std::function<void(SaidaPacote&)> chamada) {
        if (m_execucao.paradaPedida()) return;
        m_execucao.enviar([alvo = m_alvo, chamada = std::move(chamada)] { chamada(*alvo); });
    }
    void esperar(std::function<void(SaidaPacote&)> chamada) {
        if (m_execucao.paradaPedida()) return;
        m_execucao.enviarEsperando(
            [alvo = m_alvo, chamada = std::move(chamada)] { chamada(*alvo); });
    }

    const Trabalho::Execucao& m_execucao;
    SaidaPacote* m_alvo;
};

} // namespace

void abrirquery(const QSqlDatabase& conexao, const QDate& inicio, const QDate& fim,
                SaidaPacote& saida) {
    QSqlQuery q = BancoDados::executar(
        conexao,
        u"select * from v_nfce where (status not in (100,101,102,135) or status is null)\n"
        u"and dt_emissao between :dtin and :dtfin and coalesce(vlr_total,0) > 0"_s,
        {{u"dtin"_s, inicio}, {u"dtfin"_s, fim}});
    if (!q.next()) return;
    saida.status(u"Existe documentos pendentes de transmissão no período selecionado."_s);
    saida.corStatus(true);
    throw InterrupcaoSilenciosa();
}

QString CriarPastaData(const QString& pastaPrograma, const QDate& datain, const QString& nome,
                       SaidaPacote& saida) {
    const QString pasta = CaminhoPasta(pastaPrograma, datain, nome);
    saida.status(u"Criando pasta, aguarde..."_s);
    if (!QDir().mkpath(pasta))
        throw ErroAplicacao(u"Não foi possível criar a pasta do pacote \"%1\"."_s.arg(pasta));
    return pasta;
}

void ExecutarPacote(const PacoteEntrada& entrada, SaidaPacote& saida,
                    const EnviarDocumento& whatsapp) {
    ConexaoPacote erp(entrada);
    const StatusPacote status = [&saida](const QString& linha) { saida.status(linha); };

    status(u"Verificando documentos pendentes, aguarde..."_s);
    abrirquery(erp.conexao(), entrada.datain, entrada.datafin, saida);

    const QString pasta =
        CriarPastaData(entrada.pastaPrograma, entrada.datain, entrada.nomeEmpresa, saida);

    ArquivosCapturados capturados;
    capturados.sintegra = CapturarSintegra(entrada.arquivos.arqsintegra, pasta, saida);
    capturados.sped1 = CapturarSped(entrada.arquivos.edtsped, pasta, saida);
    capturados.sped2 = CapturarSpedefd(entrada.arquivos.edtefd, pasta, saida);

    if (entrada.relatorios)
        entrada.relatorios(erp.conexao(), entrada.datain, entrada.datafin, pasta, status);
    gerarXML(erp.conexao(), entrada.datain, entrada.datafin, entrada.xml, pasta, status);
    BaixarXMLPorChave(erp.conexao(), entrada.datain, entrada.datafin, entrada.xml.chxmlcompras,
                      pasta, status);
    CompactarArquivos(pasta, status);
    apagaarquivos(entrada.arquivos.chdelarq, capturados);

    const QString arquivo = CaminhoArquivoPacote(pasta);
    enviarWpp(entrada.whatsapp, arquivo, saida,
              whatsapp ? whatsapp : EnvioPeloGateway(entrada.pastaPrograma, entrada.configuracao));
    EnviarEmail(entrada.email, entrada.edtdestino,
                u"Arquivos Empresa "_s + entrada.nomeEmpresa + u" - "_s + entrada.cgc, arquivo,
                saida);
}

ExecucaoPacote::ExecucaoPacote(SaidaPacote& saida, EnviarDocumento whatsapp, QObject* pai)
    : QObject(pai), m_saida(saida), m_whatsapp(std::move(whatsapp)) {
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &ExecucaoPacote::Timer1Timer);
}

ExecucaoPacote::~ExecucaoPacote() {
    if (!m_trabalho) return;
    // A box the worker is waiting for is dropped, which lets the worker go on to its end; what
    // it still sends reaches nobody.
    m_trabalho->pedirParada();
    m_trabalho->esperar();
}

bool ExecucaoPacote::SpeedButton3Click(const PacoteEntrada& entrada) {
    if (m_trabalho) return false;
    if (const auto aviso = VerificarEntrada(entrada)) {
        if (!aviso->status.isEmpty()) {
            m_saida.corStatus(true);
            m_saida.status(aviso->status);
        }
        m_saida.mensagemErro(aviso->titulo, aviso->texto);
        return false;
    }

    m_saida.corStatus(false);
    m_saida.emExecucao(true);
    TempoInicio = QDateTime::currentDateTime();
    Timer1.start();

    m_fecharAoFinalizar = entrada.fecharAoFinalizar;
    m_trabalho = new Trabalho(this);
    m_trabalho->iniciar(
        [entrada, whatsapp = m_whatsapp, alvo = &m_saida](const Trabalho::Execucao& execucao) {
            SaidaPacoteEnfileirada saida(execucao, *alvo);
            ResultadoPacote resultado;
            try {
                ExecutarPacote(entrada, saida, whatsapp);
                resultado.sucesso = true;
            } catch (const InterrupcaoSilenciosa&) {
            } catch (const ErroAplicacao& erro) {
                resultado.erro = erro.mensagem();
            } catch (const std::exception& erro) {
                resultado.erro = QString::fromLocal8Bit(erro.what());
            } catch (...) {
                resultado.erro = u"erro inesperado"_s;
            }
            return resultado;
        },
        [this](const ResultadoPacote& resultado) { thterminate(resultado); });
    return true;
}

void ExecucaoPacote::Timer1Timer() {
    m_saida.tempo(TextoTempo(TempoInicio.msecsTo(QDateTime::currentDateTime())));
}

void ExecucaoPacote::thterminate(const ResultadoPacote& resultado) {
    m_trabalho->deleteLater();
    m_trabalho = nullptr;

    Timer1.stop();
    m_saida.emExecucao(false);
    if (!resultado.sucesso) {
        // A step that failed without saying why: its message goes into the status line.
        if (!resultado.erro.isEmpty()) {
            m_saida.corStatus(true);
            m_saida.status(u"Processo interrompido: "_s + resultado.erro);
        }
        m_saida.concluido(false);
        return;
    }
    m_saida.status(u"Processo concluído com Sucesso."_s);
    if (m_fecharAoFinalizar)
        m_saida.encerrarPrograma();
    else
        m_saida.mensagemInformacao(u"Processo concluído com Sucesso!"_s);
    m_saida.concluido(true);
}
