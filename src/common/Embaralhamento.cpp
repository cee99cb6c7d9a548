#include "Embaralhamento.h"

#include <QByteArray>

namespace {

QString xorComChave(QString texto, const QString& chave) {
    if (chave.isEmpty()) return texto;
    for (qsizetype i = 0; i < texto.size(); ++i)
        texto[i] = QChar(char16_t(texto[i].unicode() ^ chave[i % chave.size()].unicode()));
    return texto;
}

} // namespace

QString CriptografarNumero(const QString& texto, const QString& chave) {
    const QByteArray base64 = xorComChave(texto, chave).toUtf8().toBase64();
    QString linhas;
    linhas.reserve(base64.size() + base64.size() / 38 + 2);
    for (qsizetype i = 0; i < base64.size(); i += 76) {
        linhas += QLatin1StringView(base64.mid(i, 76));
        if (base64.size() - i >= 76) linhas += QLatin1StringView("\r\n");
    }
    return linhas;
}

QString DescriptografarNumero(const QString& guardado, const QString& chave) {
    const QByteArray bytes = QByteArray::fromBase64(guardado.toLatin1());
    return xorComChave(QString::fromUtf8(bytes), chave);
}
