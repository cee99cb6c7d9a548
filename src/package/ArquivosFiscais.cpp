#include "ArquivosFiscais.h"

#include "CopiaArquivo.h"
#include "PastaPacote.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

struct Captura {
    const char16_t* status;
    const char16_t* faltando;
    const char16_t* nomeNoPacote;
};

QString capturar(const Captura& captura, const QString& origem, const QString& pasta,
                 SaidaPacote& saida) {
    if (origem.isEmpty()) return {};
    saida.status(QString::fromUtf16(captura.status));
    if (!QFileInfo(origem).isFile()) {
        const QString texto = QString::fromUtf16(captura.faltando);
        saida.mensagemErro({}, texto);
        saida.status(texto);
        throw InterrupcaoSilenciosa();
    }
    copiarSubstituindo(origem, pasta + u'/' + QString::fromUtf16(captura.nomeNoPacote));
    return origem;
}

void iniciarPrograma(const QString& pastaPrograma, const QString& nome) {
    QProcess::startDetached(QDir(pastaPrograma).filePath(nome), {});
}

} // namespace

QString CapturarSintegra(const QString& arqsintegra, const QString& pasta, SaidaPacote& saida) {
    return capturar({u"Salvando arquivo Sintegra. Aguarde...", u"Arquivo Sintegra não existe!",
                     u"sintegra.txt"},
                    arqsintegra, pasta, saida);
}

QString CapturarSped(const QString& edtsped, const QString& pasta, SaidaPacote& saida) {
    return capturar({u"Salvando arquivo Sped. Aguarde...", u"Arquivo Sped não existe!",
                     u"EscrituraçãoFiscal.txt"},
                    edtsped, pasta, saida);
}

QString CapturarSpedefd(const QString& edtefd, const QString& pasta, SaidaPacote& saida) {
    return capturar({u"Salvando arquivo Sped EFD. Aguarde...", u"Arquivo Sped EFD não existe!",
                     u"EFD PIS_COFINS.txt"},
                    edtefd, pasta, saida);
}

void apagaarquivos(bool chdelarq, const ArquivosCapturados& capturados) {
    if (!chdelarq) return;
    for (const QString& origem : {capturados.sintegra, capturados.sped1, capturados.sped2})
        if (!origem.isEmpty()) QFile::remove(origem);
}

void SpeedButton2Click(const QString& pastaPrograma) {
    iniciarPrograma(pastaPrograma, u"sintegra.exe"_s);
}

void SpeedButton6Click(const QString& pastaPrograma) {
    iniciarPrograma(pastaPrograma, u"Gera_EFD.exe"_s);
}

void AbrirPastaData(const QString& pastaPrograma) {
    const QString pasta = PastaArquivosContab(pastaPrograma);
    if (QFileInfo(pasta).isDir()) QDesktopServices::openUrl(QUrl::fromLocalFile(pasta));
}
