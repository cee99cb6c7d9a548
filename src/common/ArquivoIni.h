#pragma once

#include <QString>
#include <QStringList>

// A settings file in the INI form the shop's files already have:
//  - section and key names match without regard to case; the first of duplicates wins;
//  - values are read without the blanks around them and without one pair of enclosing quotes;
//  - Booleans are written "1"/"0" and read as whole numbers (not 0 = true), any other text
//    giving the caller's default;
//  - every write goes to the file at once, keeping the order and spelling of the lines it
//    does not touch; a write that changes nothing leaves the file as it is; a missing file or
//    section reads as the defaults;
//  - no interrupted write leaves the file empty or partial (see GravacaoSegura).
// A file with a byte order mark (UTF-8, or UTF-16 as Windows Notepad saves "Unicode") is read
// in its form and written back in it; any other file is read as UTF-8, or as Windows-1252 (the
// form older Windows tools left behind) when it is not valid UTF-8, and written as UTF-8.
class ArquivoIni {
public:
    explicit ArquivoIni(QString caminho);

    const QString& caminho() const { return m_caminho; }

    // A file that holds secrets: every write leaves it readable and writable by its owner only.
    void definirSoDoDono(bool soDoDono) { m_soDoDono = soDoDono; }

    QString lerTexto(const QString& secao, const QString& chave, const QString& padrao = {}) const;
    int lerInteiro(const QString& secao, const QString& chave, int padrao) const;
    bool lerBooleano(const QString& secao, const QString& chave, bool padrao) const;
    bool existeValor(const QString& secao, const QString& chave) const;
    bool existeSecao(const QString& secao) const;

    // Each write raises ErroAplicacao when the file cannot be written or when the value holds a
    // line break, which a line of the file cannot carry.
    void gravarTexto(const QString& secao, const QString& chave, const QString& valor);
    void gravarInteiro(const QString& secao, const QString& chave, int valor);
    void gravarBooleano(const QString& secao, const QString& chave, bool valor);

    // The whole-number rule of the readers, for callers that read other number forms.
    static bool interpretarInteiro(const QString& texto, int& valor);

    // Removes the temporary copies of the file that writes cut short in earlier runs left.
    void limparTemporarios() const;

private:
    enum class Codificacao { Utf8, Utf8ComBom, Utf16Le, Utf16Be };
    struct Conteudo {
        QStringList linhas;
        QString quebra = QStringLiteral("\n"); // the line break the file uses
        Codificacao codificacao = Codificacao::Utf8;
        bool existe = false;
    };

    Conteudo lerConteudo() const;
    QStringList lerLinhas() const { return lerConteudo().linhas; }
    void gravarConteudo(const Conteudo& conteudo) const;

    QString m_caminho;
    bool m_soDoDono = false;
};
