#include "EmailContador.h"

#include "CurlTls.h"
#include "ErroAplicacao.h"
#include "FalhaCurl.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>
#include <curl/curl.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

bool enderecoValido(const QString& endereco) {
    if (endereco.isEmpty()) return false;
    for (QChar c : endereco)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c == u'<' || c == u'>' || c == u',' ||
            c == u';' || c == u'"')
            return false;
    return true;
}

void exigirEndereco(const QString& endereco) {
    if (!enderecoValido(endereco))
        throw ErroAplicacao(u"Endereço de e-mail inválido: \"%1\"."_s.arg(endereco));
}

bool asciiImprimivel(const QString& texto) {
    for (QChar c : texto)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

QString semQuebras(QString texto) {
    for (QChar& c : texto)
        if (c == u'\r' || c == u'\n' || c == QChar(0)) c = u' ';
    return texto;
}

QByteArray nomeComEndereco(const QString& nome, const QString& endereco) {
    const QString limpo = semQuebras(nome);
    if (limpo.trimmed().isEmpty()) return '<' + endereco.toUtf8() + '>';
    QByteArray exibido = textoCabecalho(limpo);
    if (asciiImprimivel(limpo)) {
        QString citado = limpo;
        citado.replace(u"\\"_s, u"\\\\"_s).replace(u"\""_s, u"\\\""_s);
        exibido = '"' + citado.toUtf8() + '"';
    }
    return exibido + " <" + endereco.toUtf8() + '>';
}

// RFC 5322 date with a numeric zone: Qt's RFC 2822 form ("12 Dec 2026 20:37:52 -0300") with
// the optional day name in front; English names whatever the user's locale.
QByteArray dataCabecalho() {
    const QDateTime agora = QDateTime::currentDateTime();
    return (QLocale::c().toString(agora, u"ddd, "_s) + agora.toString(Qt::RFC2822Date)).toLatin1();
}

// The attachment's disposition: the name in plain quotes when it is ASCII, else in the RFC 2231
// form (accented month names), which mail programs read as UTF-8.
QByteArray disposicaoAnexo(const QString& nome) {
    bool ascii = true;
    for (QChar c : nome)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'"' && c != u'\\';
    if (ascii) return "Content-Disposition: attachment; filename=\"" + nome.toLatin1() + '"';
    return "Content-Disposition: attachment; filename*=UTF-8''" + QUrl::toPercentEncoding(nome);
}

struct CurlLivre {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MimeLivre {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct ListaLivre {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Lista = std::unique_ptr<curl_slist, ListaLivre>;

void acrescentar(Lista& lista, const QByteArray& linha) {
    curl_slist* maior = curl_slist_append(lista.get(), linha.constData());
    if (!maior) throw ErroAplicacao(u"Memória insuficiente para montar o e-mail."_s);
    (void)lista.release();
    lista.reset(maior);
}

[[noreturn]] void falhaEnvio(CURLcode codigo, const char* detalhe, const MensagemEmail& m) {
    const QString texto = DetalheFalhaCurl(codigo, detalhe);
    const QString servidor = u"%1:%2"_s.arg(m.servidor).arg(m.porta);
    const QString comum = MensagemFalhaCurl(
        codigo, texto, {u"servidor SMTP"_s, m.servidor, servidor, m.caCertificados});
    if (!comum.isEmpty()) throw ErroAplicacao(comum);
    switch (codigo) {
    case CURLE_URL_MALFORMAT:
        throw ErroAplicacao(u"Servidor SMTP inválido: \"%1\"."_s.arg(m.servidor));
    case CURLE_USE_SSL_FAILED:
        throw ErroAplicacao(
            u"O servidor SMTP %1 não oferece conexão segura (STARTTLS); o e-mail não "
            u"foi enviado para não expor a senha."_s.arg(servidor));
    case CURLE_LOGIN_DENIED:
        throw ErroAplicacao(u"O servidor SMTP recusou o usuário ou a senha (%1)."_s.arg(texto));
    case CURLE_READ_ERROR:
        throw ErroAplicacao(u"Não foi possível ler o anexo \"%1\" (%2)."_s.arg(m.anexo, texto));
    default:
        throw ErroAplicacao(u"Falha no envio pelo servidor SMTP %1 (%2)."_s.arg(servidor, texto));
    }
}

// With CURLOPT_VERBOSE the server's reply lines reach this callback one by one; the last one is
// kept, since curl's own text for a refusal is often no more than "Weird server reply".
int guardarUltimaResposta(CURL*, curl_infotype tipo, char* dados, size_t tamanho, void* alvo) {
    if (tipo != CURLINFO_HEADER_IN) return 0;
    const QByteArray linha = QByteArray(dados, qsizetype(qMin<size_t>(tamanho, 512))).trimmed();
    if (!linha.isEmpty()) *static_cast<QByteArray*>(alvo) = linha;
    return 0;
}

// The failure's message with the server's last reply beside it when that reply is a refusal
// (4xx or 5xx): the server's own words tell the size limit, the policy or the mailbox at fault.
[[noreturn]] void falhaComResposta(CURLcode codigo, const char* detalhe, const MensagemEmail& m,
                                   const QByteArray& resposta) {
    try {
        falhaEnvio(codigo, detalhe, m);
    } catch (const ErroAplicacao& erro) {
        if (resposta.isEmpty() || (resposta[0] != '4' && resposta[0] != '5')) throw;
        throw ErroAplicacao(erro.mensagem() + u" Resposta do servidor: \"%1\""_s.arg(
                                                  semQuebras(QString::fromUtf8(resposta))));
    }
}

} // namespace

QByteArray textoCabecalho(const QString& valor) {
    const QString limpo = semQuebras(valor);
    if (asciiImprimivel(limpo)) return limpo.toLatin1();
    // Encoded words of at most 75 characters, cut between characters: 45 bytes of UTF-8 give
    // 60 Base64 characters, plus the 12 of "=?UTF-8?B?" and "?=".
    QByteArray saida;
    QByteArray pedaco;
    auto fechar = [&] {
        if (pedaco.isEmpty()) return;
        if (!saida.isEmpty()) saida += ' ';
        saida += "=?UTF-8?B?" + pedaco.toBase64() + "?=";
        pedaco.clear();
    };
    for (qsizetype i = 0; i < limpo.size(); ++i) {
        qsizetype n = (limpo.at(i).isHighSurrogate() && i + 1 < limpo.size()) ? 2 : 1;
        const QByteArray caractere = limpo.mid(i, n).toUtf8();
        if (pedaco.size() + caractere.size() > 45) fechar();
        pedaco += caractere;
        i += n - 1;
    }
    fechar();
    return saida;
}

MensagemEmail MontarEmail(const DadosEmail& dados, const QString& destinatarios,
                          const QString& assunto, const QString& anexo) {
    MensagemEmail m;
    m.servidor = dados.servidorsmtp.trimmed();
    bool numero = false;
    m.porta = dados.porta.trimmed().toInt(&numero, 10);
    if (!numero || m.porta <= 0 || m.porta > 65535)
        throw ErroAplicacao(u"Porta SMTP inválida: \"%1\"."_s.arg(dados.porta));
    static const QRegularExpression hostValido(u"^([A-Za-z0-9._-]+|\\[[0-9A-Fa-f:.]+\\])$"_s);
    if (!hostValido.match(m.servidor).hasMatch())
        throw ErroAplicacao(u"Servidor SMTP inválido: \"%1\"."_s.arg(dados.servidorsmtp));

    m.remetente = dados.edtremetente.trimmed();
    exigirEndereco(m.remetente);
    m.usuario = dados.servidorsmtp.toUpper().contains(u"ZIRER"_s)
                    ? QString(m.remetente).replace(u'@', u'=')
                    : dados.edtremetente;
    m.senha = dados.edtsenha;
    m.nomeRemetente = dados.edtempresa;

    for (const QString& pedaco : destinatarios.split(u';')) {
        const QString endereco = pedaco.trimmed();
        if (endereco.isEmpty()) continue;
        exigirEndereco(endereco);
        m.destinatarios << endereco;
    }
    if (dados.edtCnpj == dados.cnpjFixo && !dados.copiaDestinatario.trimmed().isEmpty()) {
        exigirEndereco(dados.copiaDestinatario.trimmed());
        m.destinatarios << dados.copiaDestinatario.trimmed();
    }
    if (m.destinatarios.isEmpty())
        throw ErroAplicacao(u"Nenhum destinatário de e-mail informado."_s);

    m.assunto = assunto;
    m.corpoHtml = dados.mcorpo;
    m.logo = dados.logo;
    m.caCertificados = dados.caCertificados;
    if (!anexo.trimmed().isEmpty()) {
        if (!QFileInfo(anexo).isFile())
            throw ErroAplicacao(u"Arquivo anexo não encontrado: "_s + anexo);
        m.anexo = anexo;
    }
    return m;
}

void EnviarSmtp(const MensagemEmail& m) {
    CurlTls::iniciar();
    std::unique_ptr<CURL, CurlLivre> curl(curl_easy_init());
    if (!curl) throw ErroAplicacao(u"Não foi possível iniciar o envio de e-mail."_s);
    CURL* h = curl.get();

    const bool implicito = m.porta == 465;
    const QByteArray url =
        QUrl(u"%1://%2:%3"_s.arg(implicito ? u"smtps"_s : u"smtp"_s, m.servidor).arg(m.porta))
            .toEncoded();
    const QByteArray usuario = m.usuario.toUtf8();
    const QByteArray senha = m.senha.toUtf8();
    const QByteArray de = '<' + m.remetente.toUtf8() + '>';
    const QByteArray ca = QFile::encodeName(m.caCertificados);
    char detalhe[CURL_ERROR_SIZE] = {};
    QByteArray ultimaResposta;

    Lista destinos;
    QByteArrayList para;
    for (const QString& d : m.destinatarios) {
        acrescentar(destinos, '<' + d.toUtf8() + '>');
        para << d.toUtf8();
    }
    Lista cabecalhos;
    acrescentar(cabecalhos, "Date: " + dataCabecalho());
    acrescentar(cabecalhos, "From: " + nomeComEndereco(m.nomeRemetente, m.remetente));
    acrescentar(cabecalhos, "To: " + para.join(", "));
    acrescentar(cabecalhos, "Subject: " + textoCabecalho(m.assunto));
    const QString dominio = m.remetente.section(u'@', -1);
    acrescentar(cabecalhos,
                "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' +
                    (m.remetente.contains(u'@') ? dominio : u"quarvel"_s).toUtf8() + '>');

    std::unique_ptr<curl_mime, MimeLivre> mime(curl_mime_init(h));
    const QByteArray html = m.corpoHtml.toUtf8();
    curl_mimepart* texto = curl_mime_addpart(mime.get());
    curl_mime_data(texto, html.constData(), static_cast<size_t>(html.size()));
    curl_mime_type(texto, "text/html; charset=utf-8");
    curl_mime_encoder(texto, "quoted-printable");

    if (!m.logo.isEmpty()) {
        curl_mimepart* logo = curl_mime_addpart(mime.get());
        curl_mime_data(logo, m.logo.constData(), static_cast<size_t>(m.logo.size()));
        curl_mime_type(logo, "image/jpeg");
        curl_mime_encoder(logo, "base64");
        Lista extras;
        acrescentar(extras, "Content-ID: <logoempresa>");
        acrescentar(extras, "Content-Disposition: inline");
        curl_mime_headers(logo, extras.release(), 1);
    }
    const QByteArray caminhoAnexo = QFile::encodeName(m.anexo);
    if (!m.anexo.isEmpty()) {
        curl_mimepart* anexo = curl_mime_addpart(mime.get());
        if (curl_mime_filedata(anexo, caminhoAnexo.constData()) != CURLE_OK)
            throw ErroAplicacao(u"Arquivo anexo não encontrado: "_s + m.anexo);
        const QString nome = QFileInfo(m.anexo).fileName();
        curl_mime_type(anexo, nome.endsWith(u".zip"_s, Qt::CaseInsensitive)
                                  ? "application/zip"
                                  : "application/octet-stream");
        curl_mime_encoder(anexo, "base64");
        Lista extras;
        acrescentar(extras, disposicaoAnexo(nome));
        curl_mime_headers(anexo, extras.release(), 1);
    }

    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detalhe);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, guardarUltimaResposta);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &ultimaResposta);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    CurlTls::verificarCertificados(h, CURL_SSLVERSION_TLSv1_2, ca);
    curl_easy_setopt(h, CURLOPT_USERNAME, usuario.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, senha.constData());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 120L);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, destinos.get());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos.get());
    curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);

    const CURLcode resultado = curl_easy_perform(h);
    if (resultado != CURLE_OK) falhaComResposta(resultado, detalhe, m, ultimaResposta);
}

void EnviarEmail(const DadosEmail& dados, const QString& destinatarios, const QString& assunto,
                 const QString& anexo, SaidaPacote& saida) {
    if (!dados.enviar) return;
    saida.status(u"Enviando e-mail, aguarde..."_s);
    try {
        EnviarSmtp(MontarEmail(dados, destinatarios, assunto, anexo));
    } catch (const std::exception& erro) {
        const auto* erroAplicacao = dynamic_cast<const ErroAplicacao*>(&erro);
        const QString texto =
            u"Erro ao enviar e-mail: "_s +
            (erroAplicacao ? erroAplicacao->mensagem() : QString::fromLocal8Bit(erro.what()));
        saida.dialogo(texto);
        saida.status(texto);
        saida.pausa(3000);
        return;
    }
    if (!dados.fecharAoFinalizar) saida.mensagemInformacao(u"E-mail enviado com sucesso!"_s);
    saida.status(u"E-mail enviado com sucesso."_s);
}
