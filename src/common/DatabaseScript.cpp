#include "DatabaseScript.h"

#include "AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace Database {

QStringList splitScript(const QString& script) {
    static const QRegularExpression setTerm(u"^SET\\s+TERM\\s+(\\S+)$"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = u";"_s;
    QString current;

    const auto finish = [&] {
        const QString statement = current.trimmed();
        current.clear();
        if (statement.isEmpty()) return;
        const QRegularExpressionMatch m = setTerm.match(statement);
        if (m.hasMatch())
            terminator = m.captured(1);
        else
            statements.append(statement);
    };

    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = script[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            // A quoted text or name; a doubled quote stands for itself.
            qsizetype end = i + 1;
            while (end < n) {
                if (script[end] == c) {
                    if (end + 1 < n && script[end + 1] == c)
                        end += 2;
                    else
                        break;
                } else {
                    ++end;
                }
            }
            current += script.mid(i, end + 1 - i);
            i = end + 1;
        } else if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            const qsizetype end = script.indexOf(u'\n', i);
            current += u'\n';
            i = end < 0 ? n : end + 1;
        } else if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            const qsizetype end = script.indexOf(u"*/"_s, i + 2);
            current += u' ';
            i = end < 0 ? n : end + 2;
        } else if (script.mid(i, terminator.size()) == terminator) {
            i += terminator.size(); // before finish(), which may change the terminator
            finish();
        } else {
            current += c;
            ++i;
        }
    }
    finish();
    return statements;
}

QStringList scriptFiles(const QStringList& filesOrFolders) {
    QStringList files;
    for (const QString& path : filesOrFolders) {
        if (!QFileInfo(path).isDir()) {
            files.append(path);
            continue;
        }
        const QDir dir(path);
        for (const QString& name : dir.entryList({u"*.sql"_s}, QDir::Files, QDir::Name)) {
            files.append(dir.filePath(name));
        }
    }
    return files;
}

QStringList readScript(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError(u"Não foi possível ler o script \"%1\": %2"_s.arg(path, file.errorString()));
    }
    return splitScript(QString::fromUtf8(file.readAll()));
}

} // namespace Database
