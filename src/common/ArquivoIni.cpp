#include "ArquivoIni.h"

#include "ErroAplicacao.h"
#include "GravacaoSegura.h"
#include "Windows1252.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool ehLinhaDeSecao(QStringView aparada) {
    return aparada.startsWith(u'[') && aparada.contains(u']');
}

QStringView nomeSecao(QStringView aparada) {
    return aparada.mid(1, aparada.indexOf(u']') - 1).trimmed();
}

bool ehComentario(QStringView aparada) {
    return aparada.startsWith(u';');
}

// Key name of a "key=value" line, or nothing for a line that holds no key.
std::optional<QStringView> chaveDe(QStringView aparada) {
    if (aparada.isEmpty() || ehComentario(aparada) || ehLinhaDeSecao(aparada)) return std::nullopt;
    const qsizetype igual = aparada.indexOf(u'=');
    if (igual <= 0) return std::nullopt;
    return aparada.left(igual).trimmed();
}

QString semAspas(QStringView valor) {
    valor = valor.trimmed();
    if (valor.size() >= 2 && (valor.front() == u'"' || valor.front() == u'\'') &&
        valor.back() == valor.front())
        valor = valor.mid(1, valor.size() - 2);
    return valor.toString();
}

bool mesmoNome(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line range [inicio, fim) of the first section called `secao`, inicio being its header.
struct FaixaSecao {
    qsizetype inicio = -1;
    qsizetype fim = -1;
};

FaixaSecao acharSecao(const QStringList& linhas, const QString& secao) {
    FaixaSecao faixa;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QStringView t = QStringView(linhas[i]).trimmed();
        if (!ehLinhaDeSecao(t)) continue;
        if (faixa.inicio >= 0) {
            faixa.fim = i;
            return faixa;
        }
        if (mesmoNome(nomeSecao(t), secao)) faixa.inicio = i;
    }
    if (faixa.inicio >= 0) faixa.fim = linhas.size();
    return faixa;
}

qsizetype acharChave(const QStringList& linhas, FaixaSecao faixa, const QString& chave) {
    for (qsizetype i = faixa.inicio + 1; i < faixa.fim; ++i) {
        const auto k = chaveDe(QStringView(linhas[i]).trimmed());
        if (k && mesmoNome(*k, chave)) return i;
    }
    return -1;
}

} // namespace

ArquivoIni::ArquivoIni(QString caminho) : m_caminho(std::move(caminho)) {}

ArquivoIni::Conteudo ArquivoIni::lerConteudo() const {
    Conteudo conteudo;
    const std::optional<QByteArray> lido = GravacaoSegura::ler(m_caminho);
    if (!lido) return conteudo;
    conteudo.existe = true;
    const QByteArray& bytes = *lido;
    QString texto;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool menorPrimeiro = bytes.startsWith("\xFF\xFE");
        conteudo.codificacao = menorPrimeiro ? Codificacao::Utf16Le : Codificacao::Utf16Be;
        texto = QStringDecoder(menorPrimeiro ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE)
                    .decode(bytes.mid(2));
    } else {
        const bool bom = bytes.startsWith("\xEF\xBB\xBF");
        const QByteArray corpo = bom ? bytes.mid(3) : bytes;
        if (bom) conteudo.codificacao = Codificacao::Utf8ComBom;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        texto = utf8.decode(corpo);
        if (utf8.hasError()) texto = Windows1252::decodificar(corpo);
    }
    if (texto.contains(u"\r\n"_s)) conteudo.quebra = u"\r\n"_s;
    texto.replace(u"\r\n"_s, u"\n"_s);
    texto.replace(u'\r', u'\n');
    conteudo.linhas = texto.split(u'\n');
    if (!conteudo.linhas.isEmpty() && conteudo.linhas.last().isEmpty())
        conteudo.linhas.removeLast();
    return conteudo;
}

QString ArquivoIni::lerTexto(const QString& secao, const QString& chave,
                             const QString& padrao) const {
    const QStringList linhas = lerLinhas();
    const FaixaSecao faixa = acharSecao(linhas, secao);
    if (faixa.inicio < 0) return padrao;
    const qsizetype posicao = acharChave(linhas, faixa, chave);
    if (posicao < 0) return padrao;
    const QStringView linha(linhas[posicao]);
    return semAspas(linha.mid(linha.indexOf(u'=') + 1));
}

bool ArquivoIni::interpretarInteiro(const QString& texto, int& valor) {
    bool ok = false;
    const int lido = texto.trimmed().toInt(&ok, 10);
    if (ok) valor = lido;
    return ok;
}

int ArquivoIni::lerInteiro(const QString& secao, const QString& chave, int padrao) const {
    int valor = padrao;
    interpretarInteiro(lerTexto(secao, chave), valor);
    return valor;
}

bool ArquivoIni::lerBooleano(const QString& secao, const QString& chave, bool padrao) const {
    return lerInteiro(secao, chave, padrao ? 1 : 0) != 0;
}

bool ArquivoIni::existeValor(const QString& secao, const QString& chave) const {
    const QStringList linhas = lerLinhas();
    const FaixaSecao faixa = acharSecao(linhas, secao);
    return faixa.inicio >= 0 && acharChave(linhas, faixa, chave) >= 0;
}

bool ArquivoIni::existeSecao(const QString& secao) const {
    return acharSecao(lerLinhas(), secao).inicio >= 0;
}

void ArquivoIni::gravarTexto(const QString& secao, const QString& chave, const QString& valor) {
    if (valor.contains(u'\r') || valor.contains(u'\n'))
        throw ErroAplicacao(QStringLiteral("O valor de \"%1\" tem quebra de linha e não pode ser "
                                           "gravado em %2.")
                                .arg(chave, m_caminho));

    Conteudo conteudo = lerConteudo();
    QStringList& linhas = conteudo.linhas;
    const QStringList antes = linhas;
    const FaixaSecao faixa = acharSecao(linhas, secao);
    if (faixa.inicio < 0) {
        linhas << u'[' + secao + u']' << chave + u'=' + valor;
    } else if (const qsizetype posicao = acharChave(linhas, faixa, chave); posicao >= 0) {
        const QString& antiga = linhas[posicao];
        linhas[posicao] = antiga.left(antiga.indexOf(u'=') + 1) + valor;
    } else {
        // After the section's last key, before any blank lines that separate it from the next.
        qsizetype inserirEm = faixa.fim;
        while (inserirEm > faixa.inicio + 1 &&
               QStringView(linhas[inserirEm - 1]).trimmed().isEmpty())
            --inserirEm;
        linhas.insert(inserirEm, chave + u'=' + valor);
    }
    if (conteudo.existe && linhas == antes) return; // nothing changes: the file is not touched
    gravarConteudo(conteudo);
}

void ArquivoIni::gravarInteiro(const QString& secao, const QString& chave, int valor) {
    gravarTexto(secao, chave, QString::number(valor));
}

void ArquivoIni::gravarBooleano(const QString& secao, const QString& chave, bool valor) {
    gravarTexto(secao, chave, valor ? u"1"_s : u"0"_s);
}

void ArquivoIni::gravarConteudo(const Conteudo& conteudo) const {
    QString texto;
    for (const QString& linha : conteudo.linhas)
        texto += linha + conteudo.quebra;

    QByteArray bytes;
    switch (conteudo.codificacao) {
    case Codificacao::Utf8:
        bytes = texto.toUtf8();
        break;
    case Codificacao::Utf8ComBom:
        bytes = "\xEF\xBB\xBF" + texto.toUtf8();
        break;
    case Codificacao::Utf16Le:
        bytes = "\xFF\xFE" + QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(texto));
        break;
    case Codificacao::Utf16Be:
        bytes = "\xFE\xFF" + QByteArray(QStringEncoder(QStringEncoder::Utf16BE).encode(texto));
        break;
    }
    try {
        GravacaoSegura::gravar(m_caminho, bytes, m_soDoDono);
    } catch (const ErroAplicacao& e) {
        throw ErroAplicacao(
            QStringLiteral("Não foi possível gravar o arquivo de configurações %1: %2")
                .arg(m_caminho, e.mensagem()));
    }
}

void ArquivoIni::limparTemporarios() const {
    GravacaoSegura::limparTemporarios(m_caminho);
}
