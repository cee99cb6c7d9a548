#include "TextoJson.h"

Json jsonDeTexto(const QString& texto) {
    return texto.toStdString();
}

QByteArray jsonCompacto(const Json& valor) {
    return QByteArray::fromStdString(valor.dump(-1, ' ', false, Json::error_handler_t::replace));
}
