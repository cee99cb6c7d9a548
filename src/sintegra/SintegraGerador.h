#pragma once

#include "SintegraOpcoes.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

// Receives each progress message of a generation.
using TSintegraProgresso = std::function<void(const QString&)>;

// Writes the Sintegra file of a period from the ERP database: registers 10 and 11 from the
// emitter, the document, item, product and inventory registers that the options select, and
// the totals of register 90. It only reads the database, on the caller's thread, and keeps
// no user interface: progress goes to the callback.
//
// The file lists its registers in ascending type order (Convênio ICMS 57/95); within a type
// the lines keep the order in which the steps produce them. Every product code of registers
// 54, 60D, 60R, 61R and 74 gets one register 75. A product code is an identifier of the
// product: the one a document sold or an inventory lists, and for the current stock, which the
// ERP keeps per product, the product's lowest identifier.
//
// The file is written only when the whole run succeeds: into a temporary file beside the
// target, renamed over it at the end. Failures are ErroAplicacao, except in the steps of
// registers 70, 74 and 88DV and of the consumer documents' register 75, which report their
// error through the callback and let the run go on.
class TSintegraGerador {
public:
    // `AConn`: an open ERP connection, not owned; no other thread may use it during a run.
    explicit TSintegraGerador(const QSqlDatabase& AConn);

    const TSintegraProgresso& OnProgresso() const { return FOnProgresso; }
    void definirOnProgresso(TSintegraProgresso retorno) { FOnProgresso = std::move(retorno); }

    // Generates the file of the days from `DataIni` to `DataFin` (their times of day are
    // ignored once the two are checked to be in order) at `CaminhoArquivo`, a full path whose
    // missing folders are created; an existing file is replaced. Returns the path.
    QString Gerar(const TSintegraOpcoes& Op, const QDateTime& DataIni, const QDateTime& DataFin,
                  const QString& CaminhoArquivo);

    // The lines of the last run, in file order, without line breaks (after a failed run, the
    // lines produced until the failure).
    const QStringList& Linhas() const { return FLinhas; }

private:
    void Log(const QString& Msg) const;
    // Adds the line under its register key; the key decides its place in the file.
    void AddLinha(const QString& Tipo, const QString& Linha);
    // The lines of every type joined in file order into FLinhas.
    void JuntarLinhas();
    // The period as the parameters `di` and `df`, dates without time of day.
    QVariantMap Periodo() const;
    QString CampoData() const;
    QString CampoData54() const;
    void Acrescentar75(const QString& Cod, const QString& NCM, const QString& Desc,
                       const QString& Unid, double AliqIPI, double AliqICMS);
    // Notes a product code (an identifier) written in a register that needs its register 75;
    // the codes that the steps do not give one get it from the ERP's product data
    // (Gerar75Cadastro).
    void Exigir75(const QString& Cod);

    void CarregarEmitente();
    void Gerar10_11();
    void Gerar50_51_53();
    void Gerar54_75Itens();
    void Gerar60();
    void Gerar60R();
    void Gerar61();
    void Gerar75Consumidor();
    // Runs a step that must not stop the file: an error it raises goes to the progress
    // callback after `Prefixo`. Returns whether the step ran to its end.
    bool Protegido(const QString& Prefixo, const std::function<void()>& Passo);
    void Gerar70();
    void Gerar74();
    void Gerar75Cadastro();
    void Gerar88DV();
    void Gerar90();
    void GravarArquivo(const QString& Caminho) const;

    QSqlDatabase FConn;
    TSintegraOpcoes FOp;
    QStringList FLinhas;
    QList<QStringList> m_linhasPorTipo; // by SintegraOrdemDoTipo
    QHash<QString, int> FContagem;
    QSet<QString> FProdutos75;
    QStringList m_codigosSem75; // in the order the file first writes them
    QSet<QString> m_codigosExigidos;
    TSintegraProgresso FOnProgresso;
    QDate FDataIni;
    QDate FDataFin;

    QString FCNPJ, FIE, FRazao, FCidade, FUF, FEndereco, FNumero, FCompl, FBairro, FCEP, FFone,
        FResponsavel;
};
