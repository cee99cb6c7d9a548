#include "SintegraRegras.h"

#include "SintegraFmt.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<std::u16string_view, 16> kOrdemDosTipos{
    u"10",  u"11", u"50",  u"51", u"53", u"54", u"60M",  u"60D",
    u"60R", u"61", u"61R", u"70", u"74", u"75", u"88DV", u"90"};

QString serieOuUm(QStringView Serie) {
    const QStringView s = Serie.trimmed();
    return s.isEmpty() ? u"1"_s : s.toString();
}

// A decimal number: its digits, least significant first, and how many of them follow the point.
struct Decimal {
    std::vector<int> digitos;
    int casas = 0;
    bool negativo = false;
};

// Reads "[-]digits[.digits]", blanks around it allowed.
std::optional<Decimal> lerDecimal(QStringView texto) {
    QStringView t = texto.trimmed();
    Decimal d;
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
        d.negativo = t.front() == u'-';
        t = t.sliced(1);
    }
    bool ponto = false;
    for (const QChar c : t) {
        if (c == u'.' && !ponto) {
            ponto = true;
        } else if (c >= u'0' && c <= u'9') {
            d.digitos.push_back(c.unicode() - u'0');
            d.casas += ponto;
        } else {
            return std::nullopt;
        }
    }
    if (d.digitos.empty()) return std::nullopt;
    std::reverse(d.digitos.begin(), d.digitos.end());
    return d;
}

// The exact product, digit by digit: no fixed width holds every amount a column may give, and
// the amounts of a shop have few digits.
Decimal multiplicar(const Decimal& a, const Decimal& b) {
    Decimal p;
    p.digitos.assign(a.digitos.size() + b.digitos.size(), 0);
    for (std::size_t i = 0; i < a.digitos.size(); ++i)
        for (std::size_t j = 0; j < b.digitos.size(); ++j)
            p.digitos[i + j] += a.digitos[i] * b.digitos[j];
    int vaiUm = 0;
    for (int& digito : p.digitos) {
        digito += vaiUm;
        vaiUm = digito / 10;
        digito %= 10;
    }
    p.casas = a.casas + b.casas;
    p.negativo = a.negativo != b.negativo;
    return p;
}

// The number rounded to `casas` decimals, halves away from zero: the first digit dropped
// decides, as the number is exact.
Decimal arredondar(Decimal d, int casas) {
    if (d.casas < casas) {
        d.digitos.insert(d.digitos.begin(), std::size_t(casas - d.casas), 0);
    } else if (d.casas > casas) {
        const auto cortados = std::size_t(d.casas - casas);
        bool paraCima = d.digitos[cortados - 1] >= 5;
        d.digitos.erase(d.digitos.begin(), d.digitos.begin() + std::ptrdiff_t(cortados));
        for (std::size_t i = 0; paraCima; ++i) {
            if (i == d.digitos.size()) d.digitos.push_back(0);
            paraCima = ++d.digitos[i] == 10;
            if (paraCima) d.digitos[i] = 0;
        }
    }
    d.casas = casas;
    return d;
}

// The double nearest to the decimal.
double paraDouble(const Decimal& d) {
    std::string texto = "0";
    texto.reserve(d.digitos.size() + 2);
    for (std::size_t i = d.digitos.size(); i-- > 0;) {
        if (i + 1 == std::size_t(d.casas)) texto += '.';
        texto += char('0' + d.digitos[i]);
    }
    double valor = 0;
    std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    return d.negativo && valor != 0 ? -valor : valor;
}

} // namespace

QString SintegraSerieDoc(QStringView Serie, QStringView Modelo, bool Saida,
                         const TSintegraOpcoes& Op) {
    const QStringView modelo = Modelo.trimmed();
    if (modelo.compare(u"65", Qt::CaseInsensitive) == 0) return u"D"_s;
    if (modelo.compare(u"55", Qt::CaseInsensitive) == 0) return serieOuUm(Serie);
    if (Saida ? Op.NfVendaSemSeriacao : Op.NfCompraSemSeriacao) return u"   "_s;
    return serieOuUm(Serie);
}

QString SintegraSituacaoNF(QStringView Status) {
    if (Status.isEmpty() || Status == u"N" || Status == u"E" || Status == u"I") return u"N"_s;
    if (Status == u"S" || Status == u"C" || Status == u"X") return u"S"_s;
    return Status.first(1).toString();
}

TSintegraRateio SintegraRateioValores(double Valor, double Base, const TSintegraOpcoes& Op) {
    TSintegraRateio r;
    if (Base <= 0.009) (Op.EntradaSemIcmsIsentas ? r.Isentas : r.Outras) = Valor;
    return r;
}

QString SintegraCfop(QStringView Cfop) {
    const QString digitos = SintegraSoDigitos(Cfop);
    return digitos.size() > 4 ? digitos.right(4) : digitos;
}

QString SintegraModalidadeFrete(QStringView Tomador) {
    const QStringView t = Tomador.trimmed();
    if (t == u"0") return u"1"_s;
    if (t == u"3") return u"2"_s;
    return u"0"_s;
}

double SintegraValorInventario(QStringView Quantidade, QStringView CustoUnitario) {
    const std::optional<Decimal> qtd = lerDecimal(Quantidade);
    const std::optional<Decimal> custo = lerDecimal(CustoUnitario);
    if (!qtd || !custo) return std::numeric_limits<double>::quiet_NaN();
    return paraDouble(arredondar(multiplicar(*qtd, *custo), 2));
}

int SintegraOrdemDoTipo(QStringView Tipo) {
    for (std::size_t i = 0; i < kOrdemDosTipos.size(); ++i)
        if (Tipo == QStringView(kOrdemDosTipos[i])) return int(i);
    return -1;
}

int SintegraQuantidadeDeTipos() {
    return int(kOrdemDosTipos.size());
}

double SintegraAliquotaIcms(QStringView Codigo, double Aliquota) {
    return Codigo.trimmed().startsWith(u'S', Qt::CaseInsensitive) ? 0.0 : Aliquota;
}

QStringList SintegraLinhas90(const QHash<QString, int>& Contagem, qsizetype LinhasAntes,
                             QStringView CNPJ, QStringView IE) {
    const auto conta = [&](const char16_t* tipo) {
        return Contagem.value(QStringView(tipo).toString(), 0);
    };
    QStringList blocos;
    const auto bloco = [&](QStringView tipo, qsizetype qtd) {
        if (qtd > 0) blocos << tipo.toString() + SintegraIntZero(int(qtd), 8);
    };
    for (const char16_t* tipo : {u"50", u"51", u"53", u"54"})
        bloco(tipo, conta(tipo));
    bloco(u"60", conta(u"60M") + conta(u"60A") + conta(u"60D") + conta(u"60R"));
    bloco(u"61", conta(u"61") + conta(u"61R"));
    for (const char16_t* tipo : {u"70", u"71", u"74", u"75", u"85", u"86"})
        bloco(tipo, conta(tipo));
    bloco(u"88", conta(u"88DV") + conta(u"88EAN"));

    constexpr qsizetype kBlocosPorLinha = 9;
    const qsizetype linhas90 = (blocos.size() + kBlocosPorLinha) / kBlocosPorLinha;
    blocos << u"99"_s + SintegraIntZero(int(LinhasAntes + linhas90), 8);

    QStringList linhas;
    for (qsizetype i = 0; i < blocos.size(); i += kBlocosPorLinha) {
        linhas << FmtReg90Linha(CNPJ, IE, blocos.mid(i, kBlocosPorLinha).join(QString()),
                                int(linhas90));
    }
    return linhas;
}
