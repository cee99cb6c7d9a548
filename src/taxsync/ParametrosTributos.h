#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// Setting statement parameters from field values and texts, where a blank value always
// becomes SQL NULL (QVariant()) and never keeps an earlier value of the parameter.

// `Campo` is a field's typed value as ConjuntoLinhas::value() gives it: NULL stays NULL, a text
// that is empty after trimming becomes NULL, anything else goes as it is (untrimmed text, numbers
// as numbers).
void ParamCampoOuNull(QVariantMap& Q, const QString& NomeParam, const QVariant& Campo);

// The trimmed text as a number written with a decimal comma ("7,6" → 7.6); blank → NULL. A
// text that is no such number (a point as separator, letters, thousands separators) throws
// ErroAplicacao naming the parameter and the text.
void ParamFloatOuNull(QVariantMap& Q, const QString& NomeParam, const QString& Valor);

// The trimmed text; blank → NULL.
void ParamStrOuNull(QVariantMap& Q, const QString& NomeParam, const QString& Valor);
