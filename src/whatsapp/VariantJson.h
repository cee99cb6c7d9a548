#pragma once

#include "TextoJson.h"

#include <QVariant>
#include <cstdint>

// Conversions of loose values (QVariant) into the JSON members of the gateway's request bodies.

// The value as a 32-bit integer; raises ErroAplicacao when it is none or lies outside that range.
int32_t VarToInt(const QVariant& V);
// The value as a double; raises ErroAplicacao when it is no number.
double VarToFloat(const QVariant& V);
// A JSON value by the value's type: nothing or a null becomes null, a signed integer a number
// (32-bit), a floating-point value a number, a date or date-time the ISO 8601 text of its
// clock value taken as UTC, a Boolean true or false, a list an array of the converted
// elements, anything else its text.
Json VariantToJSON(const QVariant& V);
