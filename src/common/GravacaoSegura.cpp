#include "GravacaoSegura.h"

#include "ErroAplicacao.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace GravacaoSegura {

namespace {

const QByteArray kCabecalhoDiario = "QUARVEL-DIARIO 1\n";
const QString kSufixoTemporario = u".gravando."_s;

QString razao(int erro) {
    return qt_error_string(erro);
}

QByteArray nativo(const QString& caminho) {
    return QFile::encodeName(caminho);
}

class Descritor {
public:
    explicit Descritor(int fd) : m_fd(fd) {}
    ~Descritor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;

    int fd() const { return m_fd; }
    bool fechar() {
        const int resultado = ::close(m_fd);
        m_fd = -1;
        return resultado == 0;
    }

private:
    int m_fd;
};

bool escreverTudo(int fd, const QByteArray& dados) {
    qsizetype feito = 0;
    while (feito < dados.size()) {
        const ssize_t n =
            ::pwrite(fd, dados.constData() + feito, size_t(dados.size() - feito), off_t(feito));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        feito += n;
    }
    return true;
}

// The rename itself reaches the disk only with its folder.
void sincronizarPasta(const QString& pasta) {
    const int fd = ::open(nativo(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The file a path names, through any symbolic link, so a link is never replaced by a file.
QString alvo(const QString& caminho) {
    const QFileInfo dadosArquivo(caminho);
    const QString canonico = dadosArquivo.canonicalFilePath();
    if (!canonico.isEmpty()) return canonico;
    if (dadosArquivo.isSymLink()) return dadosArquivo.symLinkTarget();
    return dadosArquivo.absoluteFilePath();
}

QString pastaDiarios() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base)) base = QDir::homePath() + u"/.local/state"_s;
    return base + u"/quarvel"_s;
}

QString diarioDe(const QString& destino) {
    const QByteArray chave =
        QCryptographicHash::hash(destino.toUtf8(), QCryptographicHash::Sha1).toHex();
    return pastaDiarios() + u'/' + QString::fromLatin1(chave) + u".diario"_s;
}

// 0, or the reason the journal folder (private to the user) cannot be had.
int criarPastaDiarios() {
    const QString pasta = pastaDiarios();
    QDir().mkpath(QFileInfo(pasta).absolutePath());
    if (::mkdir(nativo(pasta).constData(), S_IRWXU) != 0 && errno != EEXIST) return errno;
    return 0;
}

// The journal names the file it belongs to and carries a digest of its content, so only a
// whole journal of this very file is ever written back.
QByteArray montarDiario(const QString& destino, const QByteArray& conteudo) {
    return kCabecalhoDiario + destino.toUtf8() + '\n' + QByteArray::number(conteudo.size()) + '\n' +
           QCryptographicHash::hash(conteudo, QCryptographicHash::Sha256).toHex() + '\n' + conteudo;
}

std::optional<QByteArray> conteudoDoDiario(const QByteArray& diario, const QString& destino) {
    if (!diario.startsWith(kCabecalhoDiario)) return std::nullopt;
    qsizetype posicao = kCabecalhoDiario.size();
    QByteArray campos[3]; // file, size, digest
    for (QByteArray& campo : campos) {
        const qsizetype fim = diario.indexOf('\n', posicao);
        if (fim < 0) return std::nullopt;
        campo = diario.mid(posicao, fim - posicao);
        posicao = fim + 1;
    }
    bool ok = false;
    const qint64 tamanho = campos[1].toLongLong(&ok);
    QByteArray conteudo = diario.mid(posicao);
    if (QString::fromUtf8(campos[0]) != destino || !ok || conteudo.size() != tamanho ||
        QCryptographicHash::hash(conteudo, QCryptographicHash::Sha256).toHex() != campos[2])
        return std::nullopt;
    return conteudo;
}

std::optional<QByteArray> lerArquivo(const QString& destino) {
    QFile arquivo(destino);
    if (!arquivo.open(QIODevice::ReadOnly)) return std::nullopt;
    return arquivo.readAll();
}

// Writes `conteudo` into a new file beside `destino`, flushes it and renames it over
// `destino`. Returns 0 or the failing step's error; `criou` says whether the new file could
// be made at all (a folder that allows no new file).
int substituir(const QString& destino, const QByteArray& conteudo, std::optional<mode_t> modo,
               bool& criou) {
    static constexpr char kLetras[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray temporario;
    int fd = -1;
    for (int tentativa = 0; fd < 0 && tentativa < 16; ++tentativa) {
        QByteArray sufixo(6, ' ');
        for (char& letra : sufixo)
            letra = kLetras[QRandomGenerator::global()->bounded(int(sizeof kLetras - 1))];
        temporario = nativo(destino + kSufixoTemporario) + sufixo;
        fd = ::open(temporario.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    criou = fd >= 0;
    if (!criou) return errno;
    Descritor arquivo(fd);
    const auto desistir = [&temporario] {
        const int erro = errno;
        ::unlink(temporario.constData());
        return erro;
    };
    if ((modo && ::fchmod(fd, *modo) != 0) || !escreverTudo(fd, conteudo) || ::fsync(fd) != 0 ||
        !arquivo.fechar())
        return desistir();
    if (::rename(temporario.constData(), nativo(destino).constData()) != 0) return desistir();
    sincronizarPasta(QFileInfo(destino).absolutePath());
    return 0;
}

// Over the file itself from its first byte, cut to the new length and flushed. Returns 0 or
// the failing step's error.
int escreverNoLugar(const QString& destino, const QByteArray& conteudo, bool somenteDono) {
    Descritor arquivo(::open(nativo(destino).constData(), O_WRONLY | O_CLOEXEC));
    if (arquivo.fd() < 0) return errno;
    if (somenteDono && ::fchmod(arquivo.fd(), S_IRUSR | S_IWUSR) != 0) return errno;
    if (!escreverTudo(arquivo.fd(), conteudo) || ::ftruncate(arquivo.fd(), conteudo.size()) != 0 ||
        ::fsync(arquivo.fd()) != 0 || !arquivo.fechar())
        return errno;
    return 0;
}

// Finishes an in-place write that an earlier run left cut short. Returns the content the file
// must have when it cannot be written there now.
std::optional<QByteArray> recuperar(const QString& destino) {
    const QString diario = diarioDe(destino);
    const std::optional<QByteArray> bruto = lerArquivo(diario);
    if (!bruto) return std::nullopt; // the common case: nothing pending
    const std::optional<QByteArray> conteudo = conteudoDoDiario(*bruto, destino);
    // A journal that is not whole was never followed by a write to the file.
    if (conteudo && lerArquivo(destino) != conteudo &&
        escreverNoLugar(destino, *conteudo, false) != 0)
        return conteudo;
    QFile::remove(diario);
    return std::nullopt;
}

void removerTemporarios(const QString& arquivo, bool incluirAntigos) {
    const QFileInfo dadosArquivo(arquivo);
    const QString nome = QRegularExpression::escape(dadosArquivo.fileName());
    const QRegularExpression nosso(u"^%1\\.gravando\\.[A-Za-z0-9]{6}$"_s.arg(nome));
    // Earlier versions saved through Qt's QSaveFile: the name, a point and six random letters
    // of both cases (a name like "quarvel.ini.backup" is someone's copy and stays).
    const QRegularExpression antigo(
        u"^%1\\.(?=[A-Za-z]*[A-Z])(?=[A-Za-z]*[a-z])[A-Za-z]{6}$"_s.arg(nome));
    const QFileInfoList candidatos =
        dadosArquivo.dir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& candidato : candidatos) {
        const QString n = candidato.fileName();
        const bool velho = incluirAntigos && antigo.match(n).hasMatch() && !candidato.isSymLink() &&
                           candidato.ownerId() == ::geteuid();
        if (velho || nosso.match(n).hasMatch()) QFile::remove(candidato.absoluteFilePath());
    }
}

} // namespace

QString caminhoDiario(const QString& caminho) {
    return diarioDe(alvo(caminho));
}

std::optional<QByteArray> ler(const QString& caminho) {
    const QString destino = alvo(caminho);
    if (std::optional<QByteArray> pendente = recuperar(destino)) return pendente;
    return lerArquivo(destino);
}

void gravar(const QString& caminho, const QByteArray& conteudo, bool somenteDono) {
    const QString destino = alvo(caminho);
    // A write cut short earlier is finished first, so its journal never overrides this one.
    recuperar(destino);

    const QByteArray nome = nativo(destino);
    struct stat estado {};
    const bool existe = ::stat(nome.constData(), &estado) == 0;
    if (existe && ::access(nome.constData(), W_OK) != 0) throw ErroAplicacao(razao(errno));
    std::optional<mode_t> modo;
    if (somenteDono)
        modo = S_IRUSR | S_IWUSR;
    else if (existe)
        modo = estado.st_mode & 07777;

    bool criou = false;
    const int erro = substituir(destino, conteudo, modo, criou);
    if (erro == 0) {
        QFile::remove(diarioDe(destino)); // one that could not be finished is outdated now
        return;
    }
    if (criou || !existe) throw ErroAplicacao(razao(erro));

    // The folder allows no new file, the file may be written: in place, behind a journal.
    const QString diario = diarioDe(destino);
    bool criouDiario = false;
    int erroDiario = criarPastaDiarios();
    if (erroDiario == 0)
        erroDiario =
            substituir(diario, montarDiario(destino, conteudo), S_IRUSR | S_IWUSR, criouDiario);
    if (erroDiario != 0)
        throw ErroAplicacao(
            u"a pasta %1 não permite criar arquivos (%2) e o diário %3, que protege "
            u"a gravação no próprio arquivo, não pôde ser gravado (%4)"_s.arg(
                QFileInfo(destino).absolutePath(), razao(erro), diario, razao(erroDiario)));
    const std::optional<QByteArray> anterior = lerArquivo(destino);
    if (const int erroNoLugar = escreverNoLugar(destino, conteudo, somenteDono); erroNoLugar != 0) {
        // The old content goes back, so the file and the caller agree; should that fail too,
        // the journal finishes the new content at the next read.
        if (anterior && escreverNoLugar(destino, *anterior, false) == 0) QFile::remove(diario);
        throw ErroAplicacao(razao(erroNoLugar));
    }
    QFile::remove(diario);
}

void limparTemporarios(const QString& caminho) {
    const QString destino = alvo(caminho);
    removerTemporarios(destino, true);
    removerTemporarios(diarioDe(destino), false);
}

} // namespace GravacaoSegura
