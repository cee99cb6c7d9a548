#include "SintegraOpcoes.h"

#include "ArquivoIni.h"
#include "ErroAplicacao.h"
#include "SintegraTestSupport.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class SintegraOpcoesTest : public ::testing::Test {
protected:
    QString caminho() const { return m_pasta.filePath(u"quarvel.ini"_s); }

    QStringList lerLinhas() const {
        QFile f(caminho());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Options that differ from the defaults in every field.
    static TSintegraOpcoes todasAlteradas() {
        TSintegraOpcoes op;
        op.Finalidade = u"5"_s;
        op.Convenio = u"2"_s;
        op.Natureza = u"1"_s;
        for (bool* b : {&op.Tipo50,
                        &op.Tipo51,
                        &op.Tipo53,
                        &op.Tipo54,
                        &op.Tipo60M,
                        &op.Tipo60D,
                        &op.Tipo60R,
                        &op.Tipo61,
                        &op.Tipo61R,
                        &op.Tipo70,
                        &op.Tipo71,
                        &op.Tipo74,
                        &op.Tipo85_86,
                        &op.Tipo88EAN,
                        &op.Tipo88SME,
                        &op.Tipo88ST,
                        &op.Tipo88DV,
                        &op.NfVendaSemSeriacao,
                        &op.NfCompraSemSeriacao,
                        &op.SepararPorEstado,
                        &op.CreditoEnergia,
                        &op.ServicoCFOP933,
                        &op.CreditoIcmsCompra,
                        &op.SomarIpiTotal,
                        &op.EntradaSemIcmsIsentas,
                        &op.FiltrarPorAutorizacao,
                        &op.CopiarXML,
                        &op.Agendar,
                        &op.IncluirNoEnvioZorav3})
            *b = !*b;
        op.InventarioModo = TSintegraInventarioModo::simTabelaInterna;
        op.DiaMes = 28;
        op.Hora = QTime(18, 45, 10);
        op.UltimaExecucaoAgendada = u"31/03/2024 06:00:00"_s;
        return op;
    }

    QTemporaryDir m_pasta;
};

TEST_F(SintegraOpcoesTest, SemArquivoDeConfiguracaoCarregarDaOsPadroesEGravarNada) {
    TSintegraOpcoes op = todasAlteradas();
    SintegraCarregarOpcoes(nullptr, op);
    EXPECT_TRUE(op == TSintegraOpcoes());
    EXPECT_EQ(op.Hora, QTime(6, 0, 0, 0));
    SintegraSalvarOpcoes(nullptr, todasAlteradas());
}

TEST_F(SintegraOpcoesTest, ArquivoAusenteOuSecaoVaziaDaOsPadroes) {
    ArquivoIni ini(caminho());
    TSintegraOpcoes op = todasAlteradas();
    SintegraCarregarOpcoes(&ini, op);
    EXPECT_TRUE(op == TSintegraOpcoes());

    gravarArquivo(caminho(), "[config]\ncnpj=1\n[sintegra]\n[FB]\nTipo50=0\n");
    op = todasAlteradas();
    SintegraCarregarOpcoes(&ini, op);
    EXPECT_TRUE(op == TSintegraOpcoes());
}

TEST_F(SintegraOpcoesTest, PadroesGravadosTemTodaChaveEmOrdem) {
    // The form of the time must not follow the machine's locale.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ArquivoIni ini(caminho());
    SintegraSalvarOpcoes(&ini, TSintegraOpcoes());
    QLocale::setDefault(antes);

    const QStringList esperado = {
        u"[sintegra]"_s,
        u"Finalidade=1"_s,
        u"Convenio=3"_s,
        u"Natureza=3"_s,
        u"Tipo50=1"_s,
        u"Tipo51=1"_s,
        u"Tipo53=1"_s,
        u"Tipo54=1"_s,
        u"Tipo60M=0"_s,
        u"Tipo60D=0"_s,
        u"Tipo60R=1"_s,
        u"Tipo61=1"_s,
        u"Tipo61R=0"_s,
        u"Tipo70=1"_s,
        u"Tipo71=0"_s,
        u"Tipo74=0"_s,
        u"Tipo85_86=0"_s,
        u"Tipo88EAN=0"_s,
        u"Tipo88SME=0"_s,
        u"Tipo88ST=0"_s,
        u"Tipo88DV=1"_s,
        u"NfVendaSemSeriacao=1"_s,
        u"NfCompraSemSeriacao=0"_s,
        u"SepararPorEstado=0"_s,
        u"CreditoEnergia=0"_s,
        u"ServicoCFOP933=0"_s,
        u"CreditoIcmsCompra=0"_s,
        u"SomarIpiTotal=0"_s,
        u"EntradaSemIcmsIsentas=0"_s,
        u"FiltrarPorAutorizacao=1"_s,
        u"InventarioModo=0"_s,
        u"CopiarXML=0"_s,
        u"Agendar=0"_s,
        u"DiaMes=5"_s,
        u"Hora=06:00:00"_s,
        u"IncluirNoEnvioZorav3=1"_s,
        u"UltimaExecucaoAgendada="_s,
    };
    EXPECT_EQ(lerLinhas(), esperado);
}

TEST_F(SintegraOpcoesTest, OpcoesGravadasVoltamEGravamDeNovoSemMudanca) {
    ArquivoIni ini(caminho());
    const TSintegraOpcoes gravado = todasAlteradas();
    SintegraSalvarOpcoes(&ini, gravado);
    const QStringList primeiraGravacao = lerLinhas();

    TSintegraOpcoes carregado;
    SintegraCarregarOpcoes(&ini, carregado);
    EXPECT_TRUE(carregado == gravado);
    EXPECT_EQ(carregado.Hora, QTime(18, 45, 10));

    SintegraSalvarOpcoes(&ini, carregado);
    EXPECT_EQ(lerLinhas(), primeiraGravacao);
}

TEST_F(SintegraOpcoesTest, ValoresIlegiveisMantemSeusPadroes) {
    gravarArquivo(caminho(), "[Sintegra]\n"
                             "Tipo50=false\n"
                             "Tipo51=0\n"
                             "Tipo60M=2\n"
                             "Tipo54= 0 \n"
                             "InventarioModo=7\n"
                             "DiaMes=abc\n"
                             "Hora=25:00\n"
                             "Finalidade=\n");
    ArquivoIni ini(caminho());
    TSintegraOpcoes op;
    SintegraCarregarOpcoes(&ini, op);
    EXPECT_TRUE(op.Tipo50);  // a word is no integer
    EXPECT_FALSE(op.Tipo51); // 0 is false
    EXPECT_TRUE(op.Tipo60M); // any other integer is true
    EXPECT_FALSE(op.Tipo54);
    EXPECT_EQ(int(op.InventarioModo), 7); // kept as read, no range check
    EXPECT_EQ(op.DiaMes, 5);
    EXPECT_EQ(op.Hora, QTime(6, 0));
    EXPECT_EQ(op.Finalidade, QString()); // an empty text is a text
}

TEST_F(SintegraOpcoesTest, HoraDoDiaLidaNasFormasBrasileiras) {
    struct Caso {
        QByteArray gravado;
        QTime esperado;
    };
    const Caso casos[] = {
        {"06:00:00", QTime(6, 0)}, {"7:30", QTime(7, 30)},    {"23:59:59", QTime(23, 59, 59)},
        {"9:5:3", QTime(9, 5, 3)}, {"", QTime(6, 0)},         {"6 PM", QTime(6, 0)},
        {"12h30", QTime(6, 0)},    {"24:00:00", QTime(6, 0)},
    };
    for (const Caso& c : casos) {
        gravarArquivo(caminho(), "[sintegra]\nHora=" + c.gravado + "\n");
        ArquivoIni ini(caminho());
        TSintegraOpcoes op;
        SintegraCarregarOpcoes(&ini, op);
        EXPECT_EQ(op.Hora, c.esperado) << c.gravado.constData();
    }
}

TEST_F(SintegraOpcoesTest, ArquivoQueNaoPodeSerGravadoLevantaParaQuemChamou) {
    ArquivoIni ini(m_pasta.filePath(u"sem-pasta/quarvel.ini"_s));
    EXPECT_THROW(SintegraSalvarOpcoes(&ini, TSintegraOpcoes()), ErroAplicacao);
}

} // namespace
