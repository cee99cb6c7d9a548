#include "CopiaArquivo.h"

#include "ErroAplicacao.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

void copiarSubstituindo(const QString& origem, const QString& destino) {
    // Copy beside the target first: a failed copy leaves the earlier file whole.
    const QString temporario = destino + u".parcial"_s;
    QFile::remove(temporario);
    QFile fonte(origem);
    if (!fonte.copy(temporario)) {
        QFile::remove(temporario);
        throw ErroAplicacao(u"Não foi possível copiar \"%1\" para \"%2\": %3"_s.arg(
            origem, destino, fonte.errorString()));
    }
    QFile copia(temporario);
    if (copia.open(QIODevice::ReadWrite)) {
        copia.setFileTime(QFileInfo(origem).lastModified(), QFileDevice::FileModificationTime);
        copia.close();
    }
    QFile::remove(destino);
    if (!copia.rename(destino)) {
        QFile::remove(temporario);
        throw ErroAplicacao(
            u"Não foi possível gravar \"%1\": %2"_s.arg(destino, copia.errorString()));
    }
}

bool nomeDeArquivoSeguro(const QString& nome) {
    return !nome.isEmpty() && nome != u"."_s && nome != u".."_s && !nome.contains(u'/') &&
           !nome.contains(u'\\') && !nome.contains(QChar(0));
}
