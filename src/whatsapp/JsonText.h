#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

// Bridges between Qt texts and ordered JSON (request bodies keep their member order).
using Json = nlohmann::ordered_json;

// A text as a JSON string value.
Json jsonString(const QString& text);
// The text of a JSON value: a string as it is, anything else as compact JSON.
QString jsonValueText(const Json& value);
// Compact UTF-8 JSON with characters outside ASCII kept as characters.
QByteArray compactJson(const Json& value);
// Parses a reply; a discarded value (is_discarded()) when it is not JSON.
Json parseJsonOrDiscard(const QByteArray& text);
