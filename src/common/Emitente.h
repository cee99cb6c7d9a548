#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

// The shop's own company record as the ERP keeps it, read once when the window is created
// and used by the tax jobs (SIMPLES) and the accounting package (everything else).
struct Emitente {
    bool aberto = false; // false when the read failed: every field then reads as empty

    QString conteudo;  // footer text of the parameter row Norvask_MSG_RODAPE_PED
    QString nome;      // trade name
    QString endereco;  // street type, street, complement, number and district
    QString cgc;       // "CNPJ: ... - Insc. Estadual:  ..." line of the reports
    QString cidade;    // "city - UF"
    QByteArray logo;   // the logo picture kept by the ERP
    QString comercial; // "(DDD)phone" or empty
    QString celular;   // "(DDD)phone" or empty
    QString email;
    QString uf; // two characters, blank-filled
    QString cnpj;
    QString simples; // the tax-regime flag, one character; it partitions the cloud rows

    static QString sql();

    // Runs the emitter query on `conexao` and keeps its first row; a database without an
    // emitter row gives an open, empty record. Raises ErroAplicacao when the query fails.
    static Emitente ler(const QSqlDatabase& conexao);
};
