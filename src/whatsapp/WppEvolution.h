#pragma once

#include "Configuracao.h"

#include <QImage>
#include <QString>
#include <exception>

class Mensagens;
struct RespostaHttp;

// A stop after a message the user has already seen: the caller shows nothing more.
class OperacaoAbortada : public std::exception {
public:
    const char* what() const noexcept override { return "operação interrompida"; }
};

// The program's way to WhatsApp. The gateway operations (…VaVodove) make a TApiVaVodove for one
// call and answer a text instead of raising. The direct operations talk to a second Evolution
// server over plain HTTP on port 8080 with the instance name and key kept in the two fields.
class TWppEvolution {
public:
    static constexpr char16_t MensagemEnviada[] = u"Mensagem Enviada";

    // `pastaPrograma`: the executable's folder, where a failed direct send leaves
    // "wpperro.txt". From `configuracao` it takes the direct server's host ("host", or
    // "host:port" to reach another port), its administration key, and what every gateway
    // client it makes takes (TApiVaVodove::AplicarConfiguracao).
    // `mensagens` shows the direct operations' messages (none when null).
    TWppEvolution(const QString& pastaPrograma, const Configuracao& configuracao,
                  Mensagens* mensagens = nullptr);

    QString xTokenClient;  // the instance key on the direct server
    QString xInstanceName; // the instance name on the direct server

    // Sends the file at `caminho` as a WhatsApp document with caption `descricao`. Answers
    // "Mensagem Enviada", or "Mensagem não Enviada" directly followed by the error's message.
    QString EnviarDocumentVaVodove(const QString& instancia, const QString& url,
                                   const QString& chaveApi, const QString& phone,
                                   const QString& msg, const QString& descricao,
                                   const QString& caminho) const;
    // Answers "Mensagem Enviada", or "Mensagem não Enviada " followed by the error's message.
    QString EnviarTextVaVodove(const QString& instancia, const QString& url,
                               const QString& chaveApi, const QString& phone,
                               const QString& msg) const;

    // The instance's connection state as the gateway reports it, or the text of the failure.
    QString StatusInstanciaVaVodove(const QString& instancia, const QString& url,
                                    const QString& chaveApi) const;

    // Creates an instance under a new name and returns its QR code picture (a null image when
    // there is none); failures are shown through the messages.
    QImage gerarInstancia();
    // The connection state of the instance of the two fields; when the server answers with a
    // QR code instead, `Img` gets the picture and the text is empty.
    QString verStatusConexao(QImage& Img);
    static QImage gerarQrcode(const QString& Qr);
    // Raises ErroAplicacao when the text is no picture.
    static QImage Base64toImage(const QString& str64);

    // Answer "Mensagem enviada." / "Documento enviado." / "Imagem enviada." on status 201,
    // otherwise a failure text (and "wpperro.txt" for an HTTP error).
    QString enviarText(const QString& phone, const QString& msg, const QString& = {});
    QString enviarDocument(const QString& phone, const QString& fileName, const QString& base64,
                           const QString& titulo, const QString& = {});
    QString enviarImagem(const QString& phone, const QString& base64, const QString& titulo,
                         const QString& = {});

    static QString GenerateUID();

private:
    // Shows the missing field's message and raises OperacaoAbortada.
    void verificaDados() const;
    QString statusInstance(QImage& Img);
    QString enviarDireto(const QString& caminho, const QByteArray& corpo, const QString& sucesso,
                         const QString& falha);
    RespostaHttp requisitarDireto(const QByteArray& metodo, const QString& caminho,
                                  const QString& chave, const QByteArray& corpo) const;
    void gravarErro(int status, const QByteArray& conteudo) const;
    void mostrar(const QString& texto) const;

    QString m_pastaPrograma;
    Configuracao m_configuracao;
    Mensagens* m_mensagens;
};
