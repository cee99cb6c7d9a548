#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// One message as the loopback SMTP server accepted it.
struct ParteRecebida {
    QString tipo;
    QString charset;
    QString disposicao;
    QString arquivo;
    QString id;
    QByteArray conteudo;
};

struct MensagemRecebida {
    QString de;
    QStringList para; // envelope recipients
    QString login;
    bool starttls = false;
    bool tls = false;
    QString cabecalhoDe;
    QString cabecalhoPara;
    QString assunto; // decoded
    QString data;    // the Date header as it came
    QString dataIso; // that date as Python's email parser reads it (ISO 8601); empty: unreadable
    QList<ParteRecebida> partes;
};

// The Python SMTP server of the tests (aiosmtpd) with a certificate made for the run, on a
// loopback address, for the life of the object.
class ServidorSmtp {
public:
    enum class Modo { StartTls, Implicito, SemTls };
    // `porta` 0: any free port. The address defaults to 127.0.0.1. `opcoes` go to the script
    // as they stand ("--limite-tamanho", "--recusar-dados").
    explicit ServidorSmtp(Modo modo, int porta = 0,
                          const QString& endereco = QStringLiteral("127.0.0.1"),
                          const QStringList& opcoes = {});
    ~ServidorSmtp();
    ServidorSmtp(const ServidorSmtp&) = delete;
    ServidorSmtp& operator=(const ServidorSmtp&) = delete;

    bool iniciado() const { return m_porta > 0; }
    int porta() const { return m_porta; }
    const QString& endereco() const { return m_endereco; }
    QString certificado() const;
    static QString usuario() { return QStringLiteral("contador@loja.test"); }
    static QString senha() { return QStringLiteral("s3nh@"); }

    QList<MensagemRecebida> mensagens() const;
    QStringList logins() const; // every login name tried, in order

private:
    QTemporaryDir m_pasta;
    QProcess m_processo;
    QString m_endereco;
    int m_porta = 0;
};

// A loopback port on which nothing listens.
int portaSemServidor();
