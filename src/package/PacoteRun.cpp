#include "PacoteRun.h"

#include "AppError.h"
#include "ArquivosFiscais.h"
#include "ArquivosXml.h"
#include "Compactacao.h"
#include "Database.h"
#include "EmailContador.h"
#include "PastaPacote.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QThread>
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
            m_db.reset();
            Database::close(m_nome);
        }
    }
    ConexaoPacote(const ConexaoPacote&) = delete;
    ConexaoPacote& operator=(const ConexaoPacote&) = delete;

    const QSqlDatabase& db() {
        if (!m_db) {
            m_db = Database::openFirebird(m_nome, m_entrada.erpBanco, m_entrada.erpUsuario,
                                          m_entrada.erpSenha);
            m_aberta = true;
        }
        return *m_db;
    }

private:
    const PacoteEntrada& m_entrada;
    QString m_nome;
    std::optional<QSqlDatabase> m_db;
    bool m_aberta = false;
};

// The worker's side of the sink: every call is queued to the main thread in the order made;
// the modal boxes wait there until the user closes them. Once the run is asked to stop, the
// next status line ends it and nothing more reaches the window.
class SinkDoTrabalhador : public PacoteSink {
public:
    SinkDoTrabalhador(QObject* contexto, PacoteSink& alvo, std::shared_ptr<std::atomic<bool>> parar)
        : m_contexto(contexto), m_alvo(alvo), m_parar(std::move(parar)) {}

    // The queued calls run after this adapter is gone: they hold the window's sink itself.
    void status(const QString& linha) override {
        if (*m_parar) throw InterrupcaoSilenciosa();
        fila([&alvo = m_alvo, linha] { alvo.status(linha); });
    }
    void corStatus(bool vermelho) override {
        fila([&alvo = m_alvo, vermelho] { alvo.corStatus(vermelho); });
    }
    void mensagemErro(const QString& titulo, const QString& texto) override {
        esperar([&] { m_alvo.mensagemErro(titulo, texto); });
    }
    void mensagemInformacao(const QString& texto) override {
        esperar([&] { m_alvo.mensagemInformacao(texto); });
    }
    void dialogo(const QString& texto) override {
        esperar([&] { m_alvo.dialogo(texto); });
    }
    void tempo(const QString& texto) override {
        fila([&alvo = m_alvo, texto] { alvo.tempo(texto); });
    }
    void emExecucao(bool executando) override {
        fila([&alvo = m_alvo, executando] { alvo.emExecucao(executando); });
    }
    void encerrarPrograma() override {
        fila([&alvo = m_alvo] { alvo.encerrarPrograma(); });
    }
    void concluido(bool sucesso) override {
        fila([&alvo = m_alvo, sucesso] { alvo.concluido(sucesso); });
    }
    void pausa(int milissegundos) override {
        if (!*m_parar) m_alvo.pausa(milissegundos);
    }

private:
    template <typename F> void fila(F&& f) {
        if (*m_parar) return;
        QMetaObject::invokeMethod(m_contexto, std::forward<F>(f), Qt::QueuedConnection);
    }
    template <typename F> void esperar(F&& f) {
        if (*m_parar) return;
        QMetaObject::invokeMethod(m_contexto, std::forward<F>(f), Qt::BlockingQueuedConnection);
    }

    QObject* m_contexto;
    PacoteSink& m_alvo;
    std::shared_ptr<std::atomic<bool>> m_parar;
};

} // namespace

void abrirquery(const QSqlDatabase& conexao, const QDate& inicio, const QDate& fim,
                PacoteSink& sink) {
    QSqlQuery q = Database::run(
        conexao,
        u"select * from v_nfce where (status not in (100,101,102,135) or status is null)\n"
        u"and dt_emissao between :dtin and :dtfin and coalesce(vlr_total,0) > 0"_s,
        {{u"dtin"_s, inicio}, {u"dtfin"_s, fim}});
    if (!q.next()) return;
    sink.status(u"Existe documentos pendentes de transmissão no período selecionado."_s);
    sink.corStatus(true);
    throw InterrupcaoSilenciosa();
}

QString CriarPastaData(const QString& pastaPrograma, const QDate& datain, const QString& nome,
                       PacoteSink& sink) {
    const QString pasta = CaminhoPasta(pastaPrograma, datain, nome);
    sink.status(u"Criando pasta, aguarde..."_s);
    if (!QDir().mkpath(pasta))
        throw AppError(u"Não foi possível criar a pasta do pacote \"%1\"."_s.arg(pasta));
    return pasta;
}

void ExecutarPacote(const PacoteEntrada& entrada, PacoteSink& sink,
                    const EnviarDocumento& whatsapp) {
    ConexaoPacote erp(entrada);
    const StatusPacote status = [&sink](const QString& linha) { sink.status(linha); };

    status(u"Verificando documentos pendentes, aguarde..."_s);
    abrirquery(erp.db(), entrada.datain, entrada.datafin, sink);

    const QString pasta =
        CriarPastaData(entrada.pastaPrograma, entrada.datain, entrada.nomeEmpresa, sink);

    ArquivosCapturados capturados;
    capturados.sintegra = CapturarSintegra(entrada.arquivos.arqsintegra, pasta, sink);
    capturados.sped1 = CapturarSped(entrada.arquivos.edtsped, pasta, sink);
    capturados.sped2 = CapturarSpedefd(entrada.arquivos.edtefd, pasta, sink);

    if (entrada.relatorios)
        entrada.relatorios(erp.db(), entrada.datain, entrada.datafin, pasta, status);
    gerarXML(erp.db(), entrada.datain, entrada.datafin, entrada.xml, pasta, status);
    BaixarXMLPorChave(erp.db(), entrada.datain, entrada.datafin, entrada.xml.chxmlcompras, pasta,
                      status);
    CompactarArquivos(pasta, status);
    apagaarquivos(entrada.arquivos.chdelarq, capturados);

    const QString arquivo = CaminhoArquivoPacote(pasta);
    enviarWpp(entrada.whatsapp, arquivo, sink,
              whatsapp ? whatsapp : EnvioPeloGateway(entrada.pastaPrograma, entrada.configuracao));
    EnviarEmail(entrada.email, entrada.edtdestino,
                u"Arquivos Empresa "_s + entrada.nomeEmpresa + u" - "_s + entrada.cgc, arquivo,
                sink);
}

PacoteRun::PacoteRun(PacoteSink& sink, EnviarDocumento whatsapp, QObject* parent)
    : QObject(parent), m_sink(sink), m_whatsapp(std::move(whatsapp)) {
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &PacoteRun::Timer1Timer);
}

PacoteRun::~PacoteRun() {
    if (!m_thread) return;
    *m_parar = true;
    // A box the worker is waiting for is dropped, which lets the worker go on to its end.
    while (!m_thread->wait(20))
        QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
}

bool PacoteRun::SpeedButton3Click(const PacoteEntrada& entrada) {
    if (m_thread) return false;
    if (const auto aviso = VerificarEntrada(entrada)) {
        if (!aviso->status.isEmpty()) {
            m_sink.corStatus(true);
            m_sink.status(aviso->status);
        }
        m_sink.mensagemErro(aviso->titulo, aviso->texto);
        return false;
    }

    m_sink.corStatus(false);
    m_sink.emExecucao(true);
    TempoInicio = QDateTime::currentDateTime();
    Timer1.start();

    m_fecharAoFinalizar = entrada.fecharAoFinalizar;
    m_sucesso = false;
    m_erro.clear();
    m_parar = std::make_shared<std::atomic<bool>>(false);
    m_thread.reset(QThread::create([this, entrada, parar = m_parar] {
        SinkDoTrabalhador sink(this, m_sink, parar);
        try {
            ExecutarPacote(entrada, sink, m_whatsapp);
            m_sucesso = true;
        } catch (const InterrupcaoSilenciosa&) {
        } catch (const AppError& erro) {
            m_erro = erro.message();
        } catch (const std::exception& erro) {
            m_erro = QString::fromLocal8Bit(erro.what());
        } catch (...) {
            m_erro = u"erro inesperado"_s;
        }
    }));
    // Queued after every update the worker made: the end handler comes last.
    connect(m_thread.get(), &QThread::finished, this, &PacoteRun::thterminate,
            Qt::QueuedConnection);
    m_thread->start();
    return true;
}

void PacoteRun::Timer1Timer() {
    m_sink.tempo(TextoTempo(TempoInicio.msecsTo(QDateTime::currentDateTime())));
}

void PacoteRun::thterminate() {
    if (!m_thread) return;
    m_thread->wait();
    m_thread.reset();

    Timer1.stop();
    m_sink.emExecucao(false);
    if (!m_sucesso) {
        // A step that failed without saying why: its message goes into the status line.
        if (!m_erro.isEmpty()) {
            m_sink.corStatus(true);
            m_sink.status(u"Processo interrompido: "_s + m_erro);
        }
        m_sink.concluido(false);
        return;
    }
    m_sink.status(u"Processo concluído com Sucesso."_s);
    if (m_fecharAoFinalizar)
        m_sink.encerrarPrograma();
    else
        m_sink.mensagemInformacao(u"Processo concluído com Sucesso!"_s);
    m_sink.concluido(true);
}
