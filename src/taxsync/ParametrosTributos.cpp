#include "ParametrosTributos.h"

#include "ErroAplicacao.h"

#include <QRegularExpression>
#include <cmath>

using namespace Qt::StringLiterals;

void ParamCampoOuNull(QVariantMap& Q, const QString& NomeParam, const QVariant& Campo) {
    const bool vazio = Campo.isNull() || (Campo.metaType().id() == QMetaType::QString &&
                                          Campo.toString().trimmed().isEmpty());
    Q.insert(NomeParam, vazio ? QVariant() : Campo);
}

void ParamFloatOuNull(QVariantMap& Q, const QString& NomeParam, const QString& Valor) {
    const QString texto = Valor.trimmed();
    if (texto.isEmpty()) {
        Q.insert(NomeParam, QVariant());
        return;
    }
    // Digits with an optional sign, one decimal comma and an exponent, and nothing else.
    static const QRegularExpression numero(u"^[+-]?(\\d+(,\\d*)?|,\\d+)([eE][+-]?\\d+)?$"_s);
    bool ok = numero.match(texto).hasMatch();
    const double valor = ok ? QString(texto).replace(u',', u'.').toDouble(&ok) : 0.0;
    if (!ok || !std::isfinite(valor)) {
        throw ErroAplicacao(u"O valor \"%1\" de %2 não é um número válido: use vírgula como "
                            u"separador decimal (por exemplo 7,6)."_s.arg(texto, NomeParam));
    }
    Q.insert(NomeParam, valor);
}

void ParamStrOuNull(QVariantMap& Q, const QString& NomeParam, const QString& Valor) {
    const QString texto = Valor.trimmed();
    Q.insert(NomeParam, texto.isEmpty() ? QVariant() : QVariant(texto));
}
