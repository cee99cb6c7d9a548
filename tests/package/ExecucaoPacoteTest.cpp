#include "ExecucaoPacote.h"

#include "BancoDados.h"
#include "BancosTeste.h"
#include "ErroAplicacao.h"
#include "PastaPacote.h"
#include "SaidaPacoteGravada.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A whole run on its worker thread against a real ERP database, with a stand-in reports step
// that writes one file, and a recording output.
class ExecucaoPacoteTest : public ApoioTeste::ErpTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_programa.isValid());
        m_entrada.pastaPrograma = m_programa.path();
        m_entrada.erpBanco = m_erp.caminho();
        m_entrada.erpUsuario = ApoioTeste::BancoErp::usuario();
        m_entrada.erpSenha = ApoioTeste::BancoErp::senha();
        m_entrada.nomeEmpresa = u"LOJA EXEMPLO"_s;
        m_entrada.cgc = u"CNPJ: 11222333000181 - Insc. Estadual:  123"_s;
        m_entrada.datain = QDate(2026, 3, 1);
        m_entrada.datafin = QDate(2026, 3, 31);
        m_entrada.edtCnpj = u"11222333000181"_s;
        m_entrada.arquivos.arqsintegra = m_programa.filePath(u"SINTEGRA_202603.txt"_s);
        QFile sintegra(m_entrada.arquivos.arqsintegra);
        ASSERT_TRUE(sintegra.open(QIODevice::WriteOnly));
        sintegra.write("10|sintegra\r\n");
        pasta = CaminhoPasta(m_programa.path(), m_entrada.datain, m_entrada.nomeEmpresa);
    }

    // Starts the run and turns the event loop until its end handler has run.
    bool rodar(GerarRelatorios relatorios = {}) {
        m_entrada.relatorios = relatorios ? relatorios : relatoriosQueEscrevem();
        ExecucaoPacote pacote(m_saida, [this](auto&&...) {
            ++m_enviosWhatsapp;
            return u"Mensagem Enviada"_s;
        });
        if (!pacote.SpeedButton3Click(m_entrada)) return false;
        QDeadlineTimer prazo(60000);
        while (!m_saida.terminou() && !prazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_TRUE(m_saida.terminou());
        EXPECT_FALSE(pacote.executando());
        return true;
    }

    GerarRelatorios relatoriosQueEscrevem() {
        return [this](const QSqlDatabase& conexao, const QDate& inicio, const QDate& fim,
                      const QString& destino, const StatusPacote& status) {
            EXPECT_TRUE(conexao.isOpen());
            EXPECT_EQ(inicio, m_entrada.datain);
            EXPECT_EQ(fim, m_entrada.datafin);
            status(u"Gerando arquivo: relatório. Aguarde..."_s);
            QFile f(destino + u"/Resumo das Vendas.pdf"_s);
            f.open(QIODevice::WriteOnly);
            f.write("%PDF");
        };
    }

    QTemporaryDir m_programa;
    PacoteEntrada m_entrada;
    SaidaPacoteGravada m_saida;
    QString pasta;
    int m_enviosWhatsapp = 0;
};

TEST_F(ExecucaoPacoteTest, ExecucaoBemSucedidaGravaOPacoteETerminaComAMensagemDeSucesso) {
    m_entrada.arquivos.chdelarq = true;
    m_entrada.whatsapp.enviar = true;
    ASSERT_TRUE(rodar());

    EXPECT_EQ(m_saida.eventos(),
              (QStringList{u"cor:preto"_s, u"execucao:1"_s,
                           u"status:Verificando documentos pendentes, aguarde..."_s,
                           u"status:Criando pasta, aguarde..."_s,
                           u"status:Salvando arquivo Sintegra. Aguarde..."_s,
                           u"status:Gerando arquivo: relatório. Aguarde..."_s,
                           u"status:Compactando arquivos, aguarde..."_s,
                           u"status:Enviando whatsapp, aguarde..."_s, u"status:Whatsapp Enviado."_s,
                           u"execucao:0"_s, u"status:Processo concluído com Sucesso."_s,
                           u"info:Processo concluído com Sucesso!"_s, u"concluido:1"_s}))
        << m_saida.eventos().join(u'\n').toStdString();
    EXPECT_EQ(m_enviosWhatsapp, 1);
    EXPECT_TRUE(QFileInfo(pasta + u"/sintegra.txt"_s).isFile());
    EXPECT_TRUE(QFileInfo(pasta + u"/Resumo das Vendas.pdf"_s).isFile());
    EXPECT_TRUE(QFileInfo(pasta + u".zip"_s).isFile());
    EXPECT_FALSE(QFileInfo::exists(m_entrada.arquivos.arqsintegra)) << "taken in and cleaned up";
}

TEST_F(ExecucaoPacoteTest, FecharAoFinalizarEncerraOProgramaSemMensagem) {
    m_entrada.fecharAoFinalizar = true;
    ASSERT_TRUE(rodar());
    const QStringList eventos = m_saida.eventos();
    EXPECT_EQ(eventos.mid(eventos.size() - 3),
              (QStringList{u"status:Processo concluído com Sucesso."_s, u"encerrar"_s,
                           u"concluido:1"_s}));
    EXPECT_FALSE(eventos.join(u'\n').contains(u"info:"_s));
}

TEST_F(ExecucaoPacoteTest, DocumentosPendentesParamAntesDaPastaEmVermelho) {
    struct Caso {
        double valor;
        QVariant status;
        bool para;
    };
    const Caso casos[] = {
        {0.0, QVariant(), false},
        {0.01, 999, true},
        {5.0, QVariant(), true},
        {5.0, 100, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        BancoDados::executar(banco(), u"delete from tb_nfvenda"_s);
        BancoDados::executar(banco(),
                             u"insert into tb_nfvenda (nf_numero, nf_serie, nf_modelo, dt_emissao, "
                             u"vlr_total, status) values (1, '1', '65', :d, :v, :s)"_s,
                             {{u"d"_s, m_entrada.datafin}, {u"v"_s, c.valor}, {u"s"_s, c.status}});
        QDir(pasta).removeRecursively();
        m_saida.limpar();
        ASSERT_TRUE(rodar());
        const QStringList linhas = m_saida.linhas();
        EXPECT_EQ(linhas.contains(
                      u"Existe documentos pendentes de transmissão no período selecionado."_s),
                  c.para);
        EXPECT_EQ(QFileInfo::exists(pasta), !c.para);
        if (c.para) {
            const QStringList eventos = m_saida.eventos();
            EXPECT_EQ(eventos.mid(eventos.size() - 4),
                      (QStringList{u"status:Existe documentos pendentes de transmissão no "
                                   u"período selecionado."_s,
                                   u"cor:vermelho"_s, u"execucao:0"_s, u"concluido:0"_s}));
        }
    }
}

// The first step that fails ends the run: nothing after it runs, no archive, no box.
TEST_F(ExecucaoPacoteTest, EtapaQueFalhaParaOProcessoESuaMensagemFicaEmVermelho) {
    m_entrada.whatsapp.enviar = true;
    ASSERT_TRUE(
        rodar([](auto&&...) { throw ErroAplicacao(u"Modelo ilegível: relVendasNCM.fr3"_s); }));
    const QStringList eventos = m_saida.eventos();
    EXPECT_EQ(eventos.mid(eventos.size() - 5),
              (QStringList{u"status:Salvando arquivo Sintegra. Aguarde..."_s, u"execucao:0"_s,
                           u"cor:vermelho"_s,
                           u"status:Processo interrompido: Modelo ilegível: relVendasNCM.fr3"_s,
                           u"concluido:0"_s}));
    EXPECT_EQ(m_enviosWhatsapp, 0);
    EXPECT_FALSE(QFileInfo::exists(pasta + u".zip"_s));
    EXPECT_TRUE(QFileInfo::exists(m_entrada.arquivos.arqsintegra));
}

TEST_F(ExecucaoPacoteTest, ArquivoExternoAusenteMostraSuaMensagemEParaEmSilencio) {
    QFile::remove(m_entrada.arquivos.arqsintegra);
    // Missing when the run reaches it, after the entry checks passed.
    m_entrada.arquivos.arqsintegra = u" "_s;
    ASSERT_TRUE(rodar());
    const QStringList eventos = m_saida.eventos();
    EXPECT_EQ(
        eventos.mid(eventos.size() - 5),
        (QStringList{u"status:Salvando arquivo Sintegra. Aguarde..."_s,
                     u"erro:|Arquivo Sintegra não existe!"_s,
                     u"status:Arquivo Sintegra não existe!"_s, u"execucao:0"_s, u"concluido:0"_s}));
}

TEST_F(ExecucaoPacoteTest, VerificacoesDeEntradaMostramSuaMensagemENaoIniciamNada) {
    m_entrada.edtCnpj = u" . "_s;
    ExecucaoPacote pacote(m_saida);
    EXPECT_FALSE(pacote.SpeedButton3Click(m_entrada));
    EXPECT_EQ(m_saida.eventos(), QStringList{u"erro:|Informe o CNPJ do Remetente."_s});

    m_saida.limpar();
    m_entrada.edtCnpj = u"11222333000181"_s;
    m_entrada.xml.xmlnfe = m_programa.filePath(u"naoha"_s);
    EXPECT_FALSE(pacote.SpeedButton3Click(m_entrada));
    const QStringList eventos = m_saida.eventos();
    ASSERT_EQ(eventos.size(), 3);
    EXPECT_EQ(eventos[0], u"cor:vermelho"_s);
    EXPECT_EQ(eventos[1],
              u"status:Processo interrompido: caminho(s) inválido(s) na aba Arquivos."_s);
    EXPECT_TRUE(eventos[2].startsWith(u"erro:Caminhos inválidos|"_s));
    EXPECT_FALSE(pacote.executando());

    m_saida.limpar();
    m_entrada.xml.xmlnfe.clear();
    m_entrada.datain = QDate(2026, 12, 1);
    m_entrada.datafin = QDate(2026, 11, 1);
    EXPECT_FALSE(pacote.SpeedButton3Click(m_entrada));
    EXPECT_EQ(m_saida.eventos().mid(0, 2),
              (QStringList{u"cor:vermelho"_s,
                           u"status:Processo interrompido: a data inicial é posterior à data "
                           u"final."_s}));
    EXPECT_TRUE(m_saida.eventos().value(2).startsWith(u"erro:Período inválido|"_s));
    EXPECT_FALSE(pacote.executando());
    EXPECT_FALSE(QFileInfo::exists(PastaArquivosContab(m_programa.path())));
}

// Closing the window while the worker waits for a box, or is inside a step, neither hangs
// nor reaches the window afterwards.
TEST_F(ExecucaoPacoteTest, DestruirNoMeioParaOTrabalhador) {
    m_entrada.arquivos.arqsintegra = u" "_s; // the worker will wait for the missing-file box
    for (int caso = 0; caso < 2; ++caso) {
        m_saida.limpar();
        {
            m_entrada.relatorios = [](auto&&...) { QThread::msleep(300); };
            ExecucaoPacote pacote(m_saida);
            ASSERT_TRUE(pacote.SpeedButton3Click(m_entrada));
            QThread::msleep(caso == 0 ? 1500 : 0);
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(m_saida.terminou());
        EXPECT_EQ(m_saida.eventos(), (QStringList{u"cor:preto"_s, u"execucao:1"_s}));
    }
}

// The database cannot be opened: the run stops at its first step and says why.
TEST_F(ExecucaoPacoteTest, BancoInalcancavelTerminaOProcessoComSuaMensagem) {
    m_entrada.erpBanco = m_programa.filePath(u"naoha.fdb"_s);
    ASSERT_TRUE(rodar());
    const QStringList eventos = m_saida.eventos();
    EXPECT_EQ(eventos[2], u"status:Verificando documentos pendentes, aguarde..."_s)
        << eventos.join(u'\n').toStdString();
    EXPECT_TRUE(eventos[eventos.size() - 2].startsWith(u"status:Processo interrompido: "_s));
    EXPECT_EQ(eventos.last(), u"concluido:0"_s);
    EXPECT_FALSE(QFileInfo::exists(pasta));
}

} // namespace
