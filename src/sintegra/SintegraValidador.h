#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// Outcome of checking a Sintegra file.
struct TSintegraValidacao {
    bool Ok = false;
    QString Resumo;    // "Linhas: ... | Tipos: ..." and the totals area of the last register 90
    QStringList Erros; // in the order found
};

// Checks the Sintegra file at `Caminho`: every line 126 characters long (register 90 lines of
// any length), exactly one register 10 and one register 11, at least one register 90, the
// file beginning with register 10 and ending with register 90. The file is read as
// Windows-1252 in pieces, so its size does not matter. The content never raises; a file that
// exists but cannot be read raises ErroAplicacao.
TSintegraValidacao SintegraValidarArquivo(const QString& Caminho);

// The same checks over bytes that arrive in pieces of any size.
class TSintegraValidador {
public:
    // Line errors listed one by one; past this many, one message gives the number left out.
    static constexpr qsizetype kMaxErrosDeLinha = 1000;

    void Acrescentar(QByteArrayView bytes);

    // Ends the input and returns the result; the validator is spent afterwards.
    TSintegraValidacao Concluir();

private:
    // The first 125 characters are all a line's checks look at: its key and totals area.
    static constexpr int kInicioGuardado = 125;

    void acrescentarAoInicio(QByteArrayView bytes);
    void fimDeLinha();
    QString chaveDaLinha() const;
    void erroDeLinha(QString mensagem);

    // The line being read.
    std::array<char, kInicioGuardado> m_inicio{};
    qint64 m_tamanho = 0;
    bool m_depoisDeCR = false; // the last byte was a CR: a LF right after it ends no new line

    qint64 m_linhas = 0;
    QList<QString> m_ordemChaves; // keys in the order first met
    QHash<QString, qint64> m_porChave;
    qint64 m_registros10 = 0;
    qint64 m_registros11 = 0;
    qint64 m_registros90 = 0;
    QByteArray m_totais90;
    bool m_primeiraE10 = false;
    bool m_ultimaE90 = false;
    QStringList m_erros;
    qint64 m_errosOmitidos = 0;
};
