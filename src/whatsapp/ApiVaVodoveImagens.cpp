// Pictures of the gateway client: a contact's profile picture (optionally kept in
// "foto_perfil"), and pictures loaded from a URL or from Base64 text.
#include "ApiVaVodove.h"
#include "ErroAplicacao.h"
#include "RespostaGateway.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

// The number as a file name that stays inside the picture folder: characters other than
// letters, digits, "@", "-", "_" and "." become "_", and a leading "." too (no hidden file).
QString nomeDaFoto(const QString& numero) {
    QString nome = numero;
    for (QChar& c : nome) {
        const char16_t u = c.unicode();
        const bool permitido = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ||
                               (u >= u'a' && u <= u'z') || u == u'@' || u == u'-' || u == u'_' ||
                               u == u'.';
        if (!permitido) c = u'_';
    }
    if (nome.isEmpty())
        throw ErroAplicacao(u"Não há número de telefone para dar nome à foto de perfil."_s);
    if (nome.startsWith(u'.')) nome[0] = u'_';
    return nome + u".jpg"_s;
}

// Downloads the picture (no gateway key goes along) and writes its bytes, as they came, to
// `pasta`/<number>.jpg; returns that file's full path.
QString SaveImageFromURLToDisk(const QString& url, const QString& numero, const QString& pasta,
                               const QString& caCertificados) {
    PedidoHttp pedido;
    pedido.url = url;
    pedido.caCertificados = caCertificados;
    const RespostaHttp resposta = enviarPedidoHttp(pedido);
    if (resposta.status != 200)
        throw ErroAplicacao(u"Erro ao baixar a imagem. HTTP Status: "_s +
                            QString::number(resposta.status));

    if (!QDir().mkpath(pasta))
        throw ErroAplicacao(u"Não foi possível criar a pasta \"%1\"."_s.arg(pasta));
    const QString caminho = QFileInfo(QDir(pasta).filePath(nomeDaFoto(numero))).absoluteFilePath();
    // Written aside and renamed into place: two downloads of one number never mix their bytes.
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) ||
        arquivo.write(resposta.corpo) != resposta.corpo.size() || !arquivo.commit())
        throw ErroAplicacao(
            u"Não foi possível gravar \"%1\": %2"_s.arg(caminho, arquivo.errorString()));
    return caminho;
}

} // namespace

void TApiVaVodove::ObterFotoPerfil(const QString& Numero, bool SalvarNoDisco) {
    const QString numero = FormatPhoneNumber(Numero);
    Json corpo = Json::object();
    corpo["number"] = jsonDeTexto(numero);
    const PedidoHttp pedido =
        MontarPedido("POST", UrlDaInstancia(u"/chat/fetchProfilePictureUrl/"_s), &corpo);
    const QString pasta = PastaFotoPerfil();
    const QString caCertificados = CaCertificados;
    RodarEmTrabalhador([pedido, numero, SalvarNoDisco, pasta, caCertificados] {
        const Json lido = objetoDaResposta(Executar(pedido).corpo);
        TFotoPerfilResponse foto;
        foto.WUID = textoExigido(lido, "wuid");
        foto.ProfilePictureURL = textoExigido(lido, "profilePictureUrl");
        if (SalvarNoDisco)
            foto.Filepath =
                SaveImageFromURLToDisk(foto.ProfilePictureURL, numero, pasta, caCertificados);
        return Entrega([foto](TApiVaVodove& api) { api.DoObterFotoPerfil(foto); });
    });
}

void TApiVaVodove::CarregarImagemDaUrl(const QString& AURL, QImage& AImage) const {
    try {
        PedidoHttp pedido;
        pedido.url = AURL;
        pedido.caCertificados = CaCertificados;
        const QImage imagem = QImage::fromData(Executar(pedido).corpo, "JPEG");
        if (imagem.isNull()) throw ErroAplicacao(u"o conteúdo recebido não é uma imagem JPEG"_s);
        AImage = imagem;
    } catch (const std::exception& erro) {
        throw ErroAplicacao(u"Erro ao baixar a imagem: "_s + MensagemDoErro(erro));
    }
}

void TApiVaVodove::LoadBase64ToImage(const QString& Base64, QImage& Image) {
    QString texto = Base64;
    const QString prefixo = u"data:image/png;base64,"_s;
    if (const qsizetype pos = texto.indexOf(prefixo, 0, Qt::CaseInsensitive); pos >= 0)
        texto.remove(pos, prefixo.size());
    const QImage imagem = QImage::fromData(QByteArray::fromBase64(texto.toLatin1()), "PNG");
    if (imagem.isNull()) throw ErroAplicacao(u"O texto recebido não é uma imagem PNG em Base64."_s);
    Image = imagem;
}
