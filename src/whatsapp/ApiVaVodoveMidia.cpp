// Media sends of the gateway client: a file from disk, Base64 the caller holds, a voice message.
#include "ApiVaVodove.h"
#include "ClienteHttp.h"
#include "ErroAplicacao.h"
#include "RespostaGateway.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

using namespace Qt::StringLiterals;

namespace {

QString nomeDoArquivo(const QString& caminho) {
    return caminho.mid(caminho.lastIndexOf(u'/') + 1);
}

// From the last "." of the file name, the dot included, ASCII letters in lower case.
QString extensao(const QString& caminho) {
    const QString nome = nomeDoArquivo(caminho);
    const qsizetype ponto = nome.lastIndexOf(u'.');
    if (ponto < 0) return {};
    QString trecho = nome.mid(ponto);
    for (QChar& c : trecho)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    return trecho;
}

// Sending an empty document in place of a file that is not there would be reported as a
// delivery; refuse before any request instead.
void exigirArquivo(const QString& caminho) {
    if (!QFileInfo(caminho).isFile())
        throw ErroAplicacao(u"O arquivo \"%1\" não foi encontrado."_s.arg(caminho));
}

} // namespace

QString TApiVaVodove::DetectFileType(const QString& caminho) {
    static const QHash<QString, QString> tipos = {
        {u".jpg"_s, u"image"_s},  {u".jpeg"_s, u"image"_s}, {u".png"_s, u"image"_s},
        {u".webp"_s, u"image"_s}, {u".gif"_s, u"image"_s},  {u".bmp"_s, u"image"_s},
        {u".mp3"_s, u"audio"_s},  {u".wav"_s, u"audio"_s},  {u".ogg"_s, u"audio"_s},
    };
    return tipos.value(extensao(caminho), u"document"_s);
}

QString TApiVaVodove::GetMimeTypeByExtension(const QString& nomeArquivo) {
    static const QHash<QString, QString> tipos = {
        {u".html"_s, u"text/html"_s},
        {u".htm"_s, u"text/html"_s},
        {u".txt"_s, u"text/plain"_s},
        {u".jpg"_s, u"image/jpeg"_s},
        {u".jpeg"_s, u"image/jpeg"_s},
        {u".png"_s, u"image/png"_s},
        {u".gif"_s, u"image/gif"_s},
        {u".pdf"_s, u"application/pdf"_s},
        {u".zip"_s, u"application/zip"_s},
        {u".rar"_s, u"application/x-rar-compressed"_s},
        {u".doc"_s, u"application/msword"_s},
        {u".docx"_s, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s},
        {u".xls"_s, u"application/vnd.ms-excel"_s},
        {u".xlsx"_s, u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s},
        {u".ppt"_s, u"application/vnd.ms-powerpoint"_s},
        {u".pptx"_s,
         u"application/vnd.openxmlformats-officedocument.presentationml.presentation"_s},
        {u".mp3"_s, u"audio/mpeg"_s},
        {u".mp4"_s, u"video/mp4"_s},
        {u".avi"_s, u"video/x-msvideo"_s},
        {u".mov"_s, u"video/quicktime"_s},
        {u".json"_s, u"application/json"_s},
    };
    return tipos.value(extensao(nomeArquivo), u"application/octet-stream"_s);
}

QString TApiVaVodove::FileToBase64(const QString& FileName) {
    if (!QFileInfo(FileName).isFile()) return {};
    QFile arquivo(FileName);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ErroAplicacao(
            u"Não foi possível abrir o arquivo \"%1\": %2"_s.arg(FileName, arquivo.errorString()));
    const QByteArray conteudo = arquivo.readAll();
    if (arquivo.error() != QFileDevice::NoError)
        throw ErroAplicacao(
            u"Não foi possível ler o arquivo \"%1\": %2"_s.arg(FileName, arquivo.errorString()));
    return QString::fromLatin1(conteudo.toBase64()); // one line, padded
}

Json TApiVaVodove::corpoMidiaV1(const QString& numero, const QString& tipoMidia,
                                const QString& nomeArquivo, const QString& legenda,
                                const QString& conteudo) const {
    Json corpo = Json::object();
    corpo["number"] = jsonDeTexto(numero);
    corpo["options"] = {{"delay", 1200}, {"presence", "composing"}};
    Json mensagem = Json::object();
    mensagem["mediatype"] = jsonDeTexto(tipoMidia);
    mensagem["fileName"] = jsonDeTexto(nomeArquivo);
    mensagem["caption"] = jsonDeTexto(legenda);
    mensagem["media"] = jsonDeTexto(conteudo);
    corpo["mediaMessage"] = std::move(mensagem);
    return corpo;
}

QString TApiVaVodove::EnviarMensagemDeMidia(const QString& NumeroTelefone, const QString&,
                                            const QString& MediaCaption,
                                            const QString& caminho_arquivo) {
    if (VersionAPI == TVersionOption::Unknown) return {};
    exigirArquivo(caminho_arquivo);
    const QString tipo = DetectFileType(caminho_arquivo);
    const QString conteudo = FileToBase64(caminho_arquivo);
    const QString nome = nomeDoArquivo(caminho_arquivo);

    Json corpo = Json::object();
    if (VersionAPI == TVersionOption::V2) {
        corpo["number"] = jsonDeTexto(NumeroTelefone);
        corpo["mediatype"] = jsonDeTexto(tipo);
        corpo["mimetype"] = jsonDeTexto(GetMimeTypeByExtension(nome));
        corpo["caption"] = jsonDeTexto(MediaCaption);
        corpo["fileName"] = jsonDeTexto(nome);
        corpo["media"] = jsonDeTexto(conteudo);
    } else {
        corpo = corpoMidiaV1(NumeroTelefone, tipo, nome, MediaCaption, conteudo);
    }
    return LerIdMensagem(
        Requisitar("POST", UrlDaInstancia(u"/message/sendMedia/"_s), &corpo).corpo);
}

QString TApiVaVodove::EnviarMensagemDeBase64(const QString& NumeroTelefone,
                                             const QString& MediaCaption, const QString& base64,
                                             const QString& tipoArquivo,
                                             const QString& nomeArquivo) {
    if (VersionAPI == TVersionOption::Unknown) return {};
    const QString numero = FormatPhoneNumber(NumeroTelefone);
    const QString conteudo = CleanInvalidBase64Chars(base64);

    Json corpo = Json::object();
    if (VersionAPI == TVersionOption::V2) {
        corpo["number"] = jsonDeTexto(numero);
        corpo["mediatype"] = jsonDeTexto(tipoArquivo);
        corpo["fileName"] = jsonDeTexto(nomeArquivo);
        corpo["caption"] = jsonDeTexto(MediaCaption);
        corpo["media"] = jsonDeTexto(conteudo);
    } else {
        corpo = corpoMidiaV1(numero, tipoArquivo, nomeArquivo, MediaCaption, conteudo);
    }
    return LerIdMensagem(
        Requisitar("POST", UrlDaInstancia(u"/message/sendMedia/"_s), &corpo).corpo);
}

QString TApiVaVodove::EnviarAudioGravado(const QString& NumeroTelefone,
                                         const QString& caminho_arquivo, int duracaoGravacao) {
    if (VersionAPI != TVersionOption::V2) return {};
    exigirArquivo(caminho_arquivo);
    const QString numero = FormatPhoneNumber(NumeroTelefone);
    const QString conteudo = FileToBase64(caminho_arquivo);

    Json corpo = Json::object();
    corpo["number"] = jsonDeTexto(numero);
    corpo["audio"] = jsonDeTexto(conteudo);
    if (duracaoGravacao > 0) corpo["delay"] = duracaoGravacao;
    return LerIdMensagem(
        Requisitar("POST", UrlDaInstancia(u"/message/sendWhatsAppAudio/"_s), &corpo).corpo);
}
