#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringView>
#include <QVariantMap>

// One query of the Sintegra generator over the ERP database: the statement runs with its
// named parameters, its rows are read once from first to last, and each column is read in
// the form the file needs. A null column reads as an empty text, as 0 or as the date origin
// 30/12/1899. Every failure, a row that cannot be fetched included, is an ErroAplicacao: a fetch
// error never passes for the end of the rows.
class TSintegraConsulta {
public:
    TSintegraConsulta(const QSqlDatabase& banco, const QString& sql, const QVariantMap& parametros);

    // Moves to the next row; false after the last one.
    bool proxima();

    // The index of a column of the result, by name without regard to case; ErroAplicacao when the
    // result has no such column.
    int coluna(QStringView nome) const;

    bool nulo(int coluna) const;
    QString texto(int coluna) const;
    double numero(int coluna) const;
    // The number as an exact decimal text ("-12.5"): a NUMERIC at the scale the database keeps
    // it, not the binary approximation the driver hands over; "0" for null. ErroAplicacao when
    // the column holds no number.
    QString decimal(int coluna) const;
    int inteiro(int coluna) const;
    QDate data(int coluna) const;

    // The date a null date column reads as.
    static QDate dataNula() { return QDate(1899, 12, 30); }

private:
    [[noreturn]] void valorInvalido(int coluna, const char* forma) const;

    QSqlQuery m_q;
    QSqlRecord m_colunas; // read once: QIBASE asks the catalogue for it
    QString m_sql;
};
