#include "ApiVaVodove.h"

#include "ClienteHttp.h"
#include "Configuracao.h"
#include "ErroAplicacao.h"
#include "RespostaGateway.h"
#include "Trabalho.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QUrl>

using namespace Qt::StringLiterals;

TApiVaVodove::TApiVaVodove(QObject* AOwner) : QObject(AOwner) {}

void TApiVaVodove::AplicarConfiguracao(const Configuracao& configuracao) {
    CaCertificados = configuracao.caCertificados;
    UrlVisualizadorTypebot = configuracao.typebotUrl;
}

template <class Evento, class Valor>
void TApiVaVodove::entregarNaFila(Evento TApiVaVodove::*evento, const Valor& valor) {
    QMetaObject::invokeMethod(
        this,
        [this, evento, valor] {
            if (this->*evento) (this->*evento)(this, valor);
        },
        Qt::QueuedConnection);
}

void TApiVaVodove::DoObterEtiquetas(const TEtiquetas& Etiquetas) {
    entregarNaFila(&TApiVaVodove::OnObterEtiquetas, Etiquetas);
}

void TApiVaVodove::DoObterContatos(const TContatos& Contatos) {
    if (OnObterContatos) OnObterContatos(this, Contatos);
}

void TApiVaVodove::DoObterFotoPerfil(const TFotoPerfilResponse& FotoPerfilResponse) {
    entregarNaFila(&TApiVaVodove::OnObterFotoPerfil, FotoPerfilResponse);
}

void TApiVaVodove::DoObterGrupos(const TGrupos& Grupos) {
    entregarNaFila(&TApiVaVodove::OnObterGrupos, Grupos);
}

void TApiVaVodove::DoStatusInstancia(const TInstanceStatus& InstanceStatus) {
    if (OnStatusInstancia) OnStatusInstancia(this, InstanceStatus);
}

void TApiVaVodove::DoCriarInstancia(const TInstanceResponse& InstanceResponse) {
    if (OnCriarInstancia) OnCriarInstancia(this, InstanceResponse);
}

void TApiVaVodove::DoObterQrCode(const QString& Base64QRCode) {
    entregarNaFila(&TApiVaVodove::OnObterQrCode, Base64QRCode);
}

QString TApiVaVodove::UrlDaInstancia(const QString& caminho) const {
    // The name is one path segment: a blank, "/" or "?" in it must not reach another path.
    return EvolutionApiURL + caminho + QString::fromLatin1(QUrl::toPercentEncoding(NomeInstancia));
}

ErroHttpGateway::ErroHttpGateway(int status, const QByteArray& corpo)
    : ErroAplicacao(u"O servidor do WhatsApp respondeu com o erro HTTP %1: %2"_s.arg(
          QString::number(status), trechoResposta(corpo))),
      m_status(status), m_corpo(corpo) {}

PedidoHttp TApiVaVodove::MontarPedido(const QByteArray& metodo, const QString& url,
                                      const Json* corpo, bool chaveGlobal,
                                      const QList<CabecalhoHttp>& extras) const {
    PedidoHttp pedido;
    pedido.metodo = metodo;
    pedido.url = url;
    pedido.caCertificados = CaCertificados;
    if (corpo) {
        pedido.cabecalhos.append(CabecalhoHttp("Content-Type", "application/json"));
        pedido.corpo = jsonCompacto(*corpo);
    }
    pedido.cabecalhos.append(extras);
    pedido.cabecalhos.append(
        CabecalhoHttp("apikey", (chaveGlobal ? GlobalAPI : ChaveApi).toUtf8()));
    return pedido;
}

RespostaHttp TApiVaVodove::Executar(const PedidoHttp& pedido) {
    RespostaHttp resposta = enviarPedidoHttp(pedido);
    if (resposta.status < 200 || resposta.status > 299)
        throw ErroHttpGateway(resposta.status, resposta.corpo);
    return resposta;
}

RespostaHttp TApiVaVodove::Requisitar(const QByteArray& metodo, const QString& url,
                                      const Json* corpo, bool chaveGlobal) const {
    return Executar(MontarPedido(metodo, url, corpo, chaveGlobal));
}

void TApiVaVodove::RodarEmTrabalhador(std::function<Entrega()> consulta) {
    // The worker never touches the component: its Entrega comes back to the component's
    // thread and runs only while the component still exists. Freeing the component does not
    // wait for a request under way.
    auto* trabalho = new Trabalho(this);
    trabalho->liberarAoTerminar();
    trabalho->iniciar(
        [consulta = std::move(consulta)](const Trabalho::Execucao&) -> Entrega {
            try {
                return consulta();
            } catch (...) {
                return {}; // the worker's queries report a failure by the event that does not come
            }
        },
        [this](const Entrega& entrega) {
            if (entrega) entrega(*this);
        });
}

QString TApiVaVodove::PastaFotoPerfil() const {
    const QString base =
        PastaPrograma.isEmpty() ? QCoreApplication::applicationDirPath() : PastaPrograma;
    return QDir(base).filePath(u"foto_perfil"_s);
}

QString MensagemDoErro(const std::exception& erro) {
    if (const auto* app = dynamic_cast<const ErroAplicacao*>(&erro)) return app->mensagem();
    return QString::fromUtf8(erro.what());
}

QString CleanInvalidBase64Chars(const QString& Base64Str) {
    QString limpo;
    limpo.reserve(Base64Str.size());
    for (const QChar c : Base64Str) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
            u == u'+' || u == u'/' || u == u'=')
            limpo.append(c);
    }
    return limpo;
}
