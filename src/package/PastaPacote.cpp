#include "PastaPacote.h"

#include "CnpjRevenda.h"
#include "LocaleBrasil.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

bool invalidoEmNomeDeArquivo(QChar c) {
    return c.unicode() < 0x20 || c == u'/' || c == u'\\' || c == u'<' || c == u'>' || c == u':' ||
           c == u'"' || c == u'|' || c == u'?' || c == u'*';
}

} // namespace

QString NomePasta(const QDate& datain) {
    const QLocale& locale = localeBrasil();
    QString nome = locale.monthName(datain.month(), QLocale::LongFormat) +
                   QString::number(datain.year()).rightJustified(4, u'0');
    return locale.toUpper(nome.left(1)) + nome.mid(1);
}

QString NomeEmpresa(const QString& nome) {
    QString limpo = nome;
    for (QChar& c : limpo)
        if (invalidoEmNomeDeArquivo(c)) c = u'_';
    return limpo;
}

QString PastaArquivosContab(const QString& pastaPrograma) {
    return QDir(pastaPrograma).filePath(u"arquivosContab"_s);
}

QString CaminhoPasta(const QString& pastaPrograma, const QDate& datain, const QString& nome) {
    return PastaArquivosContab(pastaPrograma) + u'/' + NomePasta(datain) + u'_' + NomeEmpresa(nome);
}

QString CaminhoArquivoPacote(const QString& pasta) {
    return pasta + u".zip"_s;
}

std::pair<QDate, QDate> PeriodoPadrao(const QDate& hoje) {
    const QDate mes = hoje.addMonths(-1);
    return {QDate(mes.year(), mes.month(), 1), QDate(mes.year(), mes.month(), mes.daysInMonth())};
}

QString TextoTempo(qint64 milissegundos) {
    const qint64 segundos = milissegundos / 1000;
    auto doisDigitos = [](qint64 n) { return QString::number(n).rightJustified(2, u'0'); };
    return u"Tempo: "_s + doisDigitos(segundos / 3600 % 24) + u':' +
           doisDigitos(segundos / 60 % 60) + u':' + doisDigitos(segundos % 60);
}

QString LegendaBotaoGerar(bool enviarEmail) {
    return enviarEmail ? u"Gerar -> Enviar        "_s : u"Gerar"_s;
}

std::optional<AvisoEntrada> VerificarEntrada(const PacoteEntrada& entrada) {
    if (removechr2(entrada.edtCnpj).isEmpty())
        return AvisoEntrada{{}, u"Informe o CNPJ do Remetente."_s, {}};

    // A reversed period would select nothing and still mail an almost empty package.
    if (entrada.datain > entrada.datafin) {
        const QString formato = u"dd/MM/yyyy"_s;
        return AvisoEntrada{
            u"Período inválido"_s,
            u"A data inicial (%1) é posterior à data final (%2).\r\n\r\nCorrija o período "
            u"antes de gerar."_s.arg(entrada.datain.toString(formato),
                                     entrada.datafin.toString(formato)),
            u"Processo interrompido: a data inicial é posterior à data final."_s};
    }

    struct Checagem {
        QString caminho;
        bool pasta;
        const char16_t* rotulo;
    };
    const Checagem checagens[] = {
        {entrada.xml.xmlnfce, true, u"Pasta dos arquivos XML NFC-e"},
        {entrada.xml.xmlnfe, true, u"Pasta dos arquivos XML NF-e"},
        {entrada.arquivos.arqsintegra, false, u"Arquivo Sintegra"},
        {entrada.arquivos.edtsped, false, u"Arquivo Sped"},
        {entrada.arquivos.edtefd, false, u"Arquivo EFD PIS/COFINS"},
    };
    QStringList problemas;
    for (const Checagem& c : checagens) {
        const QString caminho = c.caminho.trimmed();
        if (caminho.isEmpty()) continue;
        const QFileInfo info(caminho);
        if (c.pasta ? info.isDir() : info.isFile()) continue;
        problemas << u"- "_s + QString::fromUtf16(c.rotulo) + u": "_s + caminho;
    }
    if (problemas.isEmpty()) return std::nullopt;

    QString texto = u"Os caminhos abaixo estão preenchidos, mas não foram encontrados:\r\n\r\n"_s;
    for (const QString& linha : problemas)
        texto += linha + u"\r\n"_s;
    texto += u"\r\nCorrija na aba Arquivos antes de gerar."_s;
    return AvisoEntrada{u"Caminhos inválidos"_s, texto,
                        u"Processo interrompido: caminho(s) inválido(s) na aba Arquivos."_s};
}
