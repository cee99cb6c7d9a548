#include "GravacaoSegura.h"

#include "ErroAplicacao.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray lerBytes(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

void gravarBytes(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The journal folder of these tests is a temporary one.
class GravacaoSeguraTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("XDG_STATE_HOME", m_estado.path().toUtf8()); }
    void TearDown() override { qunsetenv("XDG_STATE_HOME"); }

    QString caminho(const QString& nome = u"quarvel.ini"_s) const {
        return QDir(m_pasta.path()).filePath(nome);
    }

    QTemporaryDir m_pasta;
    QTemporaryDir m_estado;
};

TEST_F(GravacaoSeguraTest, ArquivoSubstituidoMantemSuasPermissoesSalvoSeSoDoDono) {
    struct Caso {
        bool somenteDono;
        QFile::Permissions antes, depois;
    } casos[] = {
        {false, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup,
         QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup},
        {true, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther,
         QFile::ReadOwner | QFile::WriteOwner},
    };
    const QFile::Permissions usuario = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    for (const Caso& c : casos) {
        gravarBytes(caminho(), "antes\n");
        ASSERT_TRUE(QFile::setPermissions(caminho(), c.antes));
        GravacaoSegura::gravar(caminho(), "depois\n", c.somenteDono);
        EXPECT_EQ(lerBytes(caminho()), "depois\n");
        EXPECT_EQ(QFile::permissions(caminho()) & ~usuario, c.depois) << c.somenteDono;
    }
}

TEST_F(GravacaoSeguraTest, UmLinkContinuaLinkESeuArquivoRecebeOConteudo) {
    gravarBytes(caminho(u"real.ini"_s), "[config]\n");
    ASSERT_TRUE(QFile::link(caminho(u"real.ini"_s), caminho()));
    GravacaoSegura::gravar(caminho(), "[config]\ncnpj=1\n", true);
    EXPECT_TRUE(QFileInfo(caminho()).isSymLink());
    EXPECT_EQ(lerBytes(caminho(u"real.ini"_s)), "[config]\ncnpj=1\n");
    EXPECT_EQ(*GravacaoSegura::ler(caminho()), "[config]\ncnpj=1\n");
}

// What an in-place write that was cut short leaves: a journal and a file half overwritten.
// Only a whole journal of this very file is written back.
TEST_F(GravacaoSeguraTest, LeituraConcluiGravacaoInterrompidaSoDeUmDiarioInteiro) {
    const QByteArray antigo = "[config]\ncnpj=11222333000181\nempresa=Loja antiga\n";
    const QByteArray novo = "[config]\ncnpj=11222333000181\nempresa=Loja nova\nporta=587\n";
    const QByteArray metade = novo.left(20) + antigo.mid(20);
    const auto diario = [&](const QString& arquivo, const QByteArray& conteudo,
                            const QByteArray& resumo) {
        return "QUARVEL-DIARIO 1\n" + QFileInfo(arquivo).canonicalFilePath().toUtf8() + '\n' +
               QByteArray::number(conteudo.size()) + '\n' + resumo + '\n' + conteudo;
    };
    const QByteArray resumoNovo =
        QCryptographicHash::hash(novo, QCryptographicHash::Sha256).toHex();
    gravarBytes(caminho(), metade);
    gravarBytes(caminho(u"outro.ini"_s), "");
    struct Caso {
        const char* nome;
        QByteArray diario;
        QByteArray esperado;
    } casos[] = {
        {"inteiro", diario(caminho(), novo, resumoNovo), novo},
        {"cortado", diario(caminho(), novo, resumoNovo).chopped(5), metade},
        {"resumo errado", diario(caminho(), novo, QByteArray(64, '0')), metade},
        {"de outro arquivo", diario(caminho(u"outro.ini"_s), novo, resumoNovo), metade},
    };
    for (const Caso& c : casos) {
        gravarBytes(caminho(), metade);
        const QString arquivoDiario = GravacaoSegura::caminhoDiario(caminho());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(arquivoDiario).absolutePath()));
        gravarBytes(arquivoDiario, c.diario);
        EXPECT_EQ(*GravacaoSegura::ler(caminho()), c.esperado) << c.nome;
        EXPECT_EQ(lerBytes(caminho()), c.esperado) << c.nome;
        EXPECT_FALSE(QFile::exists(arquivoDiario)) << c.nome;
    }
}

TEST_F(GravacaoSeguraTest, UmaGravacaoNuncaDeixaUmDiarioMaisAntigoSobreporEla) {
    gravarBytes(caminho(), "velho\n");
    const QString arquivoDiario = GravacaoSegura::caminhoDiario(caminho());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(arquivoDiario).absolutePath()));
    gravarBytes(arquivoDiario,
                "QUARVEL-DIARIO 1\n" + QFileInfo(caminho()).canonicalFilePath().toUtf8() + "\n7\n" +
                    QCryptographicHash::hash("diario\n", QCryptographicHash::Sha256).toHex() +
                    "\ndiario\n");
    GravacaoSegura::gravar(caminho(), "novo\n", false);
    EXPECT_FALSE(QFile::exists(arquivoDiario));
    EXPECT_EQ(*GravacaoSegura::ler(caminho()), "novo\n");
}

TEST_F(GravacaoSeguraTest, TemporariosVelhosSaemOsOutrosFicam) {
    gravarBytes(caminho(), "[config]\n");
    const QStringList sobras{u"quarvel.ini.gravando.x1Y2z3"_s, u"quarvel.ini.AbCdEf"_s,
                             u"quarvel.ini.qWERTY"_s};
    const QStringList alheios{u"quarvel.ini.backup"_s, u"quarvel.ini.ANTIGO"_s,
                              u"quarvel.ini.AbCdEf1"_s, u"brelta.ini.AbCdEf"_s,
                              u"quarvel.ini.gravando.abc"_s};
    for (const QString& nome : sobras + alheios)
        gravarBytes(caminho(nome), "[config]\nsenha=segredo\n");
    const QString diario = GravacaoSegura::caminhoDiario(caminho());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(diario).absolutePath()));
    gravarBytes(diario + u".gravando.Zz9Yy8"_s, "parte de um diário");

    GravacaoSegura::limparTemporarios(caminho());
    QStringList esperado = alheios;
    esperado << u"quarvel.ini"_s;
    esperado.sort();
    EXPECT_EQ(QDir(m_pasta.path()).entryList(QDir::Files, QDir::Name), esperado);
    EXPECT_TRUE(QDir(QFileInfo(diario).absolutePath()).entryList(QDir::Files).isEmpty());
}

// The text of the file with the counter at `contador`: the counter first, then enough keys
// that a write takes long enough to be cut in the middle.
QByteArray textoEsperado(int contador) {
    QByteArray texto = "[config]\ncontador=" + QByteArray::number(contador) + '\n';
    for (int i = 0; i < 5000; ++i)
        texto += "chave" + QByteArray::number(i) + "=valor de preenchimento número " +
                 QByteArray::number(i * 7919) + '\n';
    return texto;
}

// The settings writer, a real process, killed at random moments while it writes. Run as an
// ordinary user (root ignores the permissions that choose how the file is written): under
// root the writer becomes "nobody" and the folders are given to it.
class GravacaoInterrompidaTest : public ::testing::TestWithParam<bool> {
protected:
    static constexpr uid_t kNinguem = 65534;

    void SetUp() override {
        ASSERT_TRUE(m_raiz.isValid());
        m_comoRoot = ::geteuid() == 0;
        const QDir raiz(m_raiz.path());
        ASSERT_EQ(::chmod(QFile::encodeName(raiz.path()).constData(), 0755), 0);
        // A copy of the writer that the other user can reach wherever the tree was built.
        m_gravador = raiz.filePath(u"gravador_ini"_s);
        ASSERT_TRUE(QFile::copy(QStringLiteral(GRAVADOR_INI_PATH), m_gravador));
        ASSERT_TRUE(raiz.mkdir(u"programa"_s) && raiz.mkdir(u"estado"_s));
        m_programa = raiz.filePath(u"programa"_s);
        m_estado = raiz.filePath(u"estado"_s);
        m_ini = QDir(m_programa).filePath(u"quarvel.ini"_s);
        m_ambiente = QProcessEnvironment::systemEnvironment();
        m_ambiente.insert(u"XDG_STATE_HOME"_s, m_estado);
        m_ambiente.insert(u"HOME"_s, m_estado);
    }

    void TearDown() override { ::chmod(QFile::encodeName(m_programa).constData(), 0755); }

    // `pastaGravavel`: whether the writer may create files in the program folder.
    void prepararPastas(bool pastaGravavel, bool comArquivo) {
        if (comArquivo) {
            gravarBytes(m_ini, textoEsperado(0));
            QFile::setPermissions(m_ini, QFile::ReadOwner | QFile::WriteOwner);
        }
        if (m_comoRoot) {
            // The program folder stays root's when the writer may not create files there.
            QStringList doEscritor{m_estado};
            if (comArquivo) doEscritor << m_ini;
            if (pastaGravavel) doEscritor << m_programa;
            for (const QString& caminho : doEscritor)
                ASSERT_EQ(::chown(QFile::encodeName(caminho).constData(), kNinguem, kNinguem), 0);
        }
        if (!m_comoRoot && !pastaGravavel) {
            ASSERT_EQ(::chmod(QFile::encodeName(m_programa).constData(), 0555), 0);
        }
    }

    QStringList argumentos(const char* modo) const {
        return {m_comoRoot ? QString::number(kNinguem) : u"-"_s, QString::fromLatin1(modo), m_ini};
    }

    // The counter as the next start of the program reads it (which also finishes or drops
    // what an interrupted write left).
    QString lerContador() {
        QProcess leitor;
        leitor.setProcessEnvironment(m_ambiente);
        leitor.start(m_gravador, argumentos("ler"));
        EXPECT_TRUE(leitor.waitForFinished(30000));
        EXPECT_EQ(leitor.exitCode(), 0) << leitor.readAllStandardError().toStdString();
        return QString::fromUtf8(leitor.readAllStandardOutput().trimmed());
    }

    // Files an interruption left: temporaries beside the settings and journals.
    QStringList sobras() const {
        QStringList lista = QDir(m_programa).entryList(QDir::Files | QDir::Hidden);
        lista.removeOne(u"quarvel.ini"_s);
        lista += QDir(m_estado + u"/quarvel"_s).entryList(QDir::Files | QDir::Hidden);
        return lista;
    }

    bool m_comoRoot = false;
    QTemporaryDir m_raiz;
    QString m_gravador, m_programa, m_estado, m_ini;
    QProcessEnvironment m_ambiente;
};

TEST_P(GravacaoInterrompidaTest, KillNoveNuncaDeixaArquivoVazioOuParcial) {
    prepararPastas(GetParam(), true);
    int interrompidas = 0;
    int anterior = 0;
    for (int tentativa = 0; tentativa < 40; ++tentativa) {
        QProcess escritor;
        escritor.setProcessEnvironment(m_ambiente);
        escritor.start(m_gravador, argumentos("laco"));
        ASSERT_TRUE(escritor.waitForReadyRead(30000))
            << escritor.readAllStandardError().toStdString();
        ASSERT_EQ(escritor.readAllStandardOutput().trimmed(), "pronto")
            << escritor.readAllStandardError().toStdString();
        // A random moment within the next few writes.
        QThread::msleep(QRandomGenerator::global()->bounded(30));
        ::kill(pid_t(escritor.processId()), SIGKILL);
        ASSERT_TRUE(escritor.waitForFinished(30000));
        ASSERT_EQ(escritor.exitStatus(), QProcess::CrashExit)
            << escritor.readAllStandardError().toStdString();
        interrompidas += !sobras().isEmpty();

        bool ok = false;
        const int contador = lerContador().toInt(&ok);
        ASSERT_TRUE(ok) << "tentativa " << tentativa;
        ASSERT_EQ(lerBytes(m_ini), textoEsperado(contador)) << "tentativa " << tentativa;
        EXPECT_GT(contador, anterior);
        anterior = contador;
        EXPECT_TRUE(sobras().isEmpty()) << sobras().join(u' ').toStdString();
    }
    RecordProperty("interrompidas_no_meio", interrompidas);
}

INSTANTIATE_TEST_SUITE_P(Pastas, GravacaoInterrompidaTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& parametro) {
                             return parametro.param ? "PastaGravavel" : "SoOArquivoGravavel";
                         });

// Neither a new file nor the settings file: the write is refused with the system's reason.
TEST_F(GravacaoInterrompidaTest, PastaSemOArquivoDaAMotivoDoSistema) {
    prepararPastas(false, false);
    QProcess escritor;
    escritor.setProcessEnvironment(m_ambiente);
    escritor.start(m_gravador, argumentos("laco"));
    ASSERT_TRUE(escritor.waitForFinished(30000));
    EXPECT_EQ(escritor.exitCode(), 1);
    const QString erro = QString::fromUtf8(escritor.readAllStandardError());
    EXPECT_TRUE(erro.startsWith(u"Não foi possível gravar o arquivo de configurações "_s + m_ini +
                                u": "_s + qt_error_string(EACCES)))
        << erro.toStdString();
    EXPECT_FALSE(QFile::exists(m_ini));
}

} // namespace
