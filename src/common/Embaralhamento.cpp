#include "Embaralhamento.h"

#include <QByteArray>

namespace {

QString xorComChave(QString texto) {
    static const char16_t kChave[] = u"315062948";
    constexpr qsizetype tamanho = sizeof kChave / sizeof kChave[0] - 1;
    for (qsizetype i = 0; i < texto.size(); ++i)
        texto[i] = QChar(char16_t(texto[i].unicode() ^ kChave[i % tamanho]));
    return texto;
}

} // namespace

QString CriptografarNumero(const QString& texto) {
    const QByteArray base64 = xorComChave(texto).toUtf8().toBase64();
    QString linhas;
    linhas.reserve(base64.size() + base64.size() / 38 + 2);
    for (qsizetype i = 0; i < base64.size(); i += 76) {
        linhas += QLatin1StringView(base64.mid(i, 76));
        if (base64.size() - i >= 76) linhas += QLatin1StringView("\r\n");
    }
    return linhas;
}

QString DescriptografarNumero(const QString& guardado) {
    const QByteArray bytes = QByteArray::fromBase64(guardado.toLatin1());
    return xorComChave(QString::fromUtf8(bytes));
}
