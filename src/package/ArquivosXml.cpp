#include "ArquivosXml.h"

#include "BancoDados.h"
#include "CopiaArquivo.h"
#include "ErroAplicacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

enum class Origem { Autorizado, Cancelamento, Inutilizacao };

struct RegraCopia {
    bool nfe; // the folder setting: xmlnfe, else xmlnfce
    Origem origem;
    const char16_t* subpasta;
    const char16_t* final;
};

RegraCopia regra(CopiaXml tipo) {
    switch (tipo) {
    case CopiaXml::NFe:
        return {true, Origem::Autorizado, u"xmlnfe", u" arquivo(s) xml(s)."};
    case CopiaXml::NFCe:
        return {false, Origem::Autorizado, u"xmlnfce", u" arquivo(s) xml(s)"};
    case CopiaXml::NFCeCanc:
        return {false, Origem::Cancelamento, u"xmlnfce_Cancelados", u" arquivo(s) xml(s)"};
    case CopiaXml::NFeCanc:
        return {true, Origem::Cancelamento, u"xmlnfe_Cancelados", u" arquivo(s) xml(s)"};
    case CopiaXml::NFCeInut:
        return {false, Origem::Inutilizacao, u"xmlnfce_Inutilizados", u" arquivo(s) xml(s)"};
    case CopiaXml::NFeInut:
        return {true, Origem::Inutilizacao, u"xmlnfe_Inutilizados", u" arquivo(s) xml(s)"};
    }
    return {};
}

void criarPasta(const QString& caminho) {
    if (!QDir().mkpath(caminho))
        throw ErroAplicacao(u"Não foi possível criar a pasta \"%1\"."_s.arg(caminho));
}

// The document date of the cancelled and voided lists: the day/month/year text `data_hora`.
const QString kDataDocumento =
    u"cast(substring(data_hora from 7 for 4) || '-' || substring(data_hora from 4 for 2) || "
    u"'-' || substring(data_hora from 1 for 2) as date)"_s;

QString sqlAutorizadas(const QString& visao) {
    return u"select id_nfvenda, nf_numero, id_nfe, dt_emissao as DataHora from %1\n"
           u"where dt_emissao between :dtin and :dtfin\nand status = 100\n"
           u"order by dt_emissao, nf_numero"_s.arg(visao);
}

QString sqlNfceEventos(const QString& condicao) {
    return u"select %1 as data, nf_numero as Documento, id_nfe as Chave from v_nfce\n"
           u"where %1 between :dtin and :dtfin\nand %2\norder by 1, 2"_s.arg(kDataDocumento,
                                                                             condicao);
}

// One row per NF-e document of model 55, as the report of cancelled and voided NF-e lists.
QString sqlNfeEventos(const QString& condicao) {
    return u"select %1 as dt_emissao, v_nfe.nf_numero, id_nfe as chave from v_nfe\n"
           u"where %2\nand v_nfe.nf_modelo = 55\nand %1 between :dtin and :dtfin\n"
           u"group by 1, 2, 3\norder by 1, 2"_s.arg(kDataDocumento, condicao);
}

QStringList chaves(const QSqlDatabase& conexao, const QString& sql, const QString& coluna,
                   const QDate& inicio, const QDate& fim) {
    QSqlQuery q = BancoDados::executar(conexao, sql, {{u"dtin"_s, inicio}, {u"dtfin"_s, fim}});
    QStringList resultado;
    while (q.next())
        resultado << BancoDados::texto(q, coluna);
    return resultado;
}

// Reopens a query and copies its files when it found any.
void copiarSeHouver(const QSqlDatabase& conexao, const QString& sql, const QString& coluna,
                    const QDate& inicio, const QDate& fim, CopiaXml tipo,
                    const QString& linhaSalvando, const OpcoesXml& opcoes, const QString& pasta,
                    const StatusPacote& status) {
    const QStringList lista = chaves(conexao, sql, coluna, inicio, fim);
    if (lista.isEmpty()) return;
    status(linhaSalvando);
    CopiarXmls(tipo, opcoes, lista, pasta, status);
}

void gravarArquivo(const QString& caminho, const QByteArray& conteudo) {
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) != conteudo.size() ||
        !arquivo.commit())
        throw ErroAplicacao(
            u"Não foi possível gravar \"%1\": %2"_s.arg(caminho, arquivo.errorString()));
}

// The real path of `caminho` when it is a regular file that lies inside `pastaReal` (a folder's
// canonical path): a symbolic link counts only while its target stays inside that folder, so
// no link in the ERP's folders can bring another file of the machine into the package that is
// mailed out. Empty otherwise.
QString arquivoDentroDaPasta(const QString& pastaReal, const QString& caminho) {
    if (pastaReal.isEmpty()) return {};
    const QString real = QFileInfo(caminho).canonicalFilePath();
    const QString prefixo = pastaReal.endsWith(u'/') ? pastaReal : pastaReal + u'/';
    if (!real.startsWith(prefixo) || !QFileInfo(real).isFile()) return {};
    return real;
}

} // namespace

QString ParteDiretorio(const QString& caminho) {
    return caminho.left(caminho.lastIndexOf(u'/') + 1);
}

void CopiarXmls(CopiaXml tipo, const OpcoesXml& opcoes, const QStringList& chaves,
                const QString& pasta, const StatusPacote& status) {
    const RegraCopia r = regra(tipo);
    const QString configurada = r.nfe ? opcoes.xmlnfe : opcoes.xmlnfce;
    QString origem;
    switch (r.origem) {
    case Origem::Autorizado:
        origem = configurada + u'/';
        break;
    case Origem::Cancelamento:
        origem = ParteDiretorio(configurada) + u"Evento/Cancelamento/"_s;
        break;
    case Origem::Inutilizacao:
        origem = ParteDiretorio(configurada) + u"Inu/"_s;
        break;
    }
    const QString destino = pasta + u'/' + QString::fromUtf16(r.subpasta) + u'/';
    criarPasta(destino);
    const QString origemReal = QDir(origem).canonicalPath();

    const QString total = QString::number(chaves.size());
    int i = 0;
    for (const QString& bruta : chaves) {
        ++i;
        const QString chave = bruta.trimmed();
        if (nomeDeArquivoSeguro(chave)) {
            QString nomeOrigem, nomeDestino;
            switch (r.origem) {
            case Origem::Autorizado:
                nomeOrigem = nomeDestino = chave + u"-nfe.xml"_s;
                break;
            case Origem::Cancelamento:
                nomeOrigem = u"110111"_s + chave + u"01-procEventoNFe.xml"_s;
                nomeDestino = chave + u"-procEventoNFe.xml"_s;
                break;
            case Origem::Inutilizacao:
                nomeOrigem = nomeDestino = chave + u"-procInutNFe.xml"_s;
                break;
            }
            const QString fonte = arquivoDentroDaPasta(origemReal, origem + nomeOrigem);
            if (!fonte.isEmpty()) copiarSubstituindo(fonte, destino + nomeDestino);
        }
        status(u"Copiando "_s + QString::number(i) + u" de "_s + total +
               QString::fromUtf16(r.final));
    }
}

void gerarXML(const QSqlDatabase& conexao, const QDate& inicio, const QDate& fim,
              const OpcoesXml& opcoes, const QString& pasta, const StatusPacote& status) {
    auto copiar = [&](const QString& sql, const QString& coluna, CopiaXml tipo,
                      const QString& linha) {
        copiarSeHouver(conexao, sql, coluna, inicio, fim, tipo, linha, opcoes, pasta, status);
    };
    if (opcoes.chxmlnfe) {
        status(u"Filtrando vendas NF-e, aguarde..."_s);
        copiar(sqlAutorizadas(u"v_nfe"_s), u"id_nfe"_s, CopiaXml::NFe,
               u"Salvando arquivos XML de NF-e. Aguarde..."_s);
    }
    if (opcoes.chxmlnfce) {
        status(u"Filtrando vendas NFC-e, aguarde..."_s);
        copiar(sqlAutorizadas(u"v_nfce"_s), u"id_nfe"_s, CopiaXml::NFCe,
               u"Salvando arquivos XML de NFC-e. Aguarde..."_s);
    }
    if (opcoes.chxmldoccanc) {
        copiar(sqlNfceEventos(u"status in (101,135)"_s), u"Chave"_s, CopiaXml::NFCeCanc,
               u"Salvando arquivos XML de NFC-e Cancelados. Aguarde..."_s);
        copiar(sqlNfeEventos(u"v_nfe.status in (101,135)"_s), u"chave"_s, CopiaXml::NFeCanc,
               u"Salvando arquivos XML de NF-e Cancelados. Aguarde..."_s);
    }
    if (opcoes.chxmldocinut) {
        copiar(sqlNfceEventos(u"status in (102)"_s), u"Chave"_s, CopiaXml::NFCeInut,
               u"Salvando arquivos XML de NFC-e Inutilizados. Aguarde..."_s);
        copiar(sqlNfeEventos(u"v_nfe.status = 102"_s), u"chave"_s, CopiaXml::NFeInut,
               u"Salvando arquivos XML de NF-e Inutilizados. Aguarde..."_s);
    }
}

QByteArray TextoXmlCompra(const QByteArray& armazenado) {
    QString texto = QString::fromUtf8(armazenado);
    // A signature kept in the stored bytes would otherwise stand twice at the file's start and
    // put a stray character before the XML declaration.
    if (texto.startsWith(QChar(0xFEFF))) texto.remove(0, 1);
    static const QRegularExpression quebra(u"\r\n|\r|\n"_s);
    QStringList linhas = texto.split(quebra);
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    QString saida;
    for (const QString& linha : linhas)
        saida += linha + u"\r\n"_s;
    return QByteArray("\xEF\xBB\xBF") + saida.toUtf8();
}

void BaixarXMLPorChave(const QSqlDatabase& conexao, const QDate& inicio, const QDate& fim,
                       bool chxmlcompras, const QString& pasta, const StatusPacote& status) {
    if (!chxmlcompras) return;
    status(u"Localizando xml(s) de compra, Aguarde..."_s);
    const QStringList compras = chaves(conexao,
                                       u"select nfe_origem from tb_nfcompra where dt_entrada "
                                       u"between :dtin and :dtfin\nand status <> 'C'"_s,
                                       u"nfe_origem"_s, inicio, fim);
    status(u"Salvando xml(s) de compra, Aguarde..."_s);
    const QString destino = pasta + u"/xmlcompra/"_s;
    criarPasta(destino);
    for (const QString& chave : compras) {
        if (chave.trimmed().isEmpty()) continue;
        QSqlQuery q = BancoDados::executar(
            conexao, u"select * from tb_arquivos where descricao = :arq"_s, {{u"arq"_s, chave}});
        if (!q.next()) continue;
        const QString descricao = BancoDados::texto(q, u"descricao"_s);
        if (!nomeDeArquivoSeguro(descricao)) continue;
        gravarArquivo(destino + descricao + u".xml"_s,
                      TextoXmlCompra(q.value(u"arquivo"_s).toByteArray()));
    }
}
