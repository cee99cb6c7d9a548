#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Files of the package tests' folder trees.

// Writes `conteudo` to `caminho`, creating its folders; with `quando`, that becomes the file's
// modification time. Returns the path.
inline QString escreverArquivo(const QString& caminho, const QByteArray& conteudo,
                               const QDateTime& quando = {}) {
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(conteudo);
        f.flush();
        if (quando.isValid()) f.setFileTime(quando, QFileDevice::FileModificationTime);
    }
    return caminho;
}

inline QByteArray lerArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}
