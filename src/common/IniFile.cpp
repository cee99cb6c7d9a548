#include "IniFile.h"

#include "AppError.h"
#include "GravacaoSegura.h"
#include "Windows1252.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool isSectionLine(QStringView trimmed) {
    return trimmed.startsWith(u'[') && trimmed.contains(u']');
}

QStringView sectionName(QStringView trimmed) {
    return trimmed.mid(1, trimmed.indexOf(u']') - 1).trimmed();
}

bool isComment(QStringView trimmed) {
    return trimmed.startsWith(u';');
}

// Key name of a "key=value" line, or nothing for a line that holds no key.
std::optional<QStringView> keyOf(QStringView trimmed) {
    if (trimmed.isEmpty() || isComment(trimmed) || isSectionLine(trimmed)) return std::nullopt;
    const qsizetype eq = trimmed.indexOf(u'=');
    if (eq <= 0) return std::nullopt;
    return trimmed.left(eq).trimmed();
}

QString unquoted(QStringView value) {
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.toString();
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line range [begin, end) of the first section called `section`, begin being its header.
struct SectionRange {
    qsizetype begin = -1;
    qsizetype end = -1;
};

SectionRange findSection(const QStringList& lines, const QString& section) {
    SectionRange range;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView t = QStringView(lines[i]).trimmed();
        if (!isSectionLine(t)) continue;
        if (range.begin >= 0) {
            range.end = i;
            return range;
        }
        if (sameName(sectionName(t), section)) range.begin = i;
    }
    if (range.begin >= 0) range.end = lines.size();
    return range;
}

qsizetype findKey(const QStringList& lines, SectionRange range, const QString& key) {
    for (qsizetype i = range.begin + 1; i < range.end; ++i) {
        const auto k = keyOf(QStringView(lines[i]).trimmed());
        if (k && sameName(*k, key)) return i;
    }
    return -1;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

IniFile::Conteudo IniFile::readContent() const {
    Conteudo conteudo;
    const std::optional<QByteArray> lido = GravacaoSegura::ler(m_path);
    if (!lido) return conteudo;
    conteudo.existe = true;
    const QByteArray& bytes = *lido;
    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool le = bytes.startsWith("\xFF\xFE");
        conteudo.codificacao = le ? Codificacao::Utf16Le : Codificacao::Utf16Be;
        text = QStringDecoder(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE)
                   .decode(bytes.mid(2));
    } else {
        const bool bom = bytes.startsWith("\xEF\xBB\xBF");
        const QByteArray corpo = bom ? bytes.mid(3) : bytes;
        if (bom) conteudo.codificacao = Codificacao::Utf8ComBom;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(corpo);
        if (utf8.hasError()) text = Windows1252::decode(corpo);
    }
    if (text.contains(u"\r\n"_s)) conteudo.quebra = u"\r\n"_s;
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    conteudo.linhas = text.split(u'\n');
    if (!conteudo.linhas.isEmpty() && conteudo.linhas.last().isEmpty())
        conteudo.linhas.removeLast();
    return conteudo;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const QStringList lines = readLines();
    const SectionRange range = findSection(lines, section);
    if (range.begin < 0) return defaultValue;
    const qsizetype at = findKey(lines, range, key);
    if (at < 0) return defaultValue;
    const QStringView line(lines[at]);
    return unquoted(line.mid(line.indexOf(u'=') + 1));
}

bool IniFile::parseInteger(const QString& text, int& value) {
    bool ok = false;
    const int parsed = text.trimmed().toInt(&ok, 10);
    if (ok) value = parsed;
    return ok;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    int value = defaultValue;
    parseInteger(readString(section, key), value);
    return value;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    const QStringList lines = readLines();
    const SectionRange range = findSection(lines, section);
    return range.begin >= 0 && findKey(lines, range, key) >= 0;
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(readLines(), section).begin >= 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    if (value.contains(u'\r') || value.contains(u'\n'))
        throw AppError(QStringLiteral("O valor de \"%1\" tem quebra de linha e não pode ser "
                                      "gravado em %2.")
                           .arg(key, m_path));

    Conteudo conteudo = readContent();
    QStringList& lines = conteudo.linhas;
    const QStringList antes = lines;
    const SectionRange range = findSection(lines, section);
    if (range.begin < 0) {
        lines << u'[' + section + u']' << key + u'=' + value;
    } else if (const qsizetype at = findKey(lines, range, key); at >= 0) {
        const QString& old = lines[at];
        lines[at] = old.left(old.indexOf(u'=') + 1) + value;
    } else {
        // After the section's last key, before any blank lines that separate it from the next.
        qsizetype insertAt = range.end;
        while (insertAt > range.begin + 1 && QStringView(lines[insertAt - 1]).trimmed().isEmpty())
            --insertAt;
        lines.insert(insertAt, key + u'=' + value);
    }
    if (conteudo.existe && lines == antes) return; // nothing changes: the file is not touched
    writeContent(conteudo);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? u"1"_s : u"0"_s);
}

void IniFile::writeContent(const Conteudo& conteudo) const {
    QString text;
    for (const QString& line : conteudo.linhas)
        text += line + conteudo.quebra;

    QByteArray bytes;
    switch (conteudo.codificacao) {
    case Codificacao::Utf8:
        bytes = text.toUtf8();
        break;
    case Codificacao::Utf8ComBom:
        bytes = "\xEF\xBB\xBF" + text.toUtf8();
        break;
    case Codificacao::Utf16Le:
        bytes = "\xFF\xFE" + QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(text));
        break;
    case Codificacao::Utf16Be:
        bytes = "\xFE\xFF" + QByteArray(QStringEncoder(QStringEncoder::Utf16BE).encode(text));
        break;
    }
    try {
        GravacaoSegura::gravar(m_path, bytes, m_ownerOnly);
    } catch (const AppError& e) {
        throw AppError(QStringLiteral("Não foi possível gravar o arquivo de configurações %1: %2")
                           .arg(m_path, e.message()));
    }
}

void IniFile::limparTemporarios() const {
    GravacaoSegura::limparTemporarios(m_path);
}
