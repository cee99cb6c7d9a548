#pragma once

#include <QString>
#include <QTime>

class ArquivoIni;

// Source of the inventory of register 74; stored in the settings as its ordinal, and kept as
// read even when the number matches no source.
enum class TSintegraInventarioModo : int {
    simPadrao = 0,
    simEstoqueAtual = 1,
    simTabelaInterna = 2
};

// Options of the Sintegra file generator, persisted in section "sintegra" of the settings
// file with one key per field, named as the field. Several are stored and shown only.
struct TSintegraOpcoes {
    QString Finalidade;
    QString Convenio;
    QString Natureza;
    bool Tipo50;
    bool Tipo51;
    bool Tipo53;
    bool Tipo54;
    bool Tipo60M;
    bool Tipo60D;
    bool Tipo60R;
    bool Tipo61;
    bool Tipo61R;
    bool Tipo70;
    bool Tipo71;
    bool Tipo74;
    bool Tipo85_86;
    bool Tipo88EAN;
    bool Tipo88SME;
    bool Tipo88ST;
    bool Tipo88DV;
    bool NfVendaSemSeriacao;
    bool NfCompraSemSeriacao;
    bool SepararPorEstado;
    bool CreditoEnergia;
    bool ServicoCFOP933;
    bool CreditoIcmsCompra;
    bool SomarIpiTotal;
    bool EntradaSemIcmsIsentas;
    bool FiltrarPorAutorizacao;
    TSintegraInventarioModo InventarioModo;
    bool CopiarXML;
    bool Agendar;
    int DiaMes;
    QTime Hora;
    bool IncluirNoEnvioZorav3;
    QString UltimaExecucaoAgendada;

    TSintegraOpcoes() { Defaults(); }

    // Every field back to its default.
    void Defaults();

    bool operator==(const TSintegraOpcoes&) const = default;
};

// The settings section and the text form of `Hora` (the Brazilian long time form, 06:00:00).
inline constexpr auto kSintegraSecao = u"sintegra";
inline constexpr auto kSintegraFormatoHora = u"HH:mm:ss";

// Fills `Op` from the settings: the defaults, then every key that holds a readable value.
// Without a settings file (`Ini` null) `Op` gets the defaults.
void SintegraCarregarOpcoes(const ArquivoIni* Ini, TSintegraOpcoes& Op);

// Writes all the options into the settings; nothing without a settings file. Raises ErroAplicacao
// when the file cannot be written.
void SintegraSalvarOpcoes(ArquivoIni* Ini, const TSintegraOpcoes& Op);
