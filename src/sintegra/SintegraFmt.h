#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringView>

// Fields and records of the Sintegra file (fixed-width lines of the ICMS agreement 57/95).
//
// Every function is pure: no settings, no locale, no failures. Widths count characters as the
// reader of the file sees them: a character outside the Basic Multilingual Plane counts once.
// Every character returned has a byte of its own in Windows-1252, the file's code page, so
// Windows1252::codificar turns a record line into exactly as many bytes as it has characters:
//  - a character without a Windows-1252 form becomes its base letter when it is an accented
//    letter whose base letter has one ("ő" -> "o"), otherwise "?";
//  - a control character (line breaks, tabs, the C1 range) becomes a blank, so that a line of
//    the file can never be split or shifted by the text of a field.

// The characters "0" to "9" of `S`, in order.
QString SintegraSoDigitos(QStringView S);

// `S` cut to its first `Tam` characters, or blank-filled on the right up to `Tam`.
QString SintegraPadRight(QStringView S, int Tam);

// `S` cut to its first `Tam` characters, or filled on the left with `Ch` up to `Tam`.
QString SintegraPadLeft(QStringView S, int Tam, QChar Ch);

// The digits of `S`, zero-filled on the left to `Tam` (the leftmost `Tam` digits when longer).
QString SintegraStrZero(QStringView S, int Tam);

// The decimal text of `Valor` (with its minus sign when negative), zero-filled on the left to
// `Tam`; a longer text keeps its leftmost characters.
QString SintegraIntZero(int Valor, int Tam);

// The magnitude of `Valor` as digits with implied decimals (`Dec` 3: three; otherwise two),
// zero-filled on the left to `Tam`. Rounds halves away from zero on the decimal value as it is
// written (1.005 -> 101 hundredths), not on its binary approximation; a value too wide for
// the field keeps its leftmost digits; NaN and infinities give zeros.
QString SintegraValor(double Valor, int Dec, int Tam);

// Record lines: each exactly 126 characters, without line terminator. Dates that are invalid or
// outside the years 1 to 9999 are written as the date origin, 18991230.

QString FmtReg10(QStringView CNPJ, QStringView IE, QStringView Razao, QStringView Cidade,
                 QStringView UF, QStringView Fone, QStringView CodConvenio, QStringView Natureza,
                 QStringView Finalidade, QDate DataIni, QDate DataFin);

QString FmtReg11(QStringView Endereco, QStringView Numero, QStringView Complemento,
                 QStringView Bairro, QStringView CEP, QStringView Responsavel,
                 QStringView Telefone);

QString FmtReg50(QStringView CPFCNPJ, QStringView IE, QStringView UF, QStringView Modelo,
                 QStringView Serie, QStringView Numero, QStringView CFOP, QStringView Emissor,
                 QDate DataDoc, double ValorContabil, double Base, double ICMS, double Isentas,
                 double Outras, double Aliquota, QStringView Situacao);

QString FmtReg51(QStringView CPFCNPJ, QStringView IE, QStringView UF, QStringView Serie,
                 QStringView Numero, QStringView CFOP, QDate DataDoc, double ValorContabil,
                 double ValorIPI, double Isentas, double Outras, QStringView Situacao);

QString FmtReg53(QStringView CPFCNPJ, QStringView IE, QStringView UF, QStringView Modelo,
                 QStringView Serie, QStringView Numero, QStringView CFOP, QStringView Emitente,
                 QDate DataDoc, double BaseST, double ICMSRetido, double Despesas,
                 QStringView Situacao, QStringView CodAntecipacao);

// The CST field holds `CSOSN` when it has exactly three characters once trimmed, else `CST`.
// An item number above 990 blanks the product code.
QString FmtReg54(QStringView CPFCNPJ, QStringView Modelo, QStringView Serie, QStringView Numero,
                 QStringView CFOP, QStringView CST, QStringView CSOSN, QStringView NumItem,
                 QStringView Codigo, double Qtd, double Valor, double DescDesp, double Base,
                 double BaseST, double ValorIPI, double Aliquota);

// `ModeloDoc` is the code of the document model as the layout lists it ("2D": coupon of a fiscal
// printer).
QString FmtReg60M(QDate Emissao, QStringView NumSerie, QStringView NumOrdem, QStringView ModeloDoc,
                  int COOIni, int COOFin, int NumCRZ, int NumCRO, double VendaBruta,
                  double ValorGT);

QString FmtReg60D(QDate Emissao, QStringView NumSerie, QStringView CodItem, QStringView CodTotalP,
                  double Qtd, double ValorItem, double Base, double ValorICMS);

QString FmtReg60R(QStringView MesAno, QStringView CodItem, QStringView CodTotalP, double Qtd,
                  double Valor, double Base);

QString FmtReg61(QDate Emissao, QStringView Modelo, QStringView Serie, QStringView SubSerie,
                 int NumIni, int NumFin, double Valor, double Base, double ValorICMS,
                 double Isentas, double Outras, double Aliquota);

QString FmtReg61R(QStringView MesAno, QStringView Codigo, double Qtd, double Valor, double Base,
                  double Aliquota);

// Transport document: `Serie` fills the series (1) and sub-series (2) places; the amounts begin
// right after the CFOP, and `ModalidadeFrete` ("1" CIF, "2" FOB, "0" other) stands before the
// situation.
QString FmtReg70(QStringView CPFCNPJ, QStringView IE, QStringView UF, QStringView Modelo,
                 QStringView Serie, QStringView Numero, QStringView CFOP,
                 QStringView ModalidadeFrete, QStringView Situacao, QDate DataDoc,
                 double ValorContabil, double Base, double ICMS, double Isentas, double Outras);

QString FmtReg74(QDate Data, QStringView Codigo, double Qtd, double Valor, QStringView CodPosse,
                 QStringView CNPJPoss, QStringView IEPoss, QStringView UFPoss);

QString FmtReg75(QDate DataIni, QDate DataFin, QStringView Codigo, QStringView NCM,
                 QStringView Descricao, QStringView Unidade, double AliqIPI, double AliqICMS,
                 double Reducao, double BaseST);

// Returned coupon item. Its fields keep their order; to fit the 126 characters of every other
// line, the four amounts take 10 places each and there are no trailing blanks.
QString FmtReg88DV(QStringView CNPJ, QStringView Fabricacao, QDate DataCupom, int COO, int NumItem,
                   QStringView CodProduto, double Qtd, double VlrUnit, double Base, double ICMS,
                   QDate DataCompra, QStringView Serie, int NumeroNF);

// One totals line: `Totais` is the run of 10-character blocks, cut or blank-filled to 95.
QString FmtReg90Linha(QStringView CNPJ, QStringView IE, QStringView Totais, int Sequencia);
