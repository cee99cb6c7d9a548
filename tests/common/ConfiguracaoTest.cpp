#include "Configuracao.h"

#include "ErroAplicacao.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class ConfiguracaoTest : public ::testing::Test {
protected:
    void TearDown() override {
        qunsetenv("QUARVEL_NUVEM_SENHA");
        qunsetenv("QUARVEL_ERP_USUARIO");
    }
    QString arquivo() const { return QDir(m_pasta.path()).filePath(u"quarvel.conf"_s); }

    QTemporaryDir m_pasta;
};

TEST_F(ConfiguracaoTest, ArquivoDepoisAmbienteSobreOsPadroes) {
    QFile f(arquivo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[quarvel]\nerp_usuario=loja\nerp_senha=segredo\nnuvem_senha=do-arquivo\n"
            "nuvem_porta=3307\n");
    f.close();
    qputenv("QUARVEL_NUVEM_SENHA", "do-ambiente");

    const Configuracao c = Configuracao::carregar(m_pasta.path());
    EXPECT_EQ(c.erpUsuario, u"loja"_s);
    EXPECT_EQ(c.erpSenha, u"segredo"_s);
    EXPECT_EQ(c.nuvemSenha, u"do-ambiente"_s);
    EXPECT_EQ(c.nuvemPorta(), 3307);
    EXPECT_EQ(c.cnpjFixo.size(), 14);
    EXPECT_EQ(c.nuvemServidor, u"127.0.0.1"_s);
}

TEST_F(ConfiguracaoTest, ArquivoLegivelPorOutrosEhRestritoAoDono) {
    QFile f(arquivo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[quarvel]\nerp_senha=x\n");
    f.close();
    QFile::setPermissions(arquivo(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                         QFile::ReadOther);
    Configuracao::carregar(m_pasta.path());
    EXPECT_EQ(QFile::permissions(arquivo()) & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(ConfiguracaoTest, PortaInvalidaDaMensagemClara) {
    qputenv("QUARVEL_ERP_USUARIO", "");
    Configuracao c = Configuracao::carregar(m_pasta.path());
    EXPECT_EQ(c.erpUsuario, QString()); // an empty variable still overrides
    for (const QString& porta : {u"abc"_s, u"0"_s, u"70000"_s, QString()}) {
        c.nuvemPortaTexto = porta;
        try {
            c.nuvemPorta();
            ADD_FAILURE() << porta.toStdString();
        } catch (const ErroAplicacao& e) {
            EXPECT_TRUE(e.mensagem().contains(u"nuvem_porta"_s));
        }
    }
}
