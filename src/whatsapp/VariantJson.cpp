#include "VariantJson.h"

#include "ErroAplicacao.h"

#include <QDateTime>
#include <limits>

using namespace Qt::StringLiterals;

int32_t VarToInt(const QVariant& V) {
    bool ok = false;
    const qlonglong valor = V.toLongLong(&ok);
    if (!ok) throw ErroAplicacao(u"O valor \"%1\" não é um número inteiro."_s.arg(V.toString()));
    if (valor < std::numeric_limits<int32_t>::min() || valor > std::numeric_limits<int32_t>::max())
        throw ErroAplicacao(
            u"O valor %1 está fora da faixa de um inteiro de 32 bits."_s.arg(valor));
    return static_cast<int32_t>(valor);
}

double VarToFloat(const QVariant& V) {
    bool ok = false;
    const double valor = V.toDouble(&ok);
    if (!ok) throw ErroAplicacao(u"O valor \"%1\" não é um número."_s.arg(V.toString()));
    return valor;
}

namespace {

QString isoUtc(const QDateTime& momento) {
    // The clock value as it stands, written as UTC.
    QDateTime utc(momento.date(), momento.time(), Qt::UTC);
    return utc.toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"_s);
}

} // namespace

Json VariantToJSON(const QVariant& V) {
    if (!V.isValid() || V.isNull()) return nullptr;
    switch (V.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Json lista = Json::array();
        for (const QVariant& elemento : V.toList())
            lista.push_back(VariantToJSON(elemento));
        return lista;
    }
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
        return VarToInt(V);
    case QMetaType::Float:
    case QMetaType::Double:
        return VarToFloat(V);
    case QMetaType::QDate:
        return jsonDeTexto(isoUtc(V.toDate().startOfDay()));
    case QMetaType::QDateTime:
        return jsonDeTexto(isoUtc(V.toDateTime()));
    case QMetaType::Bool:
        return V.toBool();
    case QMetaType::Nullptr:
    case QMetaType::VoidStar:
    case QMetaType::QObjectStar:
        return nullptr;
    default:
        return jsonDeTexto(V.toString());
    }
}
