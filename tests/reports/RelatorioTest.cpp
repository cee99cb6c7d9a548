// The report layer on its own: templates and their faults, expressions and formats, datasets,
// and the PDF and XLSX files written for a small grouped report.
#include "ArquivosRelatorio.h"
#include "BancosTeste.h"
#include "ConjuntoDados.h"
#include "ErroAplicacao.h"
#include "ExpressaoRelatorio.h"
#include "GeradorRelatorio.h"
#include "ModeloRelatorio.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Sales of three products in two groups; one row without a date.
ConjuntoDados vendas() {
    ConjuntoDados conjunto(u"vendas"_s, {{u"GRUPO"_s, TipoCampo::Texto, 1},
                                         {u"NOME"_s, TipoCampo::Texto, 0},
                                         {u"VALOR"_s, TipoCampo::Decimal, 0},
                                         {u"QTD"_s, TipoCampo::Inteiro, 0},
                                         {u"DIA"_s, TipoCampo::Data, 0}});
    conjunto.acrescentarLinha({u"A"_s, u"arroz"_s, 10.5, qlonglong(1), QDate(2026, 3, 1)});
    conjunto.acrescentarLinha({u"A"_s, u"feijão"_s, 2.25, qlonglong(2), QDate(2026, 3, 2)});
    conjunto.acrescentarLinha({u"B"_s, u"café"_s, 1234.5, qlonglong(3), QVariant()});
    return conjunto;
}

ConjuntoDados emitente() {
    ConjuntoDados conjunto(u"emitente"_s,
                           {{u"NOME"_s, TipoCampo::Texto, 0}, {u"LOGO"_s, TipoCampo::Bytes, 0}});
    conjunto.acrescentarLinha({u"LOJA EXEMPLO"_s, QByteArray()});
    return conjunto;
}

// A grouped list with column captions, group totals and a grand total.
const char* const modelo = R"json({
  "title": "Vendas do mês",
  "variables": {"empresa": "'ninguém'"},
  "sheetHeader": ["[emitente.NOME]", "[periodo]"],
  "pageHeader": {"height": 12, "items": [
    {"image": "emitente.LOGO", "x": 0, "y": 0, "width": 20, "height": 10},
    {"text": "[emitente.NOME] - [periodo]", "x": 22, "y": 0, "width": 150, "height": 5, "bold": true}]},
  "pageFooter": {"height": 6, "items": [
    {"line": true, "x": 0, "y": 0, "width": 190},
    {"text": "[empresa]", "x": 0, "y": 1, "width": 100, "height": 4},
    {"text": "Página [PAGE] de [PAGES]", "x": 150, "y": 1, "width": 40, "height": 4, "align": "right"}]},
  "sections": [{
    "dataset": "vendas",
    "groupBy": "GRUPO",
    "header": {"height": 5, "items": [
      {"text": "Produto", "x": 0, "y": 0, "width": 60, "height": 5, "bold": true},
      {"text": "Dia", "x": 60, "y": 0, "width": 30, "height": 5, "bold": true},
      {"text": "Qtd", "x": 90, "y": 0, "width": 20, "height": 5, "bold": true},
      {"text": "Valor", "x": 110, "y": 0, "width": 30, "height": 5, "bold": true, "align": "right"}]},
    "groupHeader": {"height": 5, "items": [{"text": "Grupo [GRUPO]", "x": 0, "y": 0, "width": 100, "height": 5}]},
    "detail": {"height": 4, "items": [
      {"text": "[NOME]", "x": 0, "y": 0, "width": 60, "height": 4},
      {"text": "[DIA]", "x": 60, "y": 0, "width": 30, "height": 4, "format": "dd/mm/yyyy"},
      {"text": "[QTD]", "x": 90, "y": 0, "width": 20, "height": 4},
      {"text": "[VALOR]", "x": 110, "y": 0, "width": 30, "height": 4, "format": "#,##0.00", "align": "right"}]},
    "groupFooter": {"height": 5, "items": [
      {"text": "Total [GRUPO]: [COUNT] item(ns)", "x": 0, "y": 0, "width": 90, "height": 5},
      {"text": "[SUM(QTD)]", "x": 90, "y": 0, "width": 20, "height": 5},
      {"text": "[SUM(VALOR)]", "x": 110, "y": 0, "width": 30, "height": 5, "align": "right"}]},
    "summary": {"height": 5, "items": [
      {"text": "Total geral", "x": 0, "y": 0, "width": 90, "height": 5},
      {"text": "[SUM(VALOR)]", "x": 110, "y": 0, "width": 30, "height": 5, "align": "right"}]}
  }]
})json";

class RelatorioTest : public ::testing::Test {
protected:
    void SetUp() override { ApoioTeste::garantirAplicacao(); }

    std::unique_ptr<GeradorRelatorio> preparado(const ConjuntoDados& dados = vendas()) {
        auto relatorio =
            std::make_unique<GeradorRelatorio>(ModeloRelatorio::interpretar(modelo, u"teste"_s));
        relatorio->definirVariavel(u"periodo"_s, GeradorRelatorio::entreAspas(u"março de 2026"_s));
        relatorio->adicionarConjunto(dados);
        relatorio->adicionarConjunto(emitente());
        relatorio->preparar();
        return relatorio;
    }

    QString arquivo(const QString& nome) const { return m_pasta.filePath(nome); }
    QTemporaryDir m_pasta;
};

TEST_F(RelatorioTest, FalhasDoModeloDizemOQueEstaErrado) {
    struct Caso {
        const char* json;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"{", "Modelo de relatório inválido (teste)"},
        {"[]", "esperado um objeto"},
        {R"({"sections": [], "colour": 1})", "chave desconhecida \"colour\""},
        {R"({"title": "x"})", "\"sections\" deve ser uma lista"},
        {R"({"sections": [{}]})", "a seção precisa de \"dataset\""},
        {R"({"sections": [{"dataset": "d", "detail": {"height": 4, "items": [{"x": 1}]}}]})",
         "exatamente um de"},
        {R"({"sections": [{"dataset": "d", "detail": {"height": 4, "items": [{"text": "a", "align": "middle"}]}}]})",
         "\"align\" deve ser left, center ou right"},
        {R"({"sections": [{"dataset": "d", "groupFooter": {"height": 4}}]})",
         "faixas de grupo exigem \"groupBy\""},
        {R"({"orientation": "sideways", "sections": []})", "portrait ou landscape"},
        {R"({"sections": [{"dataset": "d", "detail": {"height": "4"}}]})",
         "\"height\" deve ser um número"},
        {R"({"sections": [{"dataset": "d", "detail": {"height": 4, "items": [{"image": "e.LOGO", "wrap": true}]}}]})",
         "\"wrap\" vale só para textos"},
    };
    for (const Caso& c : casos) {
        try {
            ModeloRelatorio::interpretar(c.json, u"teste"_s);
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const ErroAplicacao& e) {
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.mensagem))) << e.mensagem();
        }
    }
}

TEST_F(RelatorioTest, ArquivoDeModeloAusenteEhErro) {
    const QString caminho = arquivo(u"relNada.fr3"_s);
    try {
        ModeloRelatorio::carregar(caminho);
        FAIL() << "no error";
    } catch (const ErroAplicacao& e) {
        EXPECT_EQ(e.mensagem(), u"Modelo de relatório não encontrado: "_s + caminho);
    }
}

TEST_F(RelatorioTest, PrepararRecusaNomesDesconhecidos) {
    struct Caso {
        const char* texto;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"[PRECO]", "o campo PRECO não existe em vendas"},
        {"[estoque.NOME]", "o conjunto de dados estoque não existe"},
        {"[emitente.CNPJ]", "o campo CNPJ não existe em emitente"},
        {"[SUM(NOME)]", "SUM só soma campos numéricos"},
        {"[NOME", "falta \"]\""},
    };
    for (const Caso& c : casos) {
        QByteArray json = QByteArray(modelo).replace("[NOME]", c.texto);
        GeradorRelatorio relatorio(ModeloRelatorio::interpretar(json, u"teste"_s));
        relatorio.definirVariavel(u"periodo"_s, u"'março'"_s);
        relatorio.adicionarConjunto(vendas());
        relatorio.adicionarConjunto(emitente());
        try {
            relatorio.preparar();
            ADD_FAILURE() << "accepted " << c.texto;
        } catch (const ErroAplicacao& e) {
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.mensagem))) << e.mensagem();
        }
    }

    GeradorRelatorio semDados(ModeloRelatorio::interpretar(modelo, u"teste"_s));
    semDados.adicionarConjunto(emitente());
    EXPECT_THROW(semDados.preparar(), ErroAplicacao);
}

TEST_F(RelatorioTest, VariaveisAceitamTextosEntreAspasOuNumeros) {
    GeradorRelatorio relatorio(ModeloRelatorio::interpretar(modelo, u"teste"_s));
    EXPECT_EQ(relatorio.variavel(u"empresa"_s), u"ninguém"_s); // the template's own value

    const QString nome = u"Soluções: D'Ávila ''Ltda'"_s;
    relatorio.definirVariavel(u"empresa"_s, GeradorRelatorio::entreAspas(nome));
    EXPECT_EQ(GeradorRelatorio::entreAspas(nome), u"'Soluções: D''Ávila ''''Ltda'''"_s);
    EXPECT_EQ(relatorio.variavel(u"EMPRESA"_s), nome);
    relatorio.definirVariavel(u"nova"_s, u"12,5"_s);
    EXPECT_EQ(relatorio.variavel(u"nova"_s), u"12,5"_s);

    for (const QString& ruim : {u"texto"_s, u"'a'b'"_s, u"'aberto"_s, u"1 + 1"_s}) {
        EXPECT_THROW(relatorio.definirVariavel(u"periodo"_s, ruim), ErroAplicacao) << ruim;
    }
}

TEST_F(RelatorioTest, ValoresSaoFormatadosAModaBrasileira) {
    struct Caso {
        QVariant valor;
        const char* formato;
        const char* esperado;
    };
    const Caso casos[] = {
        {1234.5, "", "1.234,50"},
        {1234.5, "#,##0.000", "1.234,500"},
        {1234.5, "0.0", "1234,5"},
        {-0.001, "#,##0.00", "0,00"},
        {-12.345, "#,##0.00", "-12,35"},
        {qlonglong(123456), "", "123456"},
        {qlonglong(123456), "#,##0", "123.456"},
        {QDate(2026, 3, 9), "", "09/03/2026"},
        {QDate(2026, 3, 9), "mm/yyyy", "03/2026"},
        {u"texto"_s, "#,##0.00", "texto"},
        {QVariant(), "#,##0.00", ""},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(formatarValorRelatorio(c.valor, QString::fromUtf8(c.formato)),
                  QString::fromUtf8(c.esperado))
            << c.valor.toString() << " " << c.formato;
    }
}

TEST_F(RelatorioTest, CopiasOrdenadasERenomeadasCompartilhamLinhas) {
    ConjuntoDados conjunto = vendas();
    const ConjuntoDados porDia = conjunto.ordenadoPor(u"dia"_s).renomeado(u"porDia"_s);
    EXPECT_EQ(porDia.nome(), u"porDia"_s);
    // The empty date first, then ascending; equal keys keep their order.
    EXPECT_EQ(porDia.valor(0, 1).toString(), u"café"_s);
    EXPECT_EQ(porDia.valor(1, 1).toString(), u"arroz"_s);
    EXPECT_EQ(porDia.valor(2, 1).toString(), u"feijão"_s);
    const ConjuntoDados porGrupo = conjunto.ordenadoPor(u"GRUPO"_s);
    EXPECT_EQ(porGrupo.valor(0, 1).toString(), u"arroz"_s);
    EXPECT_EQ(porGrupo.valor(1, 1).toString(), u"feijão"_s);
    EXPECT_EQ(conjunto.valor(2, 1).toString(), u"café"_s); // the source keeps its order

    const ConjuntoDados semValor = conjunto.sem({u"VALOR"_s});
    EXPECT_EQ(semValor.indiceCampo(u"VALOR"_s), -1);
    EXPECT_EQ(semValor.indiceCampo(u"nome"_s), 1);
}

TEST_F(RelatorioTest, PlanilhaTemCelulasTipadasTotaisDeGrupoETotalGeral) {
    const QString caminho = arquivo(u"vendas.xlsx"_s);
    preparado()->exportarXlsx(caminho);
    const auto celulas = ArquivosRelatorio::celulasPlanilha(caminho);

    EXPECT_EQ(celulas.value(u"A1"_s).valor, u"LOJA EXEMPLO"_s);
    EXPECT_EQ(celulas.value(u"A2"_s).valor, u"março de 2026"_s);
    // Row 4: the column captions.
    EXPECT_EQ(celulas.value(u"A4"_s).valor, u"Produto"_s);
    EXPECT_EQ(celulas.value(u"D4"_s).valor, u"Valor"_s);
    EXPECT_EQ(celulas.value(u"A5"_s).valor, u"Grupo A"_s);
    // Detail rows: text, date, integer and decimal cells.
    EXPECT_EQ(celulas.value(u"A6"_s).valor, u"arroz"_s);
    const auto dia = celulas.value(u"B6"_s);
    EXPECT_TRUE(dia.numero);
    EXPECT_EQ(dia.valor, u"46082"_s); // 1 March 2026 as a spreadsheet date
    EXPECT_EQ(ArquivosRelatorio::formatoEstilo(caminho, dia.estilo), u"dd/mm/yyyy"_s);
    EXPECT_TRUE(celulas.value(u"C6"_s).numero);
    EXPECT_EQ(celulas.value(u"C6"_s).valor, u"1"_s);
    const auto valor = celulas.value(u"D7"_s);
    EXPECT_TRUE(valor.numero);
    EXPECT_EQ(valor.valor, u"2.25"_s);
    EXPECT_EQ(ArquivosRelatorio::formatoEstilo(caminho, valor.estilo), u"#,##0.00"_s);
    // Group footer of A, then group B, its footer, and the grand total.
    EXPECT_EQ(celulas.value(u"A8"_s).valor, u"Total A: 2 item(ns)"_s);
    EXPECT_EQ(celulas.value(u"C8"_s).valor, u"3"_s);
    EXPECT_EQ(celulas.value(u"D8"_s).valor, u"12.75"_s);
    EXPECT_EQ(celulas.value(u"A9"_s).valor, u"Grupo B"_s);
    EXPECT_FALSE(celulas.contains(u"B10"_s)); // no date, no cell
    EXPECT_EQ(celulas.value(u"D11"_s).valor, u"1234.5"_s);
    EXPECT_EQ(celulas.value(u"A12"_s).valor, u"Total geral"_s);
    EXPECT_EQ(celulas.value(u"D12"_s).valor, u"1247.25"_s);
}

// A name that does not fit its column: wrapped, it takes more lines and pushes down what
// stands under it and the rows after it; not wrapped, it is cut with "…".
TEST_F(RelatorioTest, TextosLongosQuebramOuSaoCortados) {
    const char* const lista =
        R"json({"sections": [{"dataset": "vendas", "detail": {"height": 8, "items": [
      {"text": "[NOME]", "x": 0, "y": 0, "width": 20, "height": 4, "wrap": true},
      {"text": "[VALOR]", "x": 20, "y": 0, "width": 30, "height": 4, "align": "right"},
      {"text": "[QTD]", "x": 0, "y": 4, "width": 20, "height": 4},
      {"text": "[DIA]", "x": 30, "y": 4, "width": 30, "height": 4}]}}]})json";
    const QString longo = u"feijão carioca tipo um de primeira qualidade"_s;
    ConjuntoDados dados(u"vendas"_s, vendas().campos());
    dados.acrescentarLinha({u"A"_s, u"arroz"_s, 1.0, qlonglong(1), QDate(2026, 3, 1)});
    dados.acrescentarLinha({u"A"_s, longo, 2.0, qlonglong(2), QDate(2026, 3, 2)});
    dados.acrescentarLinha({u"A"_s, u"café"_s, 3.0, qlonglong(3), QDate(2026, 3, 3)});

    for (const bool quebra : {true, false}) {
        QByteArray texto(lista);
        if (!quebra) texto.replace("\"wrap\": true", "\"wrap\": false");
        GeradorRelatorio relatorio(ModeloRelatorio::interpretar(texto, u"teste"_s));
        relatorio.adicionarConjunto(dados);
        relatorio.preparar();
        const QList<TextoImpresso> textos = relatorio.textosImpressos();
        ASSERT_EQ(textos.size(), 12);
        // Per row: the name, the value, the quantity under the name, the date beside it.
        auto em = [&](int linha, int item) { return textos[linha * 4 + item]; };
        const TextoImpresso nome = em(1, 0);
        const double aMais = nome.tinta.height() - em(0, 0).tinta.height();
        if (quebra) {
            EXPECT_FALSE(nome.cortado);
            EXPECT_GE(nome.texto.count(u'\n'), 2) << nome.texto.toStdString();
            EXPECT_EQ(QString(nome.texto).replace(u'\n', u' '), longo);
            EXPECT_LE(nome.tinta.width(), nome.caixa.width() - 2 + 0.01);
            EXPECT_GT(aMais, 5);
        } else {
            EXPECT_TRUE(nome.cortado);
            EXPECT_TRUE(nome.texto.endsWith(u"…"_s)) << nome.texto.toStdString();
            EXPECT_FALSE(nome.texto.contains(u'\n'));
            EXPECT_NEAR(aMais, 0, 0.01);
        }
        // The first line stands beside the value, as a short name does.
        EXPECT_NEAR(nome.tinta.top(), em(1, 1).tinta.top(), 0.01);
        auto abaixo = [&](int linha, int item) {
            return em(linha, item).tinta.top() - em(linha, 1).tinta.top();
        };
        EXPECT_NEAR(abaixo(1, 2), abaixo(0, 2) + aMais, 0.01); // under the name: moved down
        EXPECT_NEAR(abaixo(1, 3), abaixo(0, 3), 0.01);         // beside it: in place
        const double passo = em(1, 1).tinta.top() - em(0, 1).tinta.top();
        EXPECT_NEAR(em(2, 1).tinta.top() - em(1, 1).tinta.top(), passo + aMais, 0.01);
    }
}

// An amount wider than its column is a wrong figure when cut or broken: it is printed whole,
// on one line, in a smaller size on the row's baseline; a text is still cut or wrapped.
TEST_F(RelatorioTest, NumeroLargoDemaisSaiInteiroEmLetraMenor) {
    const char* const lista =
        R"json({"sections": [{"dataset": "vendas", "detail": {"height": 4, "items": [
      {"text": "[NOME]", "x": 0, "y": 0, "width": 14, "height": 4},
      {"text": "[VALOR]", "x": 14, "y": 0, "width": 14, "height": 4, "align": "right"},
      {"text": "[VALOR]", "x": 28, "y": 0, "width": 14, "height": 4, "wrap": true},
      {"text": "[QTD]", "x": 42, "y": 0, "width": 8, "height": 4, "format": "#,##0"},
      {"text": "R$ [VALOR]", "x": 50, "y": 0, "width": 20, "height": 4},
      {"text": "[DIA]", "x": 70, "y": 0, "width": 30, "height": 4}]}}]})json";
    ConjuntoDados dados(u"vendas"_s, vendas().campos());
    dados.acrescentarLinha({u"A"_s, u"arroz"_s, 12.5, qlonglong(7), QDate(2026, 3, 1)});
    dados.acrescentarLinha(
        {u"A"_s, u"feijão carioca"_s, 99999999.99, qlonglong(123456789), QDate(2026, 3, 2)});
    GeradorRelatorio relatorio(ModeloRelatorio::interpretar(lista, u"teste"_s));
    relatorio.adicionarConjunto(dados);
    relatorio.preparar();
    const QList<TextoImpresso> textos = relatorio.textosImpressos();
    ASSERT_EQ(textos.size(), 12);

    struct Caso {
        int item;
        const char* texto; // as printed on the long row; for a cut text, what stays of it
        bool cortado, reduzido;
    };
    const Caso casos[] = {
        {0, "feijão", true, false},        // a text: cut
        {1, "99.999.999,99", false, true}, // an amount
        {2, "99.999.999,99", false, true}, // an amount in a wrapping item: not broken
        {3, "123.456.789", false, true},   // an integer with its format
        {4, "R$ 99.", true, false},        // an amount inside a text is text
        {5, "02/03/2026", false, false},   // fits
    };
    const QRectF data = textos[11].tinta; // a text at the item's own size
    for (const Caso& c : casos) {
        const TextoImpresso& curto = textos[c.item];
        const TextoImpresso& longo = textos[6 + c.item];
        EXPECT_FALSE(curto.cortado || curto.reduzido) << curto.texto.toStdString();
        if (c.cortado) {
            EXPECT_TRUE(longo.texto.startsWith(QString::fromUtf8(c.texto))) << c.texto;
            EXPECT_TRUE(longo.texto.endsWith(u"…"_s)) << longo.texto.toStdString();
        } else {
            EXPECT_EQ(longo.texto, QString::fromUtf8(c.texto));
        }
        EXPECT_EQ(longo.cortado, c.cortado) << c.texto;
        EXPECT_EQ(longo.reduzido, c.reduzido) << c.texto;
        EXPECT_GE(longo.tinta.left(), longo.caixa.left() + 1 - 0.01) << c.texto;
        EXPECT_LE(longo.tinta.right(), longo.caixa.right() - 1 + 0.01) << c.texto;
        EXPECT_NEAR(longo.caixa.height(), 4, 0.01) << c.texto; // the row did not grow
        if (c.reduzido) {
            EXPECT_LT(longo.tinta.height(), 0.8 * data.height()) << c.texto;
            // On the row's baseline, not centred: the smaller letters end low in the line.
            EXPECT_GT(longo.tinta.bottom(), data.top() + 0.85 * data.height()) << c.texto;
            EXPECT_LE(longo.tinta.bottom(), data.bottom() + 0.01) << c.texto;
        }
    }
    EXPECT_NEAR(textos[6].caixa.top() - textos[0].caixa.top(), 4, 0.01);
}

// A missing amount reads as zero, as it counts in the sums; a missing date stays blank.
TEST_F(RelatorioTest, ValorAusenteLeComoZero) {
    ConjuntoDados dados(u"vendas"_s, vendas().campos());
    dados.acrescentarLinha({u"A"_s, u"arroz"_s, 10.5, qlonglong(1), QDate(2026, 3, 1)});
    dados.acrescentarLinha({u"A"_s, u"feijão"_s, QVariant(), qlonglong(2), QVariant()});
    auto relatorio = preparado(dados);
    const QList<TextoImpresso> textos = relatorio->textosImpressos();
    const auto feijao = std::find_if(textos.cbegin(), textos.cend(),
                                     [](const TextoImpresso& t) { return t.texto == u"feijão"_s; });
    ASSERT_NE(feijao, textos.cend());
    QStringList linha;
    for (const TextoImpresso& t : textos) {
        if (std::abs(t.tinta.top() - feijao->tinta.top()) < 0.01) linha.append(t.texto);
    }
    EXPECT_EQ(linha, (QStringList{u"feijão"_s, u"2"_s, u"0,00"_s}));

    const QString caminho = arquivo(u"zero.xlsx"_s);
    relatorio->exportarXlsx(caminho);
    const auto celulas = ArquivosRelatorio::celulasPlanilha(caminho);
    EXPECT_EQ(celulas.value(u"A7"_s).valor, u"feijão"_s);
    EXPECT_TRUE(celulas.value(u"D7"_s).numero);
    EXPECT_EQ(celulas.value(u"D7"_s).valor, u"0"_s);
    EXPECT_FALSE(celulas.contains(u"B7"_s));
}

// A total is stored as the amount the report shows: ten thousand sales of 0,10 add up to
// 999.9999999999062 in floating point, and the cell holds 1000.
TEST_F(RelatorioTest, TotaisDaPlanilhaSaoOsValoresMostrados) {
    ConjuntoDados dados(u"vendas"_s, vendas().campos());
    for (int i = 0; i < 10000; ++i)
        dados.acrescentarLinha({u"A"_s, u"bala"_s, 0.1, qlonglong(1), QDate(2026, 3, 1)});
    auto relatorio = preparado(dados);
    const QString caminho = arquivo(u"totais.xlsx"_s);
    relatorio->exportarXlsx(caminho);
    const auto celulas = ArquivosRelatorio::celulasPlanilha(caminho);
    // Detail rows 6 to 10005, the group's total, the grand total.
    for (const QString& celula : {u"D10006"_s, u"D10007"_s}) {
        EXPECT_TRUE(celulas.value(celula).numero) << celula.toStdString();
        EXPECT_EQ(celulas.value(celula).valor, u"1000"_s) << celula.toStdString();
    }
    EXPECT_EQ(celulas.value(u"C10006"_s).valor, u"10000"_s);
    int totais = 0;
    for (const TextoImpresso& t : relatorio->textosImpressos())
        totais += t.texto == u"1.000,00"_s;
    EXPECT_EQ(totais, 2);
}

// The worksheet's columns: a lower section whose columns stand under the first one's shares
// them, and every column is as wide as its own celulas, not as a title or a total's label that
// runs over the empty celulas beside it.
TEST_F(RelatorioTest, ColunasDaPlanilhaTemALarguraDoQueGuardam) {
    const char* const duas = R"json({"sections": [
      {"dataset": "vendas",
       "detail": {"height": 4, "items": [
         {"text": "[DIA]", "x": 0, "y": 0, "width": 25, "height": 4},
         {"text": "[NOME]", "x": 25, "y": 0, "width": 60, "height": 4},
         {"text": "[VALOR]", "x": 85, "y": 0, "width": 30, "height": 4}]},
       "summary": {"height": 4, "items": [
         {"text": "Total geral das vendas de março: [COUNT] item(ns)", "x": 0, "y": 0, "width": 85, "height": 4},
         {"text": "[SUM(VALOR)]", "x": 85, "y": 0, "width": 30, "height": 4}]}},
      {"dataset": "vendas", "groupBy": "GRUPO", "spaceBefore": 6,
       "title": {"height": 6, "items": [{"text": "Totais por grupo de produtos vendidos no mês", "x": 0, "y": 0, "width": 115, "height": 6}]},
       "groupFooter": {"height": 4, "items": [
         {"text": "Grupo [GRUPO]: mercearia, laticínios, bebidas e produtos de limpeza", "x": 25, "y": 0, "width": 60, "height": 4},
         {"text": "[SUM(VALOR)]", "x": 85, "y": 0, "width": 30, "height": 4}]}}]})json";
    GeradorRelatorio relatorio(ModeloRelatorio::interpretar(duas, u"teste"_s));
    relatorio.adicionarConjunto(vendas().ordenadoPor(u"GRUPO"_s));
    relatorio.preparar();
    const QString caminho = arquivo(u"colunas.xlsx"_s);
    relatorio.exportarXlsx(caminho);

    const auto celulas = ArquivosRelatorio::celulasPlanilha(caminho);
    EXPECT_EQ(celulas.value(u"A4"_s).valor, u"Total geral das vendas de março: 3 item(ns)"_s);
    EXPECT_EQ(celulas.value(u"A6"_s).valor, u"Totais por grupo de produtos vendidos no mês"_s);
    EXPECT_EQ(celulas.value(u"B7"_s).valor,
              u"Grupo A: mercearia, laticínios, bebidas e produtos de limpeza"_s);
    EXPECT_EQ(celulas.value(u"C7"_s).valor, u"12.75"_s);
    EXPECT_EQ(celulas.value(u"C8"_s).valor, u"1234.5"_s);

    const auto larguras = ArquivosRelatorio::largurasColunas(caminho);
    EXPECT_GE(larguras.value(u"A"_s), 10); // 01/03/2026
    EXPECT_LE(larguras.value(u"A"_s), 14);
    EXPECT_GE(larguras.value(u"B"_s), 50); // the lower section's long label (61 characters)
    EXPECT_GE(larguras.value(u"C"_s), 8);  // 1.247,25
    EXPECT_LE(larguras.value(u"C"_s), 14);
}

TEST_F(RelatorioTest, PdfEhValidoEPaginasAcompanhamAsLinhas) {
    const QString curto = arquivo(u"curto.pdf"_s);
    auto relatorio = preparado();
    relatorio->exportarPdf(curto);
    const QByteArray pdf = ArquivosRelatorio::bytesArquivo(curto);
    EXPECT_TRUE(ArquivosRelatorio::pareceUmPdf(pdf));
    EXPECT_EQ(ArquivosRelatorio::paginasPdf(pdf), 1);
    EXPECT_EQ(relatorio->quantidadePaginas(), 1);

    // 300 rows of 4 mm do not fit on one A4 page: the rows flow over several pages.
    ConjuntoDados muitas = vendas();
    for (int i = 0; i < 300; ++i)
        muitas.acrescentarLinha(
            {i < 150 ? u"A"_s : u"B"_s, u"item %1"_s.arg(i), 1.0, qlonglong(1), QDate(2026, 3, 1)});
    auto longo = preparado(muitas.ordenadoPor(u"GRUPO"_s));
    const QString caminho = arquivo(u"longo.pdf"_s);
    longo->exportarPdf(caminho);
    const QByteArray pdfLongo = ArquivosRelatorio::bytesArquivo(caminho);
    EXPECT_TRUE(ArquivosRelatorio::pareceUmPdf(pdfLongo));
    EXPECT_GE(longo->quantidadePaginas(), 5);
    EXPECT_EQ(ArquivosRelatorio::paginasPdf(pdfLongo), longo->quantidadePaginas());
}

// However many rows come before it, no heading ends a page and no total opens one: a lower
// table's title and captions stand with its first row, a group header with the group's first
// row, and a group's subtotal, the grand total and the lower table's total with the last row
// they add up. The row counts run over more than a page, so every band meets the page's foot.
TEST_F(RelatorioTest, TituloECabecalhoFicamComAPrimeiraLinhaETotaisNaoAbremPagina) {
    const char* const duasTabelas = R"json({
  "pageHeader": {"height": 10, "items": [{"text": "Vendas do mês", "x": 0, "y": 0, "width": 100, "height": 5}]},
  "pageFooter": {"height": 6, "items": [{"text": "Página [PAGE]", "x": 0, "y": 1, "width": 40, "height": 4}]},
  "sections": [
    {"dataset": "vendas", "groupBy": "GRUPO",
     "header": {"height": 5, "items": [{"text": "Produto", "x": 0, "y": 0, "width": 60, "height": 5}]},
     "groupHeader": {"height": 5, "items": [{"text": "Grupo [GRUPO]", "x": 0, "y": 0, "width": 60, "height": 5}]},
     "detail": {"height": 4, "items": [
       {"text": "[NOME]", "x": 0, "y": 0, "width": 60, "height": 4},
       {"text": "[VALOR]", "x": 60, "y": 0, "width": 30, "height": 4}]},
     "groupFooter": {"height": 5, "items": [{"text": "Subtotal [GRUPO]", "x": 0, "y": 0, "width": 60, "height": 5}]},
     "summary": {"height": 6, "items": [{"text": "Total geral", "x": 0, "y": 1, "width": 60, "height": 5}]}},
    {"dataset": "vendas", "groupBy": "GRUPO", "spaceBefore": 6,
     "title": {"height": 7, "items": [{"text": "Totais por grupo", "x": 0, "y": 1, "width": 100, "height": 6}]},
     "header": {"height": 5, "items": [{"text": "Grupo e valor", "x": 0, "y": 0, "width": 60, "height": 5}]},
     "groupFooter": {"height": 4, "items": [{"text": "[GRUPO] no mês", "x": 0, "y": 0, "width": 60, "height": 4}]},
     "summary": {"height": 6, "items": [{"text": "Total", "x": 0, "y": 1, "width": 60, "height": 5}]}}]})json";
    int tituloNoTopo = 0;
    int totalComSuaLinhaNoTopo = 0;
    for (int linhas = 1; linhas <= 75; ++linhas) {
        ConjuntoDados dados(u"vendas"_s, vendas().campos());
        for (int i = 0; i < linhas; ++i) {
            dados.acrescentarLinha({i < 40 ? u"A"_s : u"B"_s, u"item %1"_s.arg(i), 1.0,
                                    qlonglong(1), QDate(2026, 3, 1)});
        }
        GeradorRelatorio relatorio(ModeloRelatorio::interpretar(duasTabelas, u"teste"_s));
        relatorio.adicionarConjunto(dados);
        relatorio.preparar();
        const QList<TextoImpresso> textos = relatorio.textosImpressos();
        // The page of the first (or last) text that reads `texto`, and the texts on a page.
        auto pagina = [&](const QString& texto, bool ultimo = false) {
            int achada = 0;
            for (const TextoImpresso& t : textos) {
                if (t.texto != texto) continue;
                achada = t.pagina;
                if (!ultimo) break;
            }
            return achada;
        };
        auto naPagina = [&](int p) {
            QStringList nela;
            for (const TextoImpresso& t : textos) {
                if (t.pagina == p && t.texto != u"Vendas do mês"_s &&
                    !t.texto.startsWith(u"Página"))
                    nela.append(t.texto);
            }
            return nela;
        };
        const QString onde = u"%1 linha(s)"_s.arg(linhas);
        const QString ultimaLinha = u"item %1"_s.arg(linhas - 1);
        const QString ultimoGrupo = linhas > 40 ? u"B"_s : u"A"_s;
        struct Junto {
            QString faixa, linha;
        };
        const QList<Junto> juntos = {
            {u"Grupo A"_s, u"item 0"_s},
            {u"Subtotal A"_s, u"item %1"_s.arg(std::min(linhas, 40) - 1)},
            {u"Total geral"_s, ultimaLinha},
            {u"Totais por grupo"_s, u"A no mês"_s},
            {u"Grupo e valor"_s, u"A no mês"_s},
            {u"Total"_s, ultimoGrupo + u" no mês"_s},
        };
        for (const Junto& j : juntos) {
            EXPECT_EQ(pagina(j.faixa), pagina(j.linha, j.faixa.startsWith(u"Total")))
                << onde.toStdString() << ": " << j.faixa.toStdString() << " / "
                << j.linha.toStdString();
        }
        if (linhas > 40) {
            EXPECT_EQ(pagina(u"Grupo B"_s), pagina(u"item 40"_s)) << onde.toStdString();
            EXPECT_EQ(pagina(u"Subtotal B"_s), pagina(ultimaLinha)) << onde.toStdString();
        }
        const int paginaTitulo = pagina(u"Totais por grupo"_s);
        if (naPagina(paginaTitulo).first() == u"Totais por grupo"_s) ++tituloNoTopo;
        const QStringList topo = naPagina(pagina(u"Total geral"_s));
        if (topo.size() >= 3 && topo[1] == ultimaLinha) ++totalComSuaLinhaNoTopo;
    }
    // The sweep met both: a title that went to the next page, and a last row that went over
    // with its totals (under the repeated captions).
    EXPECT_GT(tituloNoTopo, 0);
    EXPECT_GT(totalComSuaLinhaNoTopo, 0);
}

TEST_F(RelatorioTest, ConjuntoVazioAindaDaUmaPaginaETotaisZerados) {
    auto relatorio = preparado(ConjuntoDados(u"vendas"_s, vendas().campos()));
    EXPECT_EQ(relatorio->quantidadePaginas(), 1);
    const QString caminho = arquivo(u"vazio.xlsx"_s);
    relatorio->exportarXlsx(caminho);
    const auto celulas = ArquivosRelatorio::celulasPlanilha(caminho);
    EXPECT_EQ(celulas.value(u"A5"_s).valor, u"Total geral"_s);
    EXPECT_EQ(celulas.value(u"D5"_s).valor, u"0"_s);
}

TEST_F(RelatorioTest, ExportacoesRodamNumaThreadDeTrabalho) {
    auto relatorio = preparado();
    const QString pdf = arquivo(u"thread.pdf"_s);
    const QString xlsx = arquivo(u"thread.xlsx"_s);
    std::thread trabalhador([&] {
        relatorio->exportarPdf(pdf);
        relatorio->exportarXlsx(xlsx);
    });
    trabalhador.join();
    EXPECT_TRUE(ArquivosRelatorio::pareceUmPdf(ArquivosRelatorio::bytesArquivo(pdf)));
    EXPECT_EQ(ArquivosRelatorio::celulasPlanilha(xlsx).value(u"A6"_s).valor, u"arroz"_s);
}

TEST_F(RelatorioTest, DestinoSemPermissaoEhErroENaoDeixaNada) {
    auto relatorio = preparado();
    const QString ausente = arquivo(u"nao/existe/relatorio"_s);
    EXPECT_THROW(relatorio->exportarPdf(ausente + u".pdf"_s), ErroAplicacao);
    EXPECT_THROW(relatorio->exportarXlsx(ausente + u".xlsx"_s), ErroAplicacao);

    // A failed spreadsheet over an existing one keeps the old file whole: here the place of
    // the partial file is taken by a folder, so the workbook cannot be written.
    const QString existente = arquivo(u"antigo.xlsx"_s);
    relatorio->exportarXlsx(existente);
    const QByteArray antes = ArquivosRelatorio::bytesArquivo(existente);
    ASSERT_TRUE(QDir(m_pasta.path()).mkdir(u".antigo.xlsx.parcial"_s));
    EXPECT_THROW(relatorio->exportarXlsx(existente), ErroAplicacao);
    EXPECT_EQ(ArquivosRelatorio::bytesArquivo(existente), antes);
}

} // namespace
