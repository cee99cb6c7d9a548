#include "Emitente.h"

#include "BancoDados.h"
#include "BancosTeste.h"
#include "ControlesJanela.h"
#include "MensagensGravadas.h"
#include "Tform2.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using ApoioTeste::ErpTest;

namespace {

void inserirEmitente(const QSqlDatabase& banco, const QVariant& inscricao, const QVariant& tipo) {
    BancoDados::executar(
        banco,
        u"insert into tb_emitente (id_emitente, nome, nome_fanta, cnpj, insc_estad, "
        u"end_tipo, end_lograd, end_numero, end_comple, end_bairro, id_cidade, "
        u"ddd_comer, fone_comer, ddd_celul, fone_celul, email_cont, logo, simples) "
        u"values (1, 'Mercado Bom Preço Ltda', 'Bom Preço', '12.345.678/0001-90', "
        u":ie, :tipo, 'Paulista', '1000', 'sala 1', 'Bela Vista', 1, '11', "
        u"'33334444', null, null, 'contato@bompreco.com.br', :logo, 'N')"_s,
        {{u"ie"_s, inscricao}, {u"tipo"_s, tipo}, {u"logo"_s, QByteArray("\x89PNG\0\1", 6)}});
}

class EmitenteTest : public ErpTest {};

TEST_F(EmitenteTest, RegistroComInscricaoEstadualERodape) {
    inserirEmitente(banco(), u"123.456.789.110"_s, u"Av."_s);
    BancoDados::executar(banco(),
                         u"insert into tb_parametro (id_parametro, informacao, conteudo) values "
                         u"(90, 'Norvask_MSG_RODAPE_PED', 'Obrigado pela preferência!')"_s);
    const Emitente e = Emitente::ler(banco());
    ASSERT_TRUE(e.aberto);
    EXPECT_EQ(e.nome, u"Bom Preço"_s);
    EXPECT_EQ(e.cgc, u"CNPJ: 12.345.678/0001-90 - Insc. Estadual:  123.456.789.110"_s);
    EXPECT_EQ(e.endereco, u"Av. Paulista - sala 1, 1000 - Bela Vista"_s);
    EXPECT_EQ(e.cidade, u"São Paulo - SP"_s);
    EXPECT_EQ(e.comercial, u"(11)33334444"_s);
    EXPECT_EQ(e.celular, QString());
    EXPECT_EQ(e.email, u"contato@bompreco.com.br"_s);
    EXPECT_EQ(e.uf, u"SP"_s);
    EXPECT_EQ(e.cnpj, u"12.345.678/0001-90"_s);
    EXPECT_EQ(e.simples, u"N"_s);
    EXPECT_EQ(e.conteudo, u"Obrigado pela preferência!"_s);
    EXPECT_EQ(e.logo, QByteArray("\x89PNG\0\1", 6));
}

TEST_F(EmitenteTest, InscricaoAusenteViraODigitoZero) {
    inserirEmitente(banco(), QVariant(), QVariant());
    const Emitente e = Emitente::ler(banco());
    EXPECT_EQ(e.cgc, u"CNPJ: 12.345.678/0001-900"_s);
    EXPECT_EQ(e.endereco, u"11 Paulista - sala 1, 1000 - Bela Vista"_s);
    EXPECT_EQ(e.conteudo, QString());
}

TEST_F(EmitenteTest, BancoSemEmitenteDaUmRegistroAbertoEVazio) {
    const Emitente e = Emitente::ler(banco());
    EXPECT_TRUE(e.aberto);
    EXPECT_TRUE(e.nome.isEmpty());
    EXPECT_TRUE(e.simples.isEmpty());
}

// Window creation on a real database: the path comes from brelta.ini, lands in quarvel.ini
// and in Label20, and the emitter record is open.
class CriacaoJanelaTest : public ErpTest {
protected:
    void escrever(const QString& nome, const QByteArray& conteudo) {
        QFile f(QDir(m_pasta.path()).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    std::unique_ptr<Tform2> criar() {
        Configuracao c;
        c.erpUsuario = ApoioTeste::BancoErp::usuario();
        c.erpSenha = ApoioTeste::BancoErp::senha();
        return std::make_unique<Tform2>(AmbienteJanela{m_pasta.path(), c, &m_mensagens, {}});
    }

    QTemporaryDir m_pasta;
    MensagensGravadas m_mensagens;
};

TEST_F(CriacaoJanelaTest, CaminhoDoBreltaEhUsadoMostradoEGuardado) {
    inserirEmitente(banco(), u"1"_s, u"R."_s);
    escrever(u"brelta.ini"_s, "[FB]\r\nDatabase=" + m_erp.caminho().toUtf8() + "\r\n");
    const auto janela = criar();
    EXPECT_TRUE(m_mensagens.m_lista.isEmpty()) << m_mensagens.m_lista.join(u'\n').toStdString();
    EXPECT_EQ(rotulo(*janela, u"Label20"_s)->text(), u"Banco.: "_s + m_erp.caminho());
    EXPECT_EQ(ArquivoIni(QDir(m_pasta.path()).filePath(u"quarvel.ini"_s))
                  .lerTexto(u"FB"_s, u"Database"_s),
              m_erp.caminho());
    EXPECT_TRUE(janela->conexaoErp().isOpen());
    EXPECT_EQ(janela->emitente().simples, u"N"_s);
    EXPECT_EQ(janela->emitente().nome, u"Bom Preço"_s);
}

TEST_F(CriacaoJanelaTest, CaminhoErradoEhMostradoEOQueFoiGravadoFica) {
    const QString errado = QDir(m_pasta.path()).filePath(u"nao-existe/erp.fdb"_s);
    escrever(u"lodrin.ini"_s, "[FB]\nDatabase=" + errado.toUtf8() + "\n[config]\nempresa=Loja\n");
    const auto janela = criar();
    ASSERT_EQ(m_mensagens.m_lista.size(), 1);
    EXPECT_TRUE(m_mensagens.m_lista[0].startsWith(u"erro||"_s));
    EXPECT_TRUE(rotulo(*janela, u"Label20"_s)->text().isEmpty());
    EXPECT_FALSE(janela->emitente().aberto);
    const ArquivoIni ini(QDir(m_pasta.path()).filePath(u"quarvel.ini"_s));
    EXPECT_EQ(ini.lerTexto(u"FB"_s, u"Database"_s), errado);
    EXPECT_EQ(ini.lerTexto(u"config"_s, u"empresa"_s), u"Loja"_s);
}

// Failure rows of window creation: each error is shown once, the window still opens, and the
// connection and Label20 stay as the failing step left them.
TEST_F(CriacaoJanelaTest, CadaFalhaEhMostradaEAJanelaAbre) {
    struct Caso {
        const char* nome;
        QByteArray brelta;
        bool iniEhPasta;
        const char16_t* trecho; // part of the message shown
    } casos[] = {
        {"settings file cannot be written", "[FB]\nDatabase=" + m_erp.caminho().toUtf8() + "\n",
         true, u"Não foi possível gravar o arquivo de configurações"},
        {"server cannot be reached", "[FB]\nDatabase=127.0.0.1/1:/dados/%1erp.fdb\n", false,
         u"\"127.0.0.1/1:/dados/%1erp.fdb\": Unable to complete network request"},
        {"no path anywhere", "", false, u"O caminho do banco de dados do ERP"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir pasta;
        m_pasta.swap(pasta);
        m_mensagens.m_lista.clear();
        escrever(u"brelta.ini"_s, c.brelta);
        if (c.iniEhPasta) QDir(m_pasta.path()).mkdir(u"quarvel.ini"_s);
        const auto janela = criar();
        ASSERT_EQ(m_mensagens.m_lista.size(), 1);
        EXPECT_TRUE(m_mensagens.m_lista[0].contains(QString::fromUtf16(c.trecho)))
            << m_mensagens.m_lista[0].toStdString();
        EXPECT_FALSE(janela->conexaoErp().isOpen());
        EXPECT_TRUE(rotulo(*janela, u"Label20"_s)->text().isEmpty());
        EXPECT_FALSE(janela->emitente().aberto);
        EXPECT_EQ(janela->size(), QSize(700, 700));
    }
}

} // namespace
