#include "CadeiaConfiguracao.h"

#include "ChavesIni.h"
#include "IniFile.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString caminhoLodrin(const QString& pastaPrograma) {
    return QDir(pastaPrograma).filePath(u"lodrin.ini"_s);
}

} // namespace

QString LocalizarBancoErp(IniFile& ini, const IniFile& iniBrelta, const QString& pastaPrograma) {
    QString caminho = ini.readString(kSecaoFB, kChaveBancoErp);
    if (caminho.isEmpty()) caminho = iniBrelta.readString(kSecaoFB, kChaveBancoErp);
    if (caminho.isEmpty())
        caminho = IniFile(caminhoLodrin(pastaPrograma)).readString(kSecaoFB, kChaveBancoErp);
    if (!caminho.isEmpty()) ini.writeString(kSecaoFB, kChaveBancoErp, caminho);
    return caminho;
}

void MigrarConfiguracaoAntiga(IniFile& ini, const QString& pastaPrograma) {
    const QString& secao = kSecaoConfig;
    if (!ini.readString(secao, u"cnpj"_s).isEmpty()) return;
    if (!QFileInfo::exists(caminhoLodrin(pastaPrograma))) return;
    const IniFile lodrin(caminhoLodrin(pastaPrograma));
    for (const QString& chave : {u"cnpj"_s, u"empresa"_s, u"remetente"_s})
        if (ini.readString(secao, chave).isEmpty())
            ini.writeString(secao, chave, lodrin.readString(secao, chave));
}
