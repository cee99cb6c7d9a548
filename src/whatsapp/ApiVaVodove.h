#pragma once

#include "ApiVaVodoveTipos.h"
#include "ClienteHttp.h"
#include "ErroAplicacao.h"
#include "TextoJson.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class Configuracao;

// The gateway answered with a status outside 200-299. The message names the status and the
// reply; the operations that report the reply body on its own read it here.
class ErroHttpGateway : public ErroAplicacao {
public:
    ErroHttpGateway(int status, const QByteArray& corpo);
    int status() const { return m_status; }
    const QByteArray& corpo() const { return m_corpo; }

private:
    int m_status;
    QByteArray m_corpo;
};

// Shape of the bodies of the versioned sends: the nested bodies of the gateway's first API
// generation, the flat bodies of the second, or none (such a send makes no request).
enum class TVersionOption { V1, V2, Unknown };

// One button of EnviarBotao.
struct TButtonTipo {
    QString Tipo; // "reply", "copy", "url" or "call", in any letter case
    QString Texto;
    QString Id;
    QString Codigo;
    QString Url;
    QString PhoneNumber;
};

// Client of the WhatsApp gateway (an Evolution API server). Every operation makes exactly one
// HTTP request with a fresh client and reads the settings below as they are when it runs;
// errors (HTTP status, connection, TLS, files) reach the caller as ErroAplicacao. The component is
// a QObject so that an owner can destroy it with itself and so that the events of the worker
// thread queries reach the thread the component lives in (the main thread) as queued calls.
class TApiVaVodove : public QObject {
    Q_OBJECT
public:
    using TInstances = QList<TInstanceDetail>; // not the creation reply of TWppEvolution

    using TOnObterEtiquetas = std::function<void(TApiVaVodove* Sender, const TEtiquetas&)>;
    using TOnObterInstancias = std::function<void(TApiVaVodove* Sender, const TInstances&)>;
    using TOnObterContatos = std::function<void(TApiVaVodove* Sender, const TContatos&)>;
    using TOnObterGrupos = std::function<void(TApiVaVodove* Sender, const TGrupos&)>;
    using TOnObterFotoPerfil =
        std::function<void(TApiVaVodove* Sender, const TFotoPerfilResponse&)>;
    using TOnStatusInstancia = std::function<void(TApiVaVodove* Sender, const TInstanceStatus&)>;
    using TOnCriarInstancia = std::function<void(TApiVaVodove* Sender, const TInstanceResponse&)>;
    using TOnObterQrCode = std::function<void(TApiVaVodove* Sender, const QString& Base64QRCode)>;

    // WhatsApp's address suffixes of a personal chat and of a group chat.
    static inline const QString SufixoContato = QStringLiteral("@s.whatsapp.net");
    static inline const QString SufixoGrupo = QStringLiteral("@g.us");

    explicit TApiVaVodove(QObject* AOwner = nullptr);

    static QString VersaoComponente() { return QStringLiteral("2.0.1"); }

    // Kept for the host; no request goes through a proxy.
    QString ProxyHost;
    QString ProxyPort;
    QString ProxyProtocol;
    QString ProxyUsername;
    QString ProxyPassword;

    QString GlobalAPI;     // server-wide administration key
    QString ChaveApi;      // the instance's key, sent by the sends
    QString NomeInstancia; // appended to the instance paths
    TOnStatusInstancia OnStatusInstancia;
    TOnCriarInstancia OnCriarInstancia;
    TOnObterQrCode OnObterQrCode;
    TOnObterFotoPerfil OnObterFotoPerfil;
    TOnObterGrupos OnObterGrupos;
    QString CodigoPais = QStringLiteral("55"); // put in front of formatted numbers
    QString DDDPadrao = QStringLiteral("99");  // area code of numbers typed without one
    QString UrlTypeBot;
    QString NomeTypeBot;
    QString MensagemNaoReconhecida;
    TOnObterInstancias OnObterInstancias;
    TOnObterContatos OnObterContatos;
    TOnObterEtiquetas OnObterEtiquetas;
    TVersionOption VersionAPI = TVersionOption::V1;
    QString EvolutionApiURL; // base URL, without a trailing slash

    // Deployment settings of this program: a PEM file of CA certificates trusted besides the
    // system's (empty: the system's only), the Typebot viewer URL sent by ChamarFluxoTypebot and
    // the folder that holds "foto_perfil" (empty: the executable's folder).
    QString CaCertificados;
    QString UrlVisualizadorTypebot;
    QString PastaPrograma;
    // Takes the two deployment settings of the program's configuration: "ca_certificados" and
    // "typebot_url".
    void AplicarConfiguracao(const Configuracao& configuracao);

    // Media (the file send is the one the package delivery uses).
    QString EnviarMensagemDeMidia(const QString& NumeroTelefone, const QString& Mensagem,
                                  const QString& MediaCaption, const QString& caminho_arquivo);
    QString EnviarMensagemDeBase64(const QString& NumeroTelefone, const QString& MediaCaption,
                                   const QString& base64, const QString& tipoArquivo,
                                   const QString& nomeArquivo);
    QString EnviarAudioGravado(const QString& NumeroTelefone, const QString& caminho_arquivo,
                               int duracaoGravacao);
    static QString DetectFileType(const QString& caminho);
    static QString GetMimeTypeByExtension(const QString& nomeArquivo);
    static QString FileToBase64(const QString& FileName);

    // Text and interactive messages.
    QString EnviarMensagemDeTexto(const QString& NumeroTelefone, const QString& Mensagem);
    QString EnviarLocalizacao(const QString& NumeroTelefone, const QString& Nome,
                              const QString& Endereco, double Latitude, double Longitude);
    QString EnviarContato(const QString& NumeroTelefone, const Json& Contatos);
    void EnviarBotao(const QString& NumeroDestinatario, const QString& TituloBotao,
                     const QString& DescricaoBotao, const QString& thumburl,
                     const QString& RodapeBotao, const QList<TButtonTipo>& Botoes);
    bool EnviarLista(const QString& NumeroTelefone, const QString& Titulo, const QString& Descricao,
                     const QString& TextoBotao, const QString& TextoRodape, const Json& Secoes);
    bool SendMessageGhostMentionToGroup(const QString& GroupID, const QString& MessageText,
                                        QString& ErroMsg);
    QString ChamarFluxoTypebot(const QString& RemoteJid, const QString& TypebotName,
                               const QList<std::pair<QString, QString>>& Variaveis,
                               bool StartSession);
    QString FazerLigacao(const QString& NumeroTelefone, int Duracao);
    QString StatusDaMensagem(const QString& idMensagem, const QString& NumeroContato);

    // Country code + area code + local number, digits only; a group address passes unchanged.
    QString FormatPhoneNumber(const QString& numero) const;
    static QString SoNumeros(const QString& ATexto);

    // Instance administration. The create, settings, delete, logout, restart and list calls
    // send GlobalAPI as the key, the state and QR code calls ChaveApi. Each reports failures in
    // its own way: the Boolean result (with ErrorMsg where there is one), the State text of the
    // record, no event (QR code), or an ErroAplicacao to the caller (the two list queries).
    // On success stores the new instance's key in ChaveApi and fires OnCriarInstancia; on
    // failure ErrorMsg tells why.
    bool CriarInstancia(QString& ErrorMsg);
    bool AlterarPropriedadesInstancia(bool rejeitarLigacao, bool ignorarGrupos, bool sempreOnline,
                                      bool lerMensagens, bool lerStatus,
                                      const QString& mensagemRejeitaLigacao, QString& ErrorMsg);
    bool DeletarInstancia(const QString& nomeInstancia);
    bool DeslogarInstancia();
    bool ReiniciarInstancia(); // PUT for V1, POST otherwise
    // Fires OnStatusInstancia in every case, also with the text of a failure in State.
    TInstanceStatus StatusInstancia();
    // Returns at once; OnObterQrCode follows on the component's thread unless the query fails
    // (taking the settings at the call, like the worker queries below).
    void ObterQrCode();
    void obterInstancias();
    void obterDadosInstancia();

    // Contacts, groups, labels and pictures; every gateway request sends ChaveApi.
    void ObterContatos(); // raises ErroAplicacao; fires OnObterContatos on the calling thread
    TGrupoMembros ObterMembrosGrupo(const QString& GroupJid, QString& ErroMsg);
    // These three return at once; their event follows on the component's thread unless the
    // query fails. The settings are taken when the call is made, so the component may change
    // or go away meanwhile (an event for a component that is gone is dropped).
    void ObterGrupos();
    void ObterEtiquetas();
    // With SalvarNoDisco the picture goes to "foto_perfil" as <number>.jpg.
    void ObterFotoPerfil(const QString& Numero, bool SalvarNoDisco);
    bool AdicionarEtiquetaAoContato(const QString& NumeroContato, const QString& LabelID);
    bool RemoverEtiquetaAoContato(const QString& NumeroContato, const QString& LabelID);
    TContato ObterDadosContato(const QString& ContactID, QString& ErroMsg);
    // The server's answer per number, a JSON array; nothing when no array came.
    std::optional<Json> ExistWhats(const QString& Numeros, QString& ErroMsg);
    // Sets VersionAPI from the version the server reports; returns it or a failure text.
    QString ObterVersaoServidor();
    // Raise ErroAplicacao; the image keeps its old picture then.
    void CarregarImagemDaUrl(const QString& AURL, QImage& AImage) const;
    static void LoadBase64ToImage(const QString& Base64, QImage& Image);

    // The folder where ObterFotoPerfil saves pictures.
    QString PastaFotoPerfil() const;

protected:
    // Dispatchers: each calls its event with this component as Sender when it is assigned.
    // The four events of the worker thread queries are always delivered as queued calls on
    // the component's thread, carrying a copy of the values of the moment.
    void DoObterEtiquetas(const TEtiquetas& Etiquetas);
    void DoObterContatos(const TContatos& Contatos);
    void DoObterFotoPerfil(const TFotoPerfilResponse& FotoPerfilResponse);
    void DoObterGrupos(const TGrupos& Grupos);
    void DoStatusInstancia(const TInstanceStatus& InstanceStatus);
    void DoCriarInstancia(const TInstanceResponse& InstanceResponse);
    void DoObterQrCode(const QString& Base64QRCode);

    // The request pattern: one request to `url` with header "apikey" (ChaveApi, or GlobalAPI
    // for the administration calls) and, when `corpo` is given, that JSON body. Raises
    // ErroHttpGateway for a status outside 200-299 and ErroAplicacao for every transport failure.
    RespostaHttp Requisitar(const QByteArray& metodo, const QString& url, const Json* corpo,
                            bool chaveGlobal = false) const;
    // The same request made ready to be sent later (by a worker); `extras` go between the
    // content type and "apikey".
    PedidoHttp MontarPedido(const QByteArray& metodo, const QString& url, const Json* corpo,
                            bool chaveGlobal = false,
                            const QList<CabecalhoHttp>& extras = {}) const;
    static RespostaHttp Executar(const PedidoHttp& pedido);
    // EvolutionApiURL + `caminho` + the instance name, encoded as one path segment.
    QString UrlDaInstancia(const QString& caminho) const;

    // What a worker hands back: called on the component's thread with the component.
    using Entrega = std::function<void(TApiVaVodove&)>;
    // Runs `consulta` on a thread of its own. Its Entrega runs on the component's thread while
    // the component exists; an error in `consulta` ends the worker without a word.
    void RodarEmTrabalhador(std::function<Entrega()> consulta);

private:
    template <class Evento, class Valor>
    void entregarNaFila(Evento TApiVaVodove::*evento, const Valor& valor);

    bool ManipularEtiquetaDoContato(const QString& NumeroContato, const QString& LabelID,
                                    const QString& acao);
    bool StatusFinal200(const QByteArray& metodo, const QString& url, const Json* corpo,
                        bool chaveGlobal);

    Json corpoMidiaV1(const QString& numero, const QString& tipoMidia, const QString& nomeArquivo,
                      const QString& legenda, const QString& conteudo) const;
};

// The text of an error for the user: an ErroAplicacao's own message, otherwise what() as UTF-8.
QString MensagemDoErro(const std::exception& erro);

// Keeps only the characters of the standard Base64 alphabet and "=".
QString CleanInvalidBase64Chars(const QString& Base64Str);
