#include "SintegraOpcoes.h"

#include "IniFile.h"

using namespace Qt::StringLiterals;

void TSintegraOpcoes::Defaults() {
    Finalidade = u"1"_s;
    Convenio = u"3"_s;
    Natureza = u"3"_s;
    Tipo50 = true;
    Tipo51 = true;
    Tipo53 = true;
    Tipo54 = true;
    Tipo60M = false;
    Tipo60D = false;
    Tipo60R = true;
    Tipo61 = true;
    Tipo61R = false;
    Tipo70 = true;
    Tipo71 = false;
    Tipo74 = false;
    Tipo85_86 = false;
    Tipo88EAN = false;
    Tipo88SME = false;
    Tipo88ST = false;
    Tipo88DV = true;
    NfVendaSemSeriacao = true;
    NfCompraSemSeriacao = false;
    SepararPorEstado = false;
    CreditoEnergia = false;
    ServicoCFOP933 = false;
    CreditoIcmsCompra = false;
    SomarIpiTotal = false;
    EntradaSemIcmsIsentas = false;
    FiltrarPorAutorizacao = true;
    InventarioModo = TSintegraInventarioModo::simPadrao;
    CopiarXML = false;
    Agendar = false;
    DiaMes = 5;
    Hora = QTime(6, 0, 0, 0);
    IncluirNoEnvioZorav3 = true;
    UltimaExecucaoAgendada.clear();
}

namespace {

// Calls `visit(key, field)` for every option, in the order of the settings section; the key is
// the field's name.
template <typename Options, typename Visitor> void forEachOption(Options& op, Visitor&& visit) {
#define QUARVEL_OPTION(name) visit(QStringLiteral(#name), op.name)
    QUARVEL_OPTION(Finalidade);
    QUARVEL_OPTION(Convenio);
    QUARVEL_OPTION(Natureza);
    QUARVEL_OPTION(Tipo50);
    QUARVEL_OPTION(Tipo51);
    QUARVEL_OPTION(Tipo53);
    QUARVEL_OPTION(Tipo54);
    QUARVEL_OPTION(Tipo60M);
    QUARVEL_OPTION(Tipo60D);
    QUARVEL_OPTION(Tipo60R);
    QUARVEL_OPTION(Tipo61);
    QUARVEL_OPTION(Tipo61R);
    QUARVEL_OPTION(Tipo70);
    QUARVEL_OPTION(Tipo71);
    QUARVEL_OPTION(Tipo74);
    QUARVEL_OPTION(Tipo85_86);
    QUARVEL_OPTION(Tipo88EAN);
    QUARVEL_OPTION(Tipo88SME);
    QUARVEL_OPTION(Tipo88ST);
    QUARVEL_OPTION(Tipo88DV);
    QUARVEL_OPTION(NfVendaSemSeriacao);
    QUARVEL_OPTION(NfCompraSemSeriacao);
    QUARVEL_OPTION(SepararPorEstado);
    QUARVEL_OPTION(CreditoEnergia);
    QUARVEL_OPTION(ServicoCFOP933);
    QUARVEL_OPTION(CreditoIcmsCompra);
    QUARVEL_OPTION(SomarIpiTotal);
    QUARVEL_OPTION(EntradaSemIcmsIsentas);
    QUARVEL_OPTION(FiltrarPorAutorizacao);
    QUARVEL_OPTION(InventarioModo);
    QUARVEL_OPTION(CopiarXML);
    QUARVEL_OPTION(Agendar);
    QUARVEL_OPTION(DiaMes);
    QUARVEL_OPTION(Hora);
    QUARVEL_OPTION(IncluirNoEnvioZorav3);
    QUARVEL_OPTION(UltimaExecucaoAgendada);
#undef QUARVEL_OPTION
}

// The stored time: hours and minutes, with or without seconds, one or two digits each.
QTime parseHora(const QString& text) {
    const QString t = text.trimmed();
    for (const auto format : {u"H:m:s", u"H:m"}) {
        const QTime time = QTime::fromString(t, QString::fromUtf16(format));
        if (time.isValid()) return time;
    }
    return {};
}

struct Loader {
    const IniFile& ini;
    const QString section = QString::fromUtf16(kSintegraSecao);

    void operator()(const QString& key, QString& value) const {
        value = ini.readString(section, key, value);
    }
    void operator()(const QString& key, bool& value) const {
        value = ini.readBool(section, key, value);
    }
    void operator()(const QString& key, int& value) const {
        value = ini.readInteger(section, key, value);
    }
    void operator()(const QString& key, TSintegraInventarioModo& value) const {
        value = TSintegraInventarioModo(ini.readInteger(section, key, int(value)));
    }
    void operator()(const QString& key, QTime& value) const {
        if (const QTime read = parseHora(ini.readString(section, key)); read.isValid())
            value = read;
    }
};

struct Saver {
    IniFile& ini;
    const QString section = QString::fromUtf16(kSintegraSecao);

    void operator()(const QString& key, const QString& value) const {
        ini.writeString(section, key, value);
    }
    void operator()(const QString& key, bool value) const { ini.writeBool(section, key, value); }
    void operator()(const QString& key, int value) const { ini.writeInteger(section, key, value); }
    void operator()(const QString& key, TSintegraInventarioModo value) const {
        ini.writeInteger(section, key, int(value));
    }
    void operator()(const QString& key, const QTime& value) const {
        ini.writeString(section, key, value.toString(QString::fromUtf16(kSintegraFormatoHora)));
    }
};

} // namespace

void SintegraCarregarOpcoes(const IniFile* Ini, TSintegraOpcoes& Op) {
    Op.Defaults();
    if (!Ini) return;
    forEachOption(Op, Loader{*Ini});
}

void SintegraSalvarOpcoes(IniFile* Ini, const TSintegraOpcoes& Op) {
    if (!Ini) return;
    forEachOption(Op, Saver{*Ini});
}
