#include "ArquivosXml.h"

#include "ArquivosTeste.h"
#include "BancoDados.h"
#include "BancosTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Files of a folder and its subfolders, relative, sorted.
QStringList arquivos(const QString& pasta) {
    QStringList lista;
    const QDir base(pasta);
    std::function<void(const QString&)> andar = [&](const QString& p) {
        for (const QFileInfo& i : QDir(p).entryInfoList(
                 QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
            i.isDir() ? andar(i.filePath()) : void(lista << base.relativeFilePath(i.filePath()));
    };
    andar(pasta);
    return lista;
}

TEST(ArquivosXml, ParteDoDiretorioTerminaNoUltimoSeparador) {
    EXPECT_EQ(ParteDiretorio(u"/srv/erp/XML/NFCe"_s), u"/srv/erp/XML/"_s);
    EXPECT_EQ(ParteDiretorio(u"/srv/erp/XML/NFCe/"_s), u"/srv/erp/XML/NFCe/"_s);
    EXPECT_EQ(ParteDiretorio(u"NFCe"_s), QString());
}

// The ERP's XML tree: authorised files in the NF-e and NFC-e folders, event and voiding files
// in "Evento/Cancelamento" and "Inu" beside them.
class CopiaXmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_raiz.isValid());
        const QString xml = m_raiz.filePath(u"erp/XML/"_s);
        m_opcoes.xmlnfe = xml + u"NFe"_s;
        m_opcoes.xmlnfce = xml + u"NFCe"_s;
        for (const char* chave : {"A", "C"}) {
            const QString k = QString::fromLatin1(chave);
            escreverArquivo(xml + u"NFe/"_s + k + u"-nfe.xml"_s, "nfe " + k.toLatin1());
            escreverArquivo(xml + u"NFCe/"_s + k + u"-nfe.xml"_s, "nfce " + k.toLatin1());
            escreverArquivo(xml + u"Evento/Cancelamento/110111"_s + k + u"01-procEventoNFe.xml"_s,
                            "evento " + k.toLatin1());
            escreverArquivo(xml + u"Inu/"_s + k + u"-procInutNFe.xml"_s, "inut " + k.toLatin1());
        }
        escreverArquivo(m_raiz.filePath(u"erp/fora-nfe.xml"_s), "fora");
        pasta = m_raiz.filePath(u"pacote"_s);
    }
    QTemporaryDir m_raiz;
    OpcoesXml m_opcoes;
    QString pasta;
};

TEST_F(CopiaXmlTest, CadaTipoCopiaDaSuaPastaComSeuNomeContandoCadaLinha) {
    struct Caso {
        CopiaXml tipo;
        QStringList chaves;
        QStringList esperados; // relative to the package folder
        QByteArray conteudoPrimeiro;
        QString ultimaLinha;
    };
    const Caso casos[] = {
        {CopiaXml::NFe,
         {u"A"_s, u"B"_s, u"C"_s},
         {u"xmlnfe/A-nfe.xml"_s, u"xmlnfe/C-nfe.xml"_s},
         "nfe A",
         u"Copiando 3 de 3 arquivo(s) xml(s)."_s},
        {CopiaXml::NFCe,
         {u" A  "_s, u"   "_s},
         {u"xmlnfce/A-nfe.xml"_s},
         "nfce A",
         u"Copiando 2 de 2 arquivo(s) xml(s)"_s},
        {CopiaXml::NFCeCanc,
         {u"A"_s},
         {u"xmlnfce_Cancelados/A-procEventoNFe.xml"_s},
         "evento A",
         u"Copiando 1 de 1 arquivo(s) xml(s)"_s},
        // NF-e and NFC-e folders share their directory part: the same event folder.
        {CopiaXml::NFeCanc,
         {u"C"_s},
         {u"xmlnfe_Cancelados/C-procEventoNFe.xml"_s},
         "evento C",
         u"Copiando 1 de 1 arquivo(s) xml(s)"_s},
        {CopiaXml::NFCeInut,
         {u"A"_s, u"C"_s},
         {u"xmlnfce_Inutilizados/A-procInutNFe.xml"_s, u"xmlnfce_Inutilizados/C-procInutNFe.xml"_s},
         "inut A",
         u"Copiando 2 de 2 arquivo(s) xml(s)"_s},
        {CopiaXml::NFeInut, {u"Z"_s}, {}, {}, u"Copiando 1 de 1 arquivo(s) xml(s)"_s},
        // A key from the database that is no plain file name reads and writes nothing.
        {CopiaXml::NFe,
         {u"../../fora"_s, u"A/../A"_s},
         {},
         {},
         u"Copiando 2 de 2 arquivo(s) xml(s)."_s},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ultimaLinha.toStdString() + " " + c.chaves.join(u',').toStdString());
        QDir(pasta).removeRecursively();
        QStringList linhas;
        CopiarXmls(c.tipo, m_opcoes, c.chaves, pasta, [&linhas](const QString& l) { linhas << l; });
        EXPECT_EQ(arquivos(pasta), c.esperados);
        EXPECT_EQ(linhas.size(), c.chaves.size());
        EXPECT_EQ(linhas.last(), c.ultimaLinha);
        if (!c.esperados.isEmpty()) {
            EXPECT_EQ(lerArquivo(pasta + u'/' + c.esperados[0]), c.conteudoPrimeiro);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(m_raiz.filePath(u"fora-nfe.xml"_s)));
}

// Only regular files that really lie in the ERP folder go into the package: a key-named link to
// a file elsewhere on the machine is passed over, a link that stays inside the folder is
// followed, and neither a folder, a pipe nor a dangling link is read.
TEST_F(CopiaXmlTest, SoArquivosComunsDentroDaPastaSaoCopiados) {
    const QString nfe = m_opcoes.xmlnfe + u'/';
    const QString segredo = escreverArquivo(m_raiz.filePath(u"segredo.txt"_s), "senha do banco");
    ASSERT_TRUE(QFile::link(segredo, nfe + u"FORA-nfe.xml"_s));
    ASSERT_TRUE(QFile::link(u"../NFCe/A-nfe.xml"_s, nfe + u"VIZINHA-nfe.xml"_s));
    ASSERT_TRUE(QFile::link(u"A-nfe.xml"_s, nfe + u"DENTRO-nfe.xml"_s));
    ASSERT_TRUE(QFile::link(nfe + u"naoha.xml"_s, nfe + u"QUEBRADA-nfe.xml"_s));
    ASSERT_TRUE(QDir().mkpath(nfe + u"PASTA-nfe.xml"_s));
    ASSERT_EQ(mkfifo(QFile::encodeName(nfe + u"FIFO-nfe.xml"_s).constData(), 0600), 0);

    QStringList linhas;
    CopiarXmls(CopiaXml::NFe, m_opcoes,
               {u"FORA"_s, u"VIZINHA"_s, u"DENTRO"_s, u"QUEBRADA"_s, u"PASTA"_s, u"FIFO"_s, u"C"_s},
               pasta, [&linhas](const QString& l) { linhas << l; });

    EXPECT_EQ(arquivos(pasta), (QStringList{u"xmlnfe/C-nfe.xml"_s, u"xmlnfe/DENTRO-nfe.xml"_s}));
    EXPECT_EQ(lerArquivo(pasta + u"/xmlnfe/DENTRO-nfe.xml"_s), "nfe A");
    EXPECT_EQ(linhas.last(), u"Copiando 7 de 7 arquivo(s) xml(s)."_s);

    // The folder setting itself may be reached through a link.
    const QString atalho = m_raiz.filePath(u"atalho-NFe"_s);
    ASSERT_TRUE(QFile::link(m_opcoes.xmlnfe, atalho));
    OpcoesXml porAtalho = m_opcoes;
    porAtalho.xmlnfe = atalho;
    QDir(pasta).removeRecursively();
    CopiarXmls(CopiaXml::NFe, porAtalho, {u"A"_s, u"FORA"_s}, pasta, [](const QString&) {});
    EXPECT_EQ(arquivos(pasta), QStringList{u"xmlnfe/A-nfe.xml"_s});
}

TEST_F(CopiaXmlTest, PastaAusenteNaoCopiaNadaESegundaCopiaSubstitui) {
    OpcoesXml semPasta = m_opcoes;
    semPasta.xmlnfce = m_raiz.filePath(u"naoha"_s);
    CopiarXmls(CopiaXml::NFCe, semPasta, {u"A"_s}, pasta, [](const QString&) {});
    EXPECT_TRUE(arquivos(pasta).isEmpty());

    CopiarXmls(CopiaXml::NFe, m_opcoes, {u"A"_s}, pasta, [](const QString&) {});
    escreverArquivo(m_opcoes.xmlnfe + u"/A-nfe.xml"_s, "nfe A autorizada de novo");
    CopiarXmls(CopiaXml::NFe, m_opcoes, {u"A"_s}, pasta, [](const QString&) {});
    EXPECT_EQ(lerArquivo(pasta + u"/xmlnfe/A-nfe.xml"_s), "nfe A autorizada de novo");
}

TEST(ArquivosXml, TextoDaCompraGanhaAssinaturaELinhasCrLf) {
    const QByteArray bom("\xEF\xBB\xBF");
    EXPECT_EQ(TextoXmlCompra("a\nb\r\nc\rd"), bom + "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(TextoXmlCompra("<nfe/>\r\n"), bom + "<nfe/>\r\n");
    EXPECT_EQ(TextoXmlCompra(bom + "<nfe>ç</nfe>"), bom + "<nfe>ç</nfe>\r\n");
    EXPECT_EQ(TextoXmlCompra({}), bom);
}

// The purchase XML files from tb_arquivos on a real ERP database.
class XmlCompraTest : public ApoioTeste::ErpTest {
protected:
    void SetUp() override { ASSERT_TRUE(m_raiz.isValid()); }
    void compra(const QString& chave, const QDate& entrada, const QString& status) {
        BancoDados::executar(banco(),
                             u"insert into tb_nfcompra (nf_numero, dt_entrada, nfe_origem, status) "
                             u"values (1, :entrada, :chave, :status)"_s,
                             {{u"entrada"_s, entrada}, {u"chave"_s, chave}, {u"status"_s, status}});
    }
    void arquivo(const QString& descricao, const QByteArray& bytes) {
        BancoDados::executar(banco(),
                             u"insert into tb_arquivos (descricao, arquivo) values (:d, :a)"_s,
                             {{u"d"_s, descricao}, {u"a"_s, bytes}});
    }
    QStringList baixar(bool marcado) {
        QStringList linhas;
        BaixarXMLPorChave(banco(), m_inicio, m_fim, marcado, m_raiz.path(),
                          [&linhas](const QString& l) { linhas << l; });
        return linhas;
    }
    QTemporaryDir m_raiz;
    const QDate m_inicio{2026, 3, 1};
    const QDate m_fim{2026, 3, 31};
};

TEST_F(XmlCompraTest, NotasDoPeriodoComArquivoGuardadoSaoGravadas) {
    const QString k1 = u"35260300111222000133550010000000011000000011"_s;
    const QString k2 = u"35260300111222000133550010000000021000000022"_s;
    compra(k1, m_inicio, u"F"_s);
    compra(k2, m_fim, u"A"_s);
    compra(u"CANCELADA"_s, m_inicio, u"C"_s);
    compra(u"ANTES"_s, m_inicio.addDays(-1), u"F"_s);
    compra(u"DEPOIS"_s, m_fim.addDays(1), u"F"_s);
    compra(u"SEMARQUIVO"_s, m_inicio, u"F"_s);
    compra(u"../../fora"_s, m_inicio, u"F"_s);
    arquivo(k1, "<nfeProc>\n<NFe>açúcar</NFe>\n</nfeProc>");
    arquivo(k2, "<nfeProc/>");
    for (const QString& outro : {u"CANCELADA"_s, u"ANTES"_s, u"DEPOIS"_s, u"../../fora"_s})
        arquivo(outro, "x");

    EXPECT_EQ(baixar(true), (QStringList{u"Localizando xml(s) de compra, Aguarde..."_s,
                                         u"Salvando xml(s) de compra, Aguarde..."_s}));
    EXPECT_EQ(arquivos(m_raiz.path()),
              (QStringList{u"xmlcompra/"_s + k1 + u".xml"_s, u"xmlcompra/"_s + k2 + u".xml"_s}));
    EXPECT_EQ(lerArquivo(m_raiz.filePath(u"xmlcompra/"_s + k1 + u".xml"_s)),
              QByteArray("\xEF\xBB\xBF<nfeProc>\r\n<NFe>açúcar</NFe>\r\n</nfeProc>\r\n"));
}

TEST_F(XmlCompraTest, DesmarcadoNaoGravaNadaESemCompraFicaPastaVazia) {
    EXPECT_TRUE(baixar(false).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_raiz.filePath(u"xmlcompra"_s)));
    EXPECT_EQ(baixar(true).size(), 2);
    EXPECT_TRUE(QFileInfo(m_raiz.filePath(u"xmlcompra"_s)).isDir());
    EXPECT_TRUE(arquivos(m_raiz.path()).isEmpty());
}

// The sale documents of the ERP as the report views show them.
class XmlVendasTest : public XmlCompraTest {
protected:
    void SetUp() override {
        XmlCompraTest::SetUp();
        const QString xml = m_raiz.filePath(u"erp/"_s);
        m_opcoes.xmlnfe = xml + u"NFe"_s;
        m_opcoes.xmlnfce = xml + u"NFCe"_s;
        m_opcoes.chxmlnfe = m_opcoes.chxmlnfce = m_opcoes.chxmldoccanc = m_opcoes.chxmldocinut =
            true;
    }
    // A document and its file in the ERP folder where the ERP would keep it.
    void venda(const QString& modelo, const QString& chave, const QDate& emissao, int status,
               const QString& evento = {}) {
        BancoDados::executar(
            banco(),
            u"insert into tb_nfvenda (nf_numero, nf_serie, nf_modelo, dt_emissao, "
            u"vlr_total, id_nfe, status, dh_evento) values (:n, '1', :m, :e, 10, :k, "
            u":s, :ev)"_s,
            {{u"n"_s, ++m_numero},
             {u"m"_s, modelo},
             {u"e"_s, emissao},
             {u"k"_s, chave},
             {u"s"_s, status},
             {u"ev"_s, evento.isEmpty() ? QVariant() : evento}});
        const QString pastaErp = m_raiz.filePath(u"erp/"_s);
        const QString tipo = modelo == u"55"_s ? u"NFe/"_s : u"NFCe/"_s;
        escreverArquivo(pastaErp + tipo + chave + u"-nfe.xml"_s, chave.toLatin1());
        escreverArquivo(pastaErp + u"Evento/Cancelamento/110111"_s + chave +
                            u"01-procEventoNFe.xml"_s,
                        chave.toLatin1());
        escreverArquivo(pastaErp + u"Inu/"_s + chave + u"-procInutNFe.xml"_s, chave.toLatin1());
    }
    OpcoesXml m_opcoes;
    int m_numero = 0;
};

TEST_F(XmlVendasTest, DocumentosDoPeriodoVaoParaSuasPastasPelaSituacao) {
    venda(u"55"_s, u"NFE-AUT-INICIO"_s, m_inicio, 100);
    venda(u"55"_s, u"NFE-AUT-ANTES"_s, m_inicio.addDays(-1), 100);
    venda(u"65"_s, u"NFCE-AUT-FIM"_s, m_fim, 100);
    venda(u"65"_s, u"NFCE-AUT-DEPOIS"_s, m_fim.addDays(1), 100);
    venda(u"65"_s, u"NFCE-PENDENTE"_s, m_inicio, 999);
    // Cancelled and voided documents count by the day of their event.
    venda(u"65"_s, u"NFCE-CANC-101"_s, m_inicio, 101, u"05/03/2026 10:00:00"_s);
    venda(u"65"_s, u"NFCE-CANC-135"_s, m_inicio, 135);
    venda(u"55"_s, u"NFE-CANC-ABRIL"_s, m_fim, 101, u"01/04/2026 08:00:00"_s);
    venda(u"55"_s, u"NFE-CANC-MARCO"_s, m_inicio.addDays(-3), 135, u"02/03/2026 08:00:00"_s);
    venda(u"65"_s, u"NFCE-INUT"_s, m_fim, 102);
    venda(u"55"_s, u"NFE-INUT"_s, m_fim, 102);

    QStringList linhas;
    gerarXML(banco(), m_inicio, m_fim, m_opcoes, m_raiz.filePath(u"pacote"_s),
             [&linhas](const QString& l) { linhas << l; });

    EXPECT_EQ(arquivos(m_raiz.filePath(u"pacote"_s)),
              (QStringList{u"xmlnfce/NFCE-AUT-FIM-nfe.xml"_s,
                           u"xmlnfce_Cancelados/NFCE-CANC-101-procEventoNFe.xml"_s,
                           u"xmlnfce_Cancelados/NFCE-CANC-135-procEventoNFe.xml"_s,
                           u"xmlnfce_Inutilizados/NFCE-INUT-procInutNFe.xml"_s,
                           u"xmlnfe/NFE-AUT-INICIO-nfe.xml"_s,
                           u"xmlnfe_Cancelados/NFE-CANC-MARCO-procEventoNFe.xml"_s,
                           u"xmlnfe_Inutilizados/NFE-INUT-procInutNFe.xml"_s}));
    EXPECT_EQ(linhas, (QStringList{
                          u"Filtrando vendas NF-e, aguarde..."_s,
                          u"Salvando arquivos XML de NF-e. Aguarde..."_s,
                          u"Copiando 1 de 1 arquivo(s) xml(s)."_s,
                          u"Filtrando vendas NFC-e, aguarde..."_s,
                          u"Salvando arquivos XML de NFC-e. Aguarde..."_s,
                          u"Copiando 1 de 1 arquivo(s) xml(s)"_s,
                          u"Salvando arquivos XML de NFC-e Cancelados. Aguarde..."_s,
                          u"Copiando 1 de 2 arquivo(s) xml(s)"_s,
                          u"Copiando 2 de 2 arquivo(s) xml(s)"_s,
                          u"Salvando arquivos XML de NF-e Cancelados. Aguarde..."_s,
                          u"Copiando 1 de 1 arquivo(s) xml(s)"_s,
                          u"Salvando arquivos XML de NFC-e Inutilizados. Aguarde..."_s,
                          u"Copiando 1 de 1 arquivo(s) xml(s)"_s,
                          u"Salvando arquivos XML de NF-e Inutilizados. Aguarde..."_s,
                          u"Copiando 1 de 1 arquivo(s) xml(s)"_s,
                      }));
}

TEST_F(XmlVendasTest, NenhumaMarcacaoOuNadaEncontradoNaoCriaPasta) {
    venda(u"55"_s, u"NFE-AUT"_s, m_inicio, 100);
    QStringList linhas;
    const auto status = [&linhas](const QString& l) { linhas << l; };
    gerarXML(banco(), m_inicio, m_fim, OpcoesXml{m_opcoes.xmlnfe, m_opcoes.xmlnfce},
             m_raiz.filePath(u"p"_s), status);
    EXPECT_TRUE(linhas.isEmpty());

    OpcoesXml soNfce{m_opcoes.xmlnfe, m_opcoes.xmlnfce};
    soNfce.chxmlnfce = true;
    gerarXML(banco(), m_inicio, m_fim, soNfce, m_raiz.filePath(u"p"_s), status);
    EXPECT_EQ(linhas, QStringList{u"Filtrando vendas NFC-e, aguarde..."_s});
    EXPECT_FALSE(QFileInfo::exists(m_raiz.filePath(u"p"_s)));
}

} // namespace
