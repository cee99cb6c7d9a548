#include "ServidorSmtp.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

ServidorSmtp::ServidorSmtp(Modo modo, int porta, const QString& endereco, const QStringList& opcoes)
    : m_endereco(endereco) {
    const QString nomeModo = modo == Modo::StartTls    ? u"starttls"_s
                             : modo == Modo::Implicito ? u"implicito"_s
                                                       : u"semtls"_s;
    m_processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList argumentos = QStringList{QStringLiteral(SERVIDOR_SMTP_SCRIPT),
                                               u"--pasta"_s,
                                               m_pasta.path(),
                                               u"--modo"_s,
                                               nomeModo,
                                               u"--endereco"_s,
                                               endereco,
                                               u"--porta"_s,
                                               QString::number(porta)} +
                                   opcoes;
    m_processo.start(QStringLiteral(PYTHON_SISTEMA), argumentos);
    if (!m_processo.waitForStarted(10000)) return;
    while (!m_processo.canReadLine())
        if (!m_processo.waitForReadyRead(20000)) return;
    m_porta = m_processo.readLine().trimmed().toInt();
}

ServidorSmtp::~ServidorSmtp() {
    m_processo.terminate();
    if (!m_processo.waitForFinished(5000)) {
        m_processo.kill();
        m_processo.waitForFinished(5000);
    }
}

QString ServidorSmtp::certificado() const {
    return m_pasta.filePath(u"certificado.pem"_s);
}

QList<MensagemRecebida> ServidorSmtp::mensagens() const {
    QStringList arquivos =
        QDir(m_pasta.path()).entryList({u"mensagem-*.json"_s}, QDir::Files, QDir::Name);
    std::sort(arquivos.begin(), arquivos.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    QList<MensagemRecebida> resultado;
    for (const QString& nome : arquivos) {
        QFile f(m_pasta.filePath(nome));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const auto j = nlohmann::json::parse(f.readAll().toStdString());
        auto texto = [](const nlohmann::json& v) {
            return QString::fromStdString(v.get<std::string>());
        };
        MensagemRecebida m;
        m.de = texto(j["de"]);
        for (const auto& p : j["para"])
            m.para << texto(p);
        m.login = texto(j["login"]);
        m.starttls = j["starttls"].get<bool>();
        m.tls = j["tls"].get<bool>();
        m.cabecalhoDe = texto(j["cabecalho_de"]);
        m.cabecalhoPara = texto(j["cabecalho_para"]);
        m.assunto = texto(j["assunto"]);
        m.data = texto(j["data"]);
        m.dataIso = texto(j["data_iso"]);
        for (const auto& p : j["partes"])
            m.partes.append({texto(p["tipo"]), texto(p["charset"]), texto(p["disposicao"]),
                             texto(p["arquivo"]), texto(p["id"]),
                             QByteArray::fromBase64(texto(p["conteudo"]).toLatin1())});
        resultado << m;
    }
    return resultado;
}

QStringList ServidorSmtp::logins() const {
    QFile f(m_pasta.filePath(u"logins.txt"_s));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

int portaSemServidor() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}
