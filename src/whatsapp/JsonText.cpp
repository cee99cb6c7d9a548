#include "JsonText.h"

Json jsonString(const QString& text) {
    return text.toStdString();
}

QByteArray compactJson(const Json& value) {
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}
