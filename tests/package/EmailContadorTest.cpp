#include "EmailContador.h"

#include "ArquivosTeste.h"
#include "ErroAplicacao.h"
#include "SaidaPacoteGravada.h"
#include "ServidorSmtp.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <ctime>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The settings of a shop whose sender logs in on the test server.
DadosEmail dadosPara(const ServidorSmtp& servidor) {
    DadosEmail d;
    d.enviar = true;
    d.servidorsmtp = servidor.endereco();
    d.porta = QString::number(servidor.porta());
    d.edtremetente = ServidorSmtp::usuario();
    d.edtsenha = ServidorSmtp::senha();
    d.edtempresa = u"Soluções Contábeis"_s;
    d.edtCnpj = u"11.222.333/0001-81"_s;
    d.cnpjFixo = u"11222333000181"_s;
    d.copiaDestinatario = u"copia@revenda.test"_s;
    d.mcorpo = u"<p>Prezado(a), segue o pacote.</p>\n<img src=\"cid:logoempresa\">"_s;
    d.caCertificados = servidor.certificado();
    return d;
}

// The process's time zone (TZ, as the C library reads it) for the life of the object.
class FusoDoProcesso {
public:
    explicit FusoDoProcesso(const char* fuso)
        : m_tinha(qEnvironmentVariableIsSet("TZ")), m_anterior(qgetenv("TZ")) {
        qputenv("TZ", fuso);
        tzset();
    }
    ~FusoDoProcesso() {
        if (m_tinha)
            qputenv("TZ", m_anterior);
        else
            qunsetenv("TZ");
        tzset();
    }
    FusoDoProcesso(const FusoDoProcesso&) = delete;
    FusoDoProcesso& operator=(const FusoDoProcesso&) = delete;

private:
    bool m_tinha;
    QByteArray m_anterior;
};

class EmailTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pasta.isValid()); }

    QString anexo(const QByteArray& conteudo, const QString& nome = u"Março2026_LOJA.zip"_s) {
        return escreverArquivo(pasta.filePath(nome), conteudo);
    }

    QTemporaryDir pasta;
    SaidaPacoteGravada m_saida;
};

TEST_F(EmailTest, StartTlsEntregaDestinatariosAssuntoCorpoLogoEAnexo) {
    ServidorSmtp servidor(ServidorSmtp::Modo::StartTls);
    ASSERT_TRUE(servidor.iniciado());
    DadosEmail dados = dadosPara(servidor);
    dados.logo = QByteArray("\xFF\xD8\xFF\xE0 logo", 10);
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes.append(char(i * 7));
    const QString assunto = u"Arquivos Empresa PADARIA SÃO JOÃO E CONFEITARIA AÇÚCAR - CNPJ: "
                            u"11.222.333/0001-81 - Insc. Estadual:  123"_s;

    EnviarEmail(dados, u" um@contab.test ;; dois@contab.test "_s, assunto, anexo(bytes), m_saida);

    EXPECT_EQ(m_saida.eventos(), (QStringList{u"status:Enviando e-mail, aguarde..."_s,
                                              u"info:E-mail enviado com sucesso!"_s,
                                              u"status:E-mail enviado com sucesso."_s}));
    const auto mensagens = servidor.mensagens();
    ASSERT_EQ(mensagens.size(), 1);
    const MensagemRecebida& m = mensagens.first();
    EXPECT_TRUE(m.starttls);
    EXPECT_EQ(m.login, ServidorSmtp::usuario());
    EXPECT_EQ(m.de, ServidorSmtp::usuario());
    // The CNPJ typed with punctuation is not the fixed number: no copy recipient.
    EXPECT_EQ(m.para, (QStringList{u"um@contab.test"_s, u"dois@contab.test"_s}));
    EXPECT_EQ(m.cabecalhoPara, u"um@contab.test, dois@contab.test"_s);
    EXPECT_EQ(m.cabecalhoDe, u"Soluções Contábeis <contador@loja.test>"_s);
    EXPECT_EQ(m.assunto, assunto);

    ASSERT_EQ(m.partes.size(), 3);
    EXPECT_EQ(m.partes[0].tipo, u"text/html"_s);
    EXPECT_EQ(m.partes[0].charset, u"utf-8"_s);
    EXPECT_EQ(QString::fromUtf8(m.partes[0].conteudo), dados.mcorpo);
    EXPECT_EQ(m.partes[1].tipo, u"image/jpeg"_s);
    EXPECT_EQ(m.partes[1].disposicao, u"inline"_s);
    EXPECT_EQ(m.partes[1].id, u"<logoempresa>"_s);
    EXPECT_EQ(m.partes[1].conteudo, dados.logo);
    EXPECT_EQ(m.partes[2].disposicao, u"attachment"_s);
    EXPECT_EQ(m.partes[2].arquivo, u"Março2026_LOJA.zip"_s);
    EXPECT_EQ(m.partes[2].conteudo, bytes);
}

TEST_F(EmailTest, CnpjFixoAcrescentaACopiaEFecharAoFinalizarDispensaAMensagem) {
    ServidorSmtp servidor(ServidorSmtp::Modo::StartTls);
    ASSERT_TRUE(servidor.iniciado());
    DadosEmail dados = dadosPara(servidor);
    dados.edtCnpj = dados.cnpjFixo;
    dados.fecharAoFinalizar = true;

    EnviarEmail(dados, u"um@contab.test"_s, u"Assunto"_s, u"   "_s, m_saida);

    EXPECT_EQ(m_saida.eventos(), (QStringList{u"status:Enviando e-mail, aguarde..."_s,
                                              u"status:E-mail enviado com sucesso."_s}));
    const auto mensagens = servidor.mensagens();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].para, (QStringList{u"um@contab.test"_s, u"copia@revenda.test"_s}));
    ASSERT_EQ(mensagens[0].partes.size(), 1) << "no logo and a blank attachment path: body only";
}

// The Date header as the server received it: RFC 5322 form with a numeric zone, read by
// Python's email parser as the moment of sending in the process's own zone. POSIX zone texts
// need no time zone database.
TEST_F(EmailTest, CabecalhoDateEAHoraLocalComFusoNumerico) {
    ServidorSmtp servidor(ServidorSmtp::Modo::StartTls);
    ASSERT_TRUE(servidor.iniciado());
    static const QRegularExpression forma(
        u"^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d{2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|"
        u"Dec) \\d{4} \\d{2}:\\d{2}:\\d{2} [+-]\\d{4}$"_s);
    struct Caso {
        const char* fuso;
        QString zona; // as ISO 8601 writes it
    };
    const Caso casos[] = {
        {"<-03>3", u"-03:00"_s}, {"<+0530>-5:30", u"+05:30"_s}, {"UTC0", u"+00:00"_s}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.fuso);
        FusoDoProcesso fuso(caso.fuso);
        const qint64 antes = QDateTime::currentSecsSinceEpoch();
        SaidaPacoteGravada gravado;
        EnviarEmail(dadosPara(servidor), u"um@contab.test"_s, u"Assunto"_s, {}, gravado);
        const qint64 depois = QDateTime::currentSecsSinceEpoch();

        const auto mensagens = servidor.mensagens();
        ASSERT_FALSE(mensagens.isEmpty()) << gravado.eventos().join(u'\n').toStdString();
        const MensagemRecebida& m = mensagens.last();
        EXPECT_TRUE(forma.match(m.data).hasMatch()) << m.data.toStdString();
        EXPECT_TRUE(m.dataIso.endsWith(caso.zona)) << m.dataIso.toStdString();
        const qint64 enviada = QDateTime::fromString(m.dataIso, Qt::ISODate).toSecsSinceEpoch();
        EXPECT_GE(enviada, antes);
        EXPECT_LE(enviada, depois);
    }
}

// Port 465 means TLS from the first byte. Each run takes its own loopback address so that
// parallel test programs do not compete for the port.
TEST_F(EmailTest, Porta465UsaTlsImplicito) {
    std::unique_ptr<ServidorSmtp> servidor;
    for (int tentativa = 0; tentativa < 5 && !(servidor && servidor->iniciado()); ++tentativa) {
        const QString endereco = u"127.0.%1.%2"_s.arg(QRandomGenerator::global()->bounded(1, 250))
                                     .arg(QRandomGenerator::global()->bounded(2, 250));
        servidor = std::make_unique<ServidorSmtp>(ServidorSmtp::Modo::Implicito, 465, endereco);
    }
    if (!servidor->iniciado()) GTEST_SKIP() << "port 465 cannot be bound here";

    EnviarEmail(dadosPara(*servidor), u"um@contab.test"_s, u"Assunto"_s, {}, m_saida);

    EXPECT_EQ(m_saida.linhas().last(), u"E-mail enviado com sucesso."_s);
    const auto mensagens = servidor->mensagens();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].tls);
    EXPECT_FALSE(mensagens[0].starttls);
}

// Each failure: the dialog and the status line carry the same text, then a 3-second pause,
// and no message reaches the server.
TEST_F(EmailTest, FalhasSaoRelatadasEPausamSemEnviar) {
    using Modo = ServidorSmtp::Modo;
    struct Caso {
        const char* nome;
        Modo modo;
        std::function<void(DadosEmail&)> ajuste;
        QString trecho;
        QStringList opcoes = {}; // of the server
    };
    const Caso casos[] = {
        {"untrusted certificate", Modo::StartTls, [](DadosEmail& d) { d.caCertificados.clear(); },
         u"não é confiável"_s},
        {"wrong password", Modo::StartTls, [](DadosEmail& d) { d.edtsenha = u"errada"_s; },
         u"recusou o usuário ou a senha"_s},
        {"unreachable server", Modo::StartTls,
         [](DadosEmail& d) { d.porta = QString::number(portaSemServidor()); },
         u"Não foi possível conectar ao servidor SMTP"_s},
        {"server without STARTTLS", Modo::SemTls, [](DadosEmail&) {},
         u"não oferece conexão segura (STARTTLS)"_s},
        {"port not a number", Modo::StartTls, [](DadosEmail& d) { d.porta = u"58a"_s; },
         u"Porta SMTP inválida: \"58a\"."_s},
        {"empty port", Modo::StartTls, [](DadosEmail& d) { d.porta.clear(); },
         u"Porta SMTP inválida"_s},
        // Refusals carry the server's own last reply.
        {"message over the server's size limit",
         Modo::StartTls,
         [](DadosEmail&) {},
         u"Resposta do servidor: \"552 Error: Too much mail data\""_s,
         {u"--limite-tamanho"_s, u"300"_s}},
        {"message refused after its data",
         Modo::StartTls,
         [](DadosEmail&) {},
         u"Resposta do servidor: \"554 5.7.1 Anexo recusado pela politica\""_s,
         {u"--recusar-dados"_s, u"554 5.7.1 Anexo recusado pela politica"_s}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ServidorSmtp servidor(caso.modo, 0, u"127.0.0.1"_s, caso.opcoes);
        ASSERT_TRUE(servidor.iniciado());
        SaidaPacoteGravada gravado;
        DadosEmail dados = dadosPara(servidor);
        caso.ajuste(dados);
        EnviarEmail(dados, u"um@contab.test"_s, u"Assunto"_s, {}, gravado);
        const QStringList eventos = gravado.eventos();
        ASSERT_EQ(eventos.size(), 4) << eventos.join(u'\n').toStdString();
        EXPECT_TRUE(eventos[1].startsWith(u"dialogo:Erro ao enviar e-mail: "_s));
        EXPECT_TRUE(eventos[1].contains(caso.trecho)) << eventos[1].toStdString();
        EXPECT_EQ(eventos[2], u"status:"_s + eventos[1].mid(8));
        EXPECT_EQ(eventos[3], u"pausa:3000"_s);
        EXPECT_FALSE(eventos[1].contains(ServidorSmtp::senha()));
        EXPECT_TRUE(servidor.mensagens().isEmpty());
        if (caso.modo == Modo::SemTls) {
            EXPECT_TRUE(servidor.logins().isEmpty()) << "no login may travel without TLS";
        }
    }
}

TEST_F(EmailTest, DesmarcadoNaoEnviaNemEscreveNada) {
    DadosEmail dados;
    dados.enviar = false;
    EnviarEmail(dados, u"um@contab.test"_s, u"Assunto"_s, u"/nao/existe.zip"_s, m_saida);
    EXPECT_TRUE(m_saida.eventos().isEmpty());
}

// What is decided before any connection.
TEST_F(EmailTest, MensagemMontadaDasConfiguracoes) {
    DadosEmail d;
    d.servidorsmtp = u"smtp.zirer.test"_s;
    d.porta = u"587"_s;
    d.edtremetente = u"  envio@revenda.test "_s;
    d.cnpjFixo = u"11222333000181"_s;
    d.edtCnpj = u"11222333000181"_s;
    d.copiaDestinatario = u"copia@revenda.test"_s;

    const MensagemEmail m = MontarEmail(d, u"a@x.test;b@x.test; ;"_s, u"S"_s, {});
    EXPECT_EQ(m.usuario, u"envio=revenda.test"_s);
    EXPECT_EQ(m.remetente, u"envio@revenda.test"_s);
    EXPECT_EQ(m.destinatarios,
              (QStringList{u"a@x.test"_s, u"b@x.test"_s, u"copia@revenda.test"_s}));
    EXPECT_TRUE(m.anexo.isEmpty());

    d.servidorsmtp = u"smtp.revenda.test"_s;
    EXPECT_EQ(MontarEmail(d, u"a@x.test"_s, u"S"_s, {}).usuario, d.edtremetente);

    struct Erro {
        QString destinatarios;
        QString anexo;
        QString servidor;
        QString mensagem;
    };
    d.copiaDestinatario.clear();
    const Erro erros[] = {
        {u"a@x.test"_s, u"/nao/existe.zip"_s, u"smtp.x.test"_s,
         u"Arquivo anexo não encontrado: /nao/existe.zip"_s},
        {u" ; "_s, {}, u"smtp.x.test"_s, u"Nenhum destinatário de e-mail informado."_s},
        {u"a@x.test\r\nRCPT TO:<b@x.test>"_s,
         {},
         u"smtp.x.test"_s,
         u"Endereço de e-mail inválido: \"a@x.test\r\nRCPT TO:<b@x.test>\"."_s},
        {u"a@x.test"_s,
         {},
         u"smtp.x.test/caminho"_s,
         u"Servidor SMTP inválido: \"smtp.x.test/caminho\"."_s},
    };
    for (const Erro& e : erros) {
        d.servidorsmtp = e.servidor;
        try {
            MontarEmail(d, e.destinatarios, u"S"_s, e.anexo);
            ADD_FAILURE() << "no error for " << e.mensagem.toStdString();
        } catch (const ErroAplicacao& erro) {
            EXPECT_EQ(erro.mensagem(), e.mensagem);
        }
    }
}

TEST(TextoCabecalho, CodificaNaoAsciiEmPalavrasCurtasETiraQuebrasDeLinha) {
    EXPECT_EQ(textoCabecalho(u"Arquivos Empresa LOJA"_s), QByteArray("Arquivos Empresa LOJA"));
    EXPECT_EQ(textoCabecalho(u"A\r\nBcc: x@y"_s), QByteArray("A  Bcc: x@y"));
    const QString longo = QString(u"ÇÃ😀"_s).repeated(20);
    const QByteArray codificado = textoCabecalho(longo);
    QString decodificado;
    for (const QByteArray& palavra : codificado.split(' ')) {
        EXPECT_LE(palavra.size(), 75);
        ASSERT_TRUE(palavra.startsWith("=?UTF-8?B?") && palavra.endsWith("?="));
        const QByteArray bytes = QByteArray::fromBase64(palavra.mid(10, palavra.size() - 12));
        EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << "cut inside a character";
        decodificado += QString::fromUtf8(bytes);
    }
    EXPECT_EQ(decodificado, longo);
}

} // namespace
