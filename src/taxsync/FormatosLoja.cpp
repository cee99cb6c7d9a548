#include "FormatosLoja.h"

#include "LocaleBrasil.h"

using namespace Qt::StringLiterals;

namespace FormatosLoja {

QString dataHora(const QDateTime& momento) {
    const QLocale& loja = localeBrasil();
    return loja.toString(momento.date(), QLocale::ShortFormat) + u" - "_s +
           loja.toString(momento.time(), u"HH:mm:ss"_s);
}

QString percentual(double valor) {
    QString texto = QString::number(valor, 'f', 2);
    while (texto.endsWith(u'0'))
        texto.chop(1);
    if (texto.endsWith(u'.')) texto.chop(1);
    if (texto.startsWith(u"0"_s)) texto.remove(0, 1); // "0.25" → ".25", "0" → ""
    if (texto.startsWith(u"-0"_s)) texto.remove(1, 1);
    return texto.replace(u'.', localeBrasil().decimalPoint()) + u'%';
}

} // namespace FormatosLoja
