#include "SintegraOpcoes.h"

#include "ArquivoIni.h"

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

// Calls `visitar(key, field)` for every option, in the order of the settings section; the key is
// the field's name.
template <typename Opcoes, typename Visitante> void paraCadaOpcao(Opcoes& op, Visitante&& visitar) {
#define QUARVEL_OPCAO(nome) visitar(QStringLiteral(#nome), op.nome)
    QUARVEL_OPCAO(Finalidade);
    QUARVEL_OPCAO(Convenio);
    QUARVEL_OPCAO(Natureza);
    QUARVEL_OPCAO(Tipo50);
    QUARVEL_OPCAO(Tipo51);
    QUARVEL_OPCAO(Tipo53);
    QUARVEL_OPCAO(Tipo54);
    QUARVEL_OPCAO(Tipo60M);
    QUARVEL_OPCAO(Tipo60D);
    QUARVEL_OPCAO(Tipo60R);
    QUARVEL_OPCAO(Tipo61);
    QUARVEL_OPCAO(Tipo61R);
    QUARVEL_OPCAO(Tipo70);
    QUARVEL_OPCAO(Tipo71);
    QUARVEL_OPCAO(Tipo74);
    QUARVEL_OPCAO(Tipo85_86);
    QUARVEL_OPCAO(Tipo88EAN);
    QUARVEL_OPCAO(Tipo88SME);
    QUARVEL_OPCAO(Tipo88ST);
    QUARVEL_OPCAO(Tipo88DV);
    QUARVEL_OPCAO(NfVendaSemSeriacao);
    QUARVEL_OPCAO(NfCompraSemSeriacao);
    QUARVEL_OPCAO(SepararPorEstado);
    QUARVEL_OPCAO(CreditoEnergia);
    QUARVEL_OPCAO(ServicoCFOP933);
    QUARVEL_OPCAO(CreditoIcmsCompra);
    QUARVEL_OPCAO(SomarIpiTotal);
    QUARVEL_OPCAO(EntradaSemIcmsIsentas);
    QUARVEL_OPCAO(FiltrarPorAutorizacao);
    QUARVEL_OPCAO(InventarioModo);
    QUARVEL_OPCAO(CopiarXML);
    QUARVEL_OPCAO(Agendar);
    QUARVEL_OPCAO(DiaMes);
    QUARVEL_OPCAO(Hora);
    QUARVEL_OPCAO(IncluirNoEnvioZorav3);
    QUARVEL_OPCAO(UltimaExecucaoAgendada);
#undef QUARVEL_OPCAO
}

// The stored time: hours and minutes, with or without seconds, one or two digits each.
QTime lerHora(const QString& texto) {
    const QString t = texto.trimmed();
    for (const auto formato : {u"H:m:s", u"H:m"}) {
        const QTime hora = QTime::fromString(t, QString::fromUtf16(formato));
        if (hora.isValid()) return hora;
    }
    return {};
}

struct Carregador {
    const ArquivoIni& ini;
    const QString secao = QString::fromUtf16(kSintegraSecao);

    void operator()(const QString& chave, QString& valor) const {
        valor = ini.lerTexto(secao, chave, valor);
    }
    void operator()(const QString& chave, bool& valor) const {
        valor = ini.lerBooleano(secao, chave, valor);
    }
    void operator()(const QString& chave, int& valor) const {
        valor = ini.lerInteiro(secao, chave, valor);
    }
    void operator()(const QString& chave, TSintegraInventarioModo& valor) const {
        valor = TSintegraInventarioModo(ini.lerInteiro(secao, chave, int(valor)));
    }
    void operator()(const QString& chave, QTime& valor) const {
        if (const QTime lida = lerHora(ini.lerTexto(secao, chave)); lida.isValid()) valor = lida;
    }
};

struct Gravador {
    ArquivoIni& ini;
    const QString secao = QString::fromUtf16(kSintegraSecao);

    void operator()(const QString& chave, const QString& valor) const {
        ini.gravarTexto(secao, chave, valor);
    }
    void operator()(const QString& chave, bool valor) const {
        ini.gravarBooleano(secao, chave, valor);
    }
    void operator()(const QString& chave, int valor) const {
        ini.gravarInteiro(secao, chave, valor);
    }
    void operator()(const QString& chave, TSintegraInventarioModo valor) const {
        ini.gravarInteiro(secao, chave, int(valor));
    }
    void operator()(const QString& chave, const QTime& valor) const {
        ini.gravarTexto(secao, chave, valor.toString(QString::fromUtf16(kSintegraFormatoHora)));
    }
};

} // namespace

void SintegraCarregarOpcoes(const ArquivoIni* Ini, TSintegraOpcoes& Op) {
    Op.Defaults();
    if (!Ini) return;
    paraCadaOpcao(Op, Carregador{*Ini});
}

void SintegraSalvarOpcoes(ArquivoIni* Ini, const TSintegraOpcoes& Op) {
    if (!Ini) return;
    paraCadaOpcao(Op, Gravador{*Ini});
}
