#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class QSqlQuery;
class RefLinha;

// The rows of a result held in memory: every value as the text BancoDados::texto() gives it (a
// CHAR without its pad blanks, numbers rounded to their scale), numbers written with a chosen
// decimal separator, plus which values are SQL NULL. The texts of a row are kept one after
// another in one string, so a catalogue of 100,000 rows costs little more than its
// characters. Copies are cheap (shared until changed).
class ConjuntoLinhas {
public:
    enum class Tipo { Texto, Numero, Inteiro };
    struct Coluna {
        QString nome; // as the driver gives it
        Tipo tipo = Tipo::Texto;
        bool larguraFixa = false; // a fixed-width text (CHAR), read without its pad blanks
    };

    ConjuntoLinhas() = default;
    explicit ConjuntoLinhas(QList<Coluna> colunas, QChar separadorDecimal = u'.');

    // Runs `sql` with the named parameters on `banco` (forward only, so the rows are held once)
    // and reads every row. Throws ErroAplicacao with the driver's text, ErroConexao when the
    // link to the server failed.
    static ConjuntoLinhas consultar(const QSqlDatabase& banco, const QString& sql,
                                    const QVariantMap& parametros, QChar separadorDecimal = u'.',
                                    const QStringList& somente = {});
    // Reads the remaining rows of an active query. `somente`, when given, names the columns to
    // keep (without regard to case), in the result's order; the others are not read at all.
    static ConjuntoLinhas ler(QSqlQuery& q, QChar separadorDecimal = u'.',
                              const QStringList& somente = {});

    // Adds a row of texts in column order, numbers written with a point; `nulos` marks SQL
    // NULLs (missing entries: not null).
    void acrescentarLinha(const QStringList& textos, const QList<bool>& nulos = {});
    // Overwrites row `linha` with the values of `origem` column by column name (without regard
    // to case); a column that `origem` lacks keeps its value. Numbers are taken as `origem`
    // writes them, so both should share the decimal separator.
    void trocarLinha(int linha, const RefLinha& origem);
    // Adds the rows of `outras`, which must have the same columns (ErroAplicacao otherwise).
    void acrescentarLinhas(const ConjuntoLinhas& outras);

    int quantidadeLinhas() const { return int(m_linhas.size()); }
    int quantidadeColunas() const { return int(m_colunas.size()); }
    const Coluna& coluna(int c) const { return m_colunas[c]; }
    // Index of a column by name, without regard to case; -1 when the rows have none.
    int indiceDe(const QString& nome) const;
    // The same; a missing column throws ErroAplicacao naming it.
    int exigirColuna(const QString& nome) const;

    bool ehNulo(int linha, int c) const { return (m_fins[posicao(linha, c)] & nulo) != 0; }
    // The value's text: a null QString for SQL NULL, an empty one for an empty text.
    QString texto(int linha, int c) const;
    // The value's text where the rows keep it (SQL NULL: empty), without a copy; valid until
    // the rows change.
    QStringView trecho(int linha, int c) const {
        const qsizetype i = posicao(linha, c);
        const quint32 inicio = c == 0 ? 0 : m_fins[i - 1] & ~nulo;
        return QStringView(m_linhas[linha]).sliced(inicio, (m_fins[i] & ~nulo) - inicio);
    }
    // The typed value: QVariant() for SQL NULL, a QString for a text, a double or a qlonglong
    // for a number.
    QVariant valor(int linha, int c) const;
    QChar separadorDecimal() const { return m_separadorDecimal; }

private:
    // Marks a value that is SQL NULL in m_fins.
    static constexpr quint32 nulo = 0x80000000u;

    qsizetype posicao(int linha, int c) const { return qsizetype(linha) * m_colunas.size() + c; }
    // Replaces row `linha` (or adds one at the end) with these texts.
    void gravarLinha(int linha, const QStringList& textos, const QList<bool>& nulos);

    QList<Coluna> m_colunas;
    QHash<QString, int> m_porNomeMinusculo;
    QChar m_separadorDecimal = u'.';
    QList<QString> m_linhas; // per row, the texts of its values one after another
    QList<quint32> m_fins;   // per value, row by row: where its text ends in its row's string
};

// One row of a ConjuntoLinhas, addressed by column name.
class RefLinha {
public:
    RefLinha(const ConjuntoLinhas& conjunto, int linha) : m_conjunto(&conjunto), m_linha(linha) {}

    // Text of the named column (SQL NULL: null); a missing column throws ErroAplicacao.
    QString texto(const QString& nome) const {
        return m_conjunto->texto(m_linha, m_conjunto->exigirColuna(nome));
    }
    QVariant valor(const QString& nome) const {
        return m_conjunto->valor(m_linha, m_conjunto->exigirColuna(nome));
    }
    const ConjuntoLinhas& conjunto() const { return *m_conjunto; }
    int linha() const { return m_linha; }

private:
    const ConjuntoLinhas* m_conjunto;
    int m_linha;
};
