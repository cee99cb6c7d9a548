#include "CnpjRevenda.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QString removechr2(const QString& texto) {
    // In this order: "R$" must go before "$" alone, so that its R goes with it.
    static const QStringList kRetirar = {
        u" "_s, u","_s, u"."_s, u"-"_s, u"/"_s, u"\\"_s, u"R$"_s, u"$"_s,
        u"["_s, u"]"_s, u"("_s, u")"_s, u"´"_s, u";"_s,  u":"_s,  u"»"_s,
    };
    QString limpo = texto;
    for (const QString& trecho : kRetirar)
        limpo.remove(trecho, Qt::CaseInsensitive);
    return limpo;
}
