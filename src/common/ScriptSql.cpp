#include "ScriptSql.h"

#include "ErroAplicacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace BancoDados {

QStringList dividirScript(const QString& script) {
    static const QRegularExpression padraoSetTerm(u"^SET\\s+TERM\\s+(\\S+)$"_s,
                                                  QRegularExpression::CaseInsensitiveOption);
    QStringList instrucoes;
    QString terminador = u";"_s;
    QString atual;

    const auto concluir = [&] {
        const QString instrucao = atual.trimmed();
        atual.clear();
        if (instrucao.isEmpty()) return;
        const QRegularExpressionMatch m = padraoSetTerm.match(instrucao);
        if (m.hasMatch())
            terminador = m.captured(1);
        else
            instrucoes.append(instrucao);
    };

    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = script[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            // A quoted text or name; a doubled quote stands for itself.
            qsizetype fim = i + 1;
            while (fim < n) {
                if (script[fim] == c) {
                    if (fim + 1 < n && script[fim + 1] == c)
                        fim += 2;
                    else
                        break;
                } else {
                    ++fim;
                }
            }
            atual += script.mid(i, fim + 1 - i);
            i = fim + 1;
        } else if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            const qsizetype fim = script.indexOf(u'\n', i);
            atual += u'\n';
            i = fim < 0 ? n : fim + 1;
        } else if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            const qsizetype fim = script.indexOf(u"*/"_s, i + 2);
            atual += u' ';
            i = fim < 0 ? n : fim + 2;
        } else if (script.mid(i, terminador.size()) == terminador) {
            i += terminador.size(); // before concluir(), which may change the terminator
            concluir();
        } else {
            atual += c;
            ++i;
        }
    }
    concluir();
    return instrucoes;
}

QStringList arquivosScript(const QStringList& arquivosOuPastas) {
    QStringList arquivos;
    for (const QString& caminho : arquivosOuPastas) {
        if (!QFileInfo(caminho).isDir()) {
            arquivos.append(caminho);
            continue;
        }
        const QDir pasta(caminho);
        for (const QString& nome : pasta.entryList({u"*.sql"_s}, QDir::Files, QDir::Name)) {
            arquivos.append(pasta.filePath(nome));
        }
    }
    return arquivos;
}

QStringList lerScript(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        throw ErroAplicacao(
            u"Não foi possível ler o script \"%1\": %2"_s.arg(caminho, arquivo.errorString()));
    }
    return dividirScript(QString::fromUtf8(arquivo.readAll()));
}

} // namespace BancoDados
