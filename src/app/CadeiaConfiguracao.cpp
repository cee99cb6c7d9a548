#include "CadeiaConfiguracao.h"

#include "ArquivoIni.h"
#include "ChavesIni.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString caminhoLodrin(const QString& pastaPrograma) {
    return QDir(pastaPrograma).filePath(u"lodrin.ini"_s);
}

} // namespace

QString LocalizarBancoErp(ArquivoIni& ini, const ArquivoIni& iniBrelta,
                          const QString& pastaPrograma) {
    QString caminho = ini.lerTexto(kSecaoFB, kChaveBancoErp);
    if (caminho.isEmpty()) caminho = iniBrelta.lerTexto(kSecaoFB, kChaveBancoErp);
    if (caminho.isEmpty())
        caminho = ArquivoIni(caminhoLodrin(pastaPrograma)).lerTexto(kSecaoFB, kChaveBancoErp);
    if (!caminho.isEmpty()) ini.gravarTexto(kSecaoFB, kChaveBancoErp, caminho);
    return caminho;
}

void MigrarConfiguracaoAntiga(ArquivoIni& ini, const QString& pastaPrograma) {
    const QString& secao = kSecaoConfig;
    if (!ini.lerTexto(secao, u"cnpj"_s).isEmpty()) return;
    if (!QFileInfo::exists(caminhoLodrin(pastaPrograma))) return;
    const ArquivoIni lodrin(caminhoLodrin(pastaPrograma));
    for (const QString& chave : {u"cnpj"_s, u"empresa"_s, u"remetente"_s})
        if (ini.lerTexto(secao, chave).isEmpty())
            ini.gravarTexto(secao, chave, lodrin.lerTexto(secao, chave));
}
