#include "GravarTributo.h"

#include "BancoDados.h"
#include "ErroAplicacao.h"
#include "ErroConexao.h"
#include "ParametrosTributos.h"
#include "TabelaTributos.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The captions of the IBS/CBS values in table order; NF-e and NFC-e share some, so the
// document goes with them.
const QStringList& rotulosIBSCBS() {
    static const QStringList rotulos{
        u"Class. tributária (NF-e)"_s,
        u"Diferimento CBS (NF-e)"_s,
        u"Cód. créd. CBS"_s,
        u"Alíq. créd. CBS"_s,
        u"Diferimento IBS UF (NF-e)"_s,
        u"Diferimento IBS Mun. (NF-e)"_s,
        u"Cód. créd. IBS"_s,
        u"Alíq. créd. IBS"_s,
        u"Class. trib. regular"_s,
        u"Deduz créd. CBS"_s,
        u"Deduz créd. IBS"_s,
        u"Bem móvel usado"_s,
        u"Class. tributária (NFC-e)"_s,
        u"Diferimento CBS (NFC-e)"_s,
        u"Diferimento IBS UF (NFC-e)"_s,
        u"Diferimento IBS Mun. (NFC-e)"_s,
    };
    return rotulos;
}

QList<CampoEditor> montarCampos() {
    using T = CampoEditor::Tipo;
    QList<CampoEditor> campos{
        {u"descricao"_s, u"Descrição"_s, T::Texto, 600, false},
        {u"taxaicms_iss_contrib"_s, u"Taxa ICMS/ISS (Contrib)"_s, T::Texto, 40, false},
        {u"taxaicms_iss_fce_nfe"_s, u"Taxa ICMS/ISS CFe"_s, T::Texto, 40, false},
        {u"cstnfe"_s, u"CST NFe"_s, T::Texto, 40, false},
        {u"csosnnfe"_s, u"CSOSN NFe"_s, T::Texto, 40, false},
        {u"cstcfe"_s, u"CST CFe"_s, T::Texto, 40, false},
        {u"csosncfe"_s, u"CSOSN CFe"_s, T::Texto, 40, false},
        {u"ncm"_s, u"NCM"_s, T::Texto, 40, false},
        {u"cest"_s, u"CEST"_s, T::Texto, 40, false},
        {u"perccofins"_s, u"Cofins"_s, T::Taxa, 40, false},
        {u"cstcofins"_s, u"CST Cofins"_s, T::Texto, 40, false},
        {u"percpis"_s, u"Pis"_s, T::Taxa, 40, false},
        {u"cstpis"_s, u"CST Pis"_s, T::Texto, 40, false},
        {u"codbarra"_s, u"Cód. Barra"_s, T::Texto, 80, true},
        {u"cfopecf"_s, u"CFOP ECF"_s, T::Texto, 40, false},
        {u"cfopnf"_s, u"CFOP NFe"_s, T::Texto, 40, false},
    };
    // The IBS/CBS columns take their kind and width from their definitions in the table.
    static const QRegularExpression largura(u"CHAR\\((\\d+)\\)"_s);
    const QStringList& nomes = TabelaTributos::Campos();
    const QStringList definicoes = TabelaTributos::Definicoes().mid(1);
    for (int i = 0; i < nomes.size(); ++i) {
        const bool decimal = definicoes[i].startsWith(u"DECIMAL"_s);
        const int tamanho = decimal ? 0 : largura.match(definicoes[i]).captured(1).toInt();
        campos.append(
            {nomes[i], rotulosIBSCBS()[i], decimal ? T::Decimal : T::Texto, tamanho, false});
    }
    return campos;
}

// The value to store for a changed text; throws ErroAplicacao when it is not valid.
QVariant valorGravado(const CampoEditor& campo, const QString& texto) {
    if (campo.obrigatorio && texto.trimmed().isEmpty())
        throw ErroAplicacao(
            u"O campo \"%1\" é obrigatório: preencha-o antes de salvar."_s.arg(campo.rotulo));
    QVariantMap numero;
    switch (campo.tipo) {
    case CampoEditor::Tipo::Texto:
        // A cleared text is stored empty, not NULL (a null QString would bind NULL).
        return texto.isNull() ? QString::fromLatin1("") : texto;
    case CampoEditor::Tipo::Taxa:
        // Kept as text, but the apply reads it as a number with a decimal comma.
        ParamFloatOuNull(numero, campo.rotulo, texto);
        return texto.trimmed();
    case CampoEditor::Tipo::Decimal: {
        ParamFloatOuNull(numero, campo.rotulo, texto);
        const QVariant valor = numero.value(campo.rotulo);
        // DECIMAL(18,4) holds fourteen digits before the comma.
        if (!valor.isNull() && std::fabs(valor.toDouble()) >= 1e14) {
            throw ErroAplicacao(u"O valor \"%1\" de %2 é grande demais para ser gravado."_s.arg(
                texto.trimmed(), campo.rotulo));
        }
        return valor;
    }
    }
    return texto;
}

} // namespace

const QList<CampoEditor>& CamposEditor() {
    static const QList<CampoEditor> campos = montarCampos();
    return campos;
}

ConjuntoLinhas GravarTributo(const QSqlDatabase& dadosWeb, const RefLinha& linha,
                             const QMap<QString, QString>& valores) {
    bool idValido = false;
    const qlonglong id = linha.texto(u"id"_s).toLongLong(&idValido);
    if (!idValido) throw ErroAplicacao(u"O produto não tem identificação na nuvem."_s);

    QSqlDatabase nuvem = dadosWeb;
    // A failed link closed the connection: opened again here, as the driver's own reconnection
    // would, so that "Salvar" works again once the server is back.
    BancoDados::reabrir(nuvem);

    QStringList atribuicoes;
    QVariantMap parametros{{u"id"_s, id}};
    // Read on the first changed number: the decimals the table's own columns keep.
    std::optional<CasasDecimaisNuvem> casas;
    for (const CampoEditor& campo : CamposEditor()) {
        const auto valor = valores.constFind(campo.nome);
        if (valor == valores.cend() || *valor == linha.texto(campo.nome)) continue;
        const QVariant gravado = valorGravado(campo, *valor);
        if (gravado.typeId() == QMetaType::Double) {
            if (!casas) casas.emplace(nuvem);
            casas->conferir(campo.nome, gravado, campo.rotulo);
        }
        parametros.insert(campo.nome, gravado);
        // Names come from the list above, never from input.
        atribuicoes << u"`%1` = :%1"_s.arg(campo.nome);
    }
    atribuicoes << u"`ibs_cbs_sincronizado` = 1"_s;

    QSqlQuery q(nuvem);
    const QString sql = u"update tributos set %1 where id = :id"_s.arg(atribuicoes.join(u", "_s));
    bool ok = q.prepare(sql);
    if (ok) {
        for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
            q.bindValue(u':' + it.key(), it.value());
        ok = q.exec();
    }
    if (!ok) {
        // 1062: the unique key (cnpjrevenda, simples, codbarra) refused the new barcode.
        if (q.lastError().nativeErrorCode() == u"1062"_s) {
            throw ErroAplicacao(u"Já existe outro produto com o código de barras \"%1\" nesta "
                                u"revenda e regime tributário: use outro código de barras."_s.arg(
                                    valores.value(u"codbarra"_s)));
        }
        LancarErroInstrucao(q, u"Não foi possível gravar o produto na nuvem: "_s +
                                   q.lastError().text());
    }

    ConjuntoLinhas gravada =
        ConjuntoLinhas::consultar(nuvem, u"select * from tributos where id = :id"_s,
                                  {{u"id"_s, id}}, TabelaTributos::separadorDecimal);
    if (gravada.quantidadeLinhas() == 0) {
        throw ErroAplicacao(u"O produto não existe mais na nuvem: ele foi excluído depois de "
                            u"baixado. Baixe os produtos novamente."_s);
    }
    return gravada;
}
