#pragma once

#include "SintegraOpcoes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

// Rules by which the generator turns the ERP's values into the fields of the Sintegra file.

// The series reported for a document: "D" for model 65; for model 55 the series, "1" when
// blank; three blanks for the other models when the option of the document's direction
// (`Saida`: issued by the shop) asks for documents without series; else the series, "1"
// when blank.
QString SintegraSerieDoc(QStringView Serie, QStringView Modelo, bool Saida,
                         const TSintegraOpcoes& Op);

// The one-letter situation of a document from its status, compared whole: "N" for "N",
// "E", "I" or empty; "S" for "S", "C" or "X"; the first character of any other status.
QString SintegraSituacaoNF(QStringView Status);

// A document without ICMS base (at most 0.009) reports its whole value as exempt (option
// `EntradaSemIcmsIsentas`) or as other values; with a base both stay 0.
struct TSintegraRateio {
    double Isentas = 0;
    double Outras = 0;
};
TSintegraRateio SintegraRateioValores(double Valor, double Base, const TSintegraOpcoes& Op);

// The digits of a CFOP, the last four of a longer one ("5.102" -> "5102", "05102" -> "5102").
QString SintegraCfop(QStringView Cfop);

// The freight mode of a transport document's register 70 from its service taker as the CT-e
// codes it ("0" sender, "1" dispatcher, "2" receiver, "3" recipient, "4" other): the sender
// pays, "1" (CIF); the recipient pays, "2" (FOB); anyone else, or no taker, "0".
QString SintegraModalidadeFrete(QStringView Tomador);

// The value of an inventory line of register 74: `Quantidade` times `CustoUnitario`, rounded
// to cents, halves away from zero, on the exact decimal product; negative with a negative
// stock. Both are decimal texts ("-12.5", as TSintegraConsulta::decimal gives them), so that
// 3 × 1.005 = 3.015 gives 3.02, where the binary product, 3.0149999…, would give 3.01. The
// result is exact to the cent up to 15 digits, beyond the field's 13; a text that is no such
// decimal gives NaN, which the field writes as zeros.
double SintegraValorInventario(QStringView Quantidade, QStringView CustoUnitario);

// The place of a register key in the file: the types in ascending order, as the layout of
// Convênio ICMS 57/95 lists them (10, 11, 50, 51, 53, 54, 60M, 60D, 60R, 61, 61R, 70, 74, 75,
// 88DV, 90). -1 for a key the generator does not write.
int SintegraOrdemDoTipo(QStringView Tipo);
// The number of places SintegraOrdemDoTipo gives.
int SintegraQuantidadeDeTipos();

// The ICMS rate of a product's rate code (`Codigo`, such as "T18"; `Aliquota` its rate in the
// ERP's table): a code of ISS ("S...") carries no ICMS rate.
double SintegraAliquotaIcms(QStringView Codigo, double Aliquota);

// The register 90 lines that close a file of `LinhasAntes` lines whose count per register
// key is `Contagem`: blocks of type and count (types without lines left out, 60 and 61 and
// 88 summing their kinds), then "99" and the total of lines, the 90 lines included; nine
// blocks a line, every line carrying the number of 90 lines.
QStringList SintegraLinhas90(const QHash<QString, int>& Contagem, qsizetype LinhasAntes,
                             QStringView CNPJ, QStringView IE);
