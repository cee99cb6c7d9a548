#include "ServidorTeste.h"

#include <QFile>
#include <QSaveFile>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

QString PedidoGravado::cabecalho(const QString& nome) const {
    for (const auto& [chave, valor] : cabecalhos)
        if (chave.compare(nome, Qt::CaseInsensitive) == 0) return valor;
    return {};
}

bool PedidoGravado::temCabecalho(const QString& nome) const {
    for (const auto& par : cabecalhos)
        if (par.first.compare(nome, Qt::CaseInsensitive) == 0) return true;
    return false;
}

nlohmann::ordered_json PedidoGravado::corpoJson() const {
    return nlohmann::ordered_json::parse(corpo.toStdString());
}

ServidorTeste::ServidorTeste(Modo modo, const QStringList& opcoes) : m_modo(modo) {
    if (!m_pasta.isValid()) throw std::runtime_error("no temp folder");
    QStringList argumentos{QStringLiteral(WPP_SERVIDOR_SCRIPT), u"--pasta"_s, m_pasta.path()};
    if (modo == Modo::Http) argumentos << u"--http"_s;
    argumentos << opcoes;
    m_processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_processo.start(u"python3"_s, argumentos);
    if (!m_processo.waitForStarted(10000))
        throw std::runtime_error("python3 did not start: " +
                                 m_processo.errorString().toStdString());
    while (!m_processo.canReadLine())
        if (!m_processo.waitForReadyRead(20000))
            throw std::runtime_error("the test server printed no port");
    m_porta = m_processo.readLine().trimmed().toInt();
    if (m_porta <= 0) throw std::runtime_error("the test server printed no port");
}

ServidorTeste::~ServidorTeste() {
    m_processo.terminate();
    if (!m_processo.waitForFinished(5000)) {
        m_processo.kill();
        m_processo.waitForFinished(5000);
    }
}

QString ServidorTeste::endereco() const {
    return (m_modo == Modo::Https ? u"https://"_s : u"http://"_s) + hostPorta();
}

QString ServidorTeste::certificado() const {
    return m_pasta.filePath(u"certificado.pem"_s);
}

void ServidorTeste::responder(const QString& caminho, int status, const QByteArray& corpo,
                              double atrasoSegundos) {
    m_respostas[caminho.toStdString()] = {
        {"status", status}, {"body", corpo.toStdString()}, {"delay", atrasoSegundos}};
    gravarRespostas();
}

void ServidorTeste::responderBinario(const QString& caminho, int status, const QByteArray& corpo,
                                     const QByteArray& tipo) {
    m_respostas[caminho.toStdString()] = {{"status", status},
                                          {"bodyBase64", corpo.toBase64().toStdString()},
                                          {"contentType", tipo.toStdString()}};
    gravarRespostas();
}

void ServidorTeste::gravarRespostas() {
    // Renamed into place: the server never reads a half-written table.
    QSaveFile arquivo(m_pasta.filePath(u"respostas.json"_s));
    if (!arquivo.open(QIODevice::WriteOnly) ||
        arquivo.write(QByteArray::fromStdString(m_respostas.dump())) < 0 || !arquivo.commit())
        throw std::runtime_error("cannot write the answers");
}

QList<PedidoGravado> ServidorTeste::pedidos() const {
    QList<PedidoGravado> lista;
    QFile arquivo(m_pasta.filePath(u"pedidos.jsonl"_s));
    if (!arquivo.open(QIODevice::ReadOnly)) return lista;
    while (!arquivo.atEnd()) {
        const QByteArray linha = arquivo.readLine().trimmed();
        if (linha.isEmpty()) continue;
        const auto j = nlohmann::json::parse(linha.toStdString());
        PedidoGravado p;
        p.metodo = QString::fromStdString(j["method"].get<std::string>());
        p.caminho = QString::fromStdString(j["path"].get<std::string>());
        for (const auto& h : j["headers"])
            p.cabecalhos.append({QString::fromStdString(h[0].get<std::string>()),
                                 QString::fromStdString(h[1].get<std::string>())});
        p.corpo = QByteArray::fromBase64(QByteArray::fromStdString(j["body"].get<std::string>()));
        lista.append(p);
    }
    return lista;
}

int portaLivreSemServidor() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endereco.sin_port = 0;
    socklen_t tamanho = sizeof endereco;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
        throw std::runtime_error("no free port");
    ::close(s);
    return ntohs(endereco.sin_port);
}
