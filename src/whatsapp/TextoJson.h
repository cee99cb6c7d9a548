#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

// Bridges between Qt texts and ordered JSON (request bodies keep their member order).
using Json = nlohmann::ordered_json;

// A text as a JSON string value.
Json jsonDeTexto(const QString& texto);
// Compact UTF-8 JSON with characters outside ASCII kept as characters.
QByteArray jsonCompacto(const Json& valor);
