#include "InicioComSessao.h"

#include "ErroAplicacao.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace InicioComSessao {

namespace {

QString pastaAutostart() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/autostart"_s;
}

} // namespace

QString caminhoEntrada() {
    return pastaAutostart() + u"/Quarvel.desktop"_s;
}

QString linhaExec(const QString& executavel) {
    // Inside the quotes ", `, $ and \ take a backslash; then the value's own escape rule
    // doubles every backslash once more.
    QString citado;
    for (const QChar c : executavel) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') citado += u'\\';
        citado += c;
    }
    citado.replace(u"\\"_s, u"\\\\"_s);
    return u"\""_s + citado + u"\" /tray"_s;
}

Resultado adicionar(const QString& executavel) {
    if (!QDir().mkpath(pastaAutostart())) return Resultado::PastaIndisponivel;
    QSaveFile arquivo(caminhoEntrada());
    const QByteArray conteudo = "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Quarvel\n"
                                "Exec=" +
                                linhaExec(executavel).toUtf8() +
                                "\n"
                                "Terminal=false\n"
                                "X-GNOME-Autostart-enabled=true\n";
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) < 0 || !arquivo.commit())
        throw ErroAplicacao(u"Não foi possível gravar a inicialização automática em %1: %2"_s.arg(
            caminhoEntrada(), arquivo.errorString()));
    return Resultado::Feito;
}

Resultado remover() {
    if (!QDir(pastaAutostart()).exists()) return Resultado::PastaIndisponivel;
    if (QFile::exists(caminhoEntrada())) QFile::remove(caminhoEntrada());
    return Resultado::Feito;
}

} // namespace InicioComSessao
