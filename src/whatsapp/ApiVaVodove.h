#pragma once

#include "ApiVaVodoveTipos.h"
#include "JsonText.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <utility>

struct HttpResponse;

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
// errors (HTTP status, connection, TLS, files) reach the caller as AppError. The component is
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
    // system's (empty: the system's only) and the Typebot viewer URL sent by ChamarFluxoTypebot.
    QString CaCertificados;
    QString UrlVisualizadorTypebot;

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
    // for the administration calls) and, when `corpo` is given, that JSON body. Raises AppError
    // for a status outside 200-299 and for every transport failure.
    HttpResponse Requisitar(const QByteArray& metodo, const QString& url, const Json* corpo,
                            bool chaveGlobal = false) const;
    // EvolutionApiURL + `caminho` + the instance name, encoded as one path segment.
    QString UrlDaInstancia(const QString& caminho) const;

    // The message identifier of a send's reply: "key"."id"; empty when the reply is not JSON
    // or has no object "key".
    static QString LerIdMensagem(const QByteArray& resposta);

private:
    template <class Evento, class Valor>
    void entregarNaFila(Evento TApiVaVodove::*evento, const Valor& valor);

    Json corpoMidiaV1(const QString& numero, const QString& mediatype, const QString& fileName,
                      const QString& caption, const QString& media) const;
};

// Keeps only the characters of the standard Base64 alphabet and "=".
QString CleanInvalidBase64Chars(const QString& Base64Str);
