#include "ExpressaoRelatorio.h"

#include "ErroAplicacao.h"
#include "LocaleBrasil.h"

#include <QDate>
#include <QLocale>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool ehNumerico(TipoCampo tipo) {
    return tipo == TipoCampo::Inteiro || tipo == TipoCampo::Decimal;
}

// Decimals a number format asks for: the zeros after its point.
int casasDecimais(const QString& formato, int decimaisPadrao) {
    if (formato.isEmpty()) return decimaisPadrao;
    const qsizetype ponto = formato.indexOf(u'.');
    return ponto < 0 ? 0 : int(formato.size() - ponto - 1);
}

QString formatarNumero(double valor, const QString& formato, int decimaisPadrao, bool agrupar) {
    const int decimais = casasDecimais(formato, decimaisPadrao);
    if (!formato.isEmpty()) agrupar = formato.contains(u',');
    QLocale local = localeBrasil();
    local.setNumberOptions(agrupar ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    // -0,00 reads as a fault on a report: a value that rounds to zero shows as zero.
    const double arredondado = std::abs(valor) < 0.5 * std::pow(10.0, -decimais) ? 0.0 : valor;
    return local.toString(arredondado, 'f', decimais);
}

} // namespace

QString formatarValorRelatorio(const QVariant& valor, const QString& formato) {
    if (!valor.isValid() || valor.isNull()) return {};
    switch (valor.typeId()) {
    case QMetaType::Double:
        return formatarNumero(valor.toDouble(), formato, 2, true);
    case QMetaType::LongLong:
    case QMetaType::Int:
        if (formato.isEmpty()) return QString::number(valor.toLongLong());
        return formatarNumero(valor.toDouble(), formato, 0, false);
    case QMetaType::QDate: {
        QString formatoQt = formato.isEmpty() ? u"dd/MM/yyyy"_s : formato;
        formatoQt.replace(u'm', u'M');
        return valor.toDate().toString(formatoQt);
    }
    default:
        return valor.toString();
    }
}

TextoCompilado::TextoCompilado(const QString& texto, const QString& formato,
                               const EscopoRelatorio& escopo, const QString& onde)
    : m_formato(formato) {
    auto falhar = [&](const QString& problema) {
        throw ErroAplicacao(u"Modelo de relatório: %1: %2 em \"%3\""_s.arg(onde, problema, texto));
    };
    auto campoDe = [&](const ConjuntoDados* conjunto, const QString& nome, const QString& expr) {
        if (!conjunto) falhar(u"[%1] precisa de uma seção com dados"_s.arg(expr));
        const int campo = conjunto->indiceCampo(nome);
        if (campo < 0) falhar(u"o campo %1 não existe em %2"_s.arg(nome, conjunto->nome()));
        return campo;
    };
    QString literal;
    auto fecharLiteral = [&] {
        if (!literal.isEmpty()) m_partes.append({Tipo::Literal, literal, nullptr, -1});
        literal.clear();
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c == u'[' && i + 1 < texto.size() && texto[i + 1] == u'[') {
            literal += u'[';
            ++i;
            continue;
        }
        if (c != u'[') {
            literal += c;
            continue;
        }
        const qsizetype fecha = texto.indexOf(u']', i);
        if (fecha < 0) falhar(u"falta \"]\""_s);
        const QString expr = texto.mid(i + 1, fecha - i - 1).trimmed();
        i = fecha;
        fecharLiteral();
        const QString maiusculas = expr.toUpper();
        Parte parte;
        if (maiusculas == u"PAGE"_s) {
            parte.tipo = Tipo::Pagina;
        } else if (maiusculas == u"PAGES"_s) {
            parte.tipo = Tipo::Paginas;
        } else if (maiusculas == u"COUNT"_s || maiusculas == u"COUNT()"_s) {
            parte.tipo = Tipo::Contagem;
            if (!escopo.secao) falhar(u"[COUNT] precisa de uma seção com dados"_s);
        } else if (maiusculas.startsWith(u"SUM("_s) && maiusculas.endsWith(u')')) {
            parte.tipo = Tipo::Soma;
            parte.campo = campoDe(escopo.secao, expr.mid(4, expr.size() - 5).trimmed(), expr);
            if (!ehNumerico(escopo.secao->campos()[parte.campo].tipo))
                falhar(u"SUM só soma campos numéricos"_s);
        } else if (expr.contains(u'.')) {
            const QString nome = expr.section(u'.', 0, 0).trimmed();
            parte.tipo = Tipo::Campo;
            parte.conjunto = escopo.conjuntos.value(nome.toLower());
            if (!parte.conjunto) falhar(u"o conjunto de dados %1 não existe"_s.arg(nome));
            parte.campo = campoDe(parte.conjunto, expr.section(u'.', 1).trimmed(), expr);
        } else if (escopo.variaveis.contains(expr.toLower())) {
            parte.tipo = Tipo::Literal;
            parte.literal = escopo.variaveis.value(expr.toLower());
        } else {
            parte.tipo = Tipo::Campo;
            parte.campo = campoDe(escopo.secao, expr, expr);
        }
        m_partes.append(parte);
    }
    fecharLiteral();
}

QVariant TextoCompilado::valorParte(const Parte& parte, const PosicaoRelatorio& posicao) const {
    switch (parte.tipo) {
    case Tipo::Literal:
        return parte.literal;
    case Tipo::Pagina:
        return qlonglong(posicao.pagina);
    case Tipo::Paginas:
        return qlonglong(posicao.paginas);
    case Tipo::Contagem:
        return qlonglong(posicao.fimIntervalo - posicao.inicioIntervalo);
    case Tipo::Soma: {
        const bool inteiro = posicao.conjunto->campos()[parte.campo].tipo == TipoCampo::Inteiro;
        double soma = 0;
        for (qsizetype r = posicao.inicioIntervalo; r < posicao.fimIntervalo; ++r)
            soma += posicao.conjunto->valor(r, parte.campo).toDouble();
        if (inteiro) return qlonglong(std::llround(soma));
        // The total is the amount the report shows, not the float sum with its binary noise
        // (2846434.38, not 2846434.379999973): a spreadsheet stores it as it is.
        const double mostrado = QString::number(soma, 'f', casasDecimais(m_formato, 2)).toDouble();
        return mostrado == 0 ? 0.0 : mostrado;
    }
    case Tipo::Campo: {
        // A dataset named in the expression shows its first row (the emitter's record);
        // the section's dataset its current row.
        const ConjuntoDados& conjunto = parte.conjunto ? *parte.conjunto : *posicao.conjunto;
        const QVariant& valor = conjunto.valor(parte.conjunto ? 0 : posicao.linha, parte.campo);
        // A missing amount reads as zero, as it counts in the sums: within one report a row
        // without ICMS and its group's total both show 0,00.
        if (!valor.isValid() && conjunto.campos()[parte.campo].tipo == TipoCampo::Decimal)
            return 0.0;
        return valor;
    }
    }
    return {};
}

QVariant TextoCompilado::valor(const PosicaoRelatorio& posicao) const {
    return m_partes.isEmpty() ? QVariant() : valorParte(m_partes[0], posicao);
}

QString TextoCompilado::texto(const PosicaoRelatorio& posicao) const {
    if (m_partes.size() == 1)
        return formatarValorRelatorio(valorParte(m_partes[0], posicao), m_formato);
    QString resultado;
    for (const Parte& parte : m_partes)
        resultado += formatarValorRelatorio(valorParte(parte, posicao),
                                            parte.tipo == Tipo::Literal ? QString() : m_formato);
    return resultado;
}
