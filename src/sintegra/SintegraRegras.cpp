#include "SintegraRegras.h"

#include "SintegraFmt.h"

#include <array>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<std::u16string_view, 16> kOrdemDosTipos{
    u"10",  u"11", u"50",  u"51", u"53", u"54", u"60M",  u"60D",
    u"60R", u"61", u"61R", u"70", u"74", u"75", u"88DV", u"90"};

QString serieOuUm(QStringView Serie) {
    const QStringView s = Serie.trimmed();
    return s.isEmpty() ? u"1"_s : s.toString();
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
