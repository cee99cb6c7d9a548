#pragma once

#include <QString>
#include <QStringList>

// A settings file in the INI form the shop's files already have:
//  - section and key names match without regard to case; the first of duplicates wins;
//  - values are read without the blanks around them and without one pair of enclosing quotes;
//  - Booleans are written "1"/"0" and read as whole numbers (not 0 = true), any other text
//    giving the caller's default;
//  - every write goes to the file at once, keeping the order and spelling of the lines it
//    does not touch; a missing file or section reads as the defaults.
// The file is written as UTF-8; a file that is not valid UTF-8 is read as Windows-1252, the
// form older Windows tools left behind.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    // A file that holds secrets: every write leaves it readable and writable by its owner only.
    void setOwnerOnly(bool ownerOnly) { m_ownerOnly = ownerOnly; }

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    bool valueExists(const QString& section, const QString& key) const;
    bool sectionExists(const QString& section) const;

    // Each write raises AppError when the file cannot be written or when the value holds a
    // line break, which a line of the file cannot carry.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    // The whole-number rule of the readers, for callers that read other number forms.
    static bool parseInteger(const QString& text, int& value);

private:
    QStringList readLines() const;
    void writeLines(const QStringList& lines, const QString& lineBreak) const;

    QString m_path;
    bool m_ownerOnly = false;
};
