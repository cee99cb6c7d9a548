// The eleven reports read well with the longest data a shop can have: every text fits its box
// (nothing cut with "…"), columns keep a clear gap between them, the shop's lines show whole in
// the page header, a missing amount reads as zero like its total, and the spreadsheets hold
// totals as the report shows them, in columns as wide as what they hold.
#include "ArquivosRelatorio.h"
#include "BancoDados.h"
#include "BancosTeste.h"
#include "GeradorRelatorio.h"
#include "RelatoriosPeriodo.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr double menorVao = 2.0; // mm between the letters of two texts side by side

// A text of exactly `tamanho` characters made of `amostra` repeated.
QString cheio(const QString& amostra, int tamanho) {
    QString texto;
    while (texto.size() < tamanho)
        texto += amostra;
    texto.truncate(tamanho);
    return texto.trimmed().leftJustified(tamanho, u'X');
}

// A shop whose every text is as long as its ERP column allows, with the largest numbers a
// big shop brings: nine-digit documents and products, amounts of seven digits and totals of
// eight (up to 99.999.999,99), a product sold at a loss of eight digits, and quantities whose
// total reaches 9.999.999,996 (a product's line alone, 4.285.714,284, is a year of a large
// shop).
class RelatoriosLegiveisTest : public ApoioTeste::ErpTest {
protected:
    void SetUp() override { montarLoja(); }

    void executarSql(const QString& sql, const QVariantList& valores = {}) {
        BancoDados::Instrucao(banco(), sql).executar(valores);
    }

    static constexpr double valor = 6999999.99;      // fourteen sales stay under 100 million
    static constexpr double quantidade = 714285.714; // fourteen items: 9.999.999,996
    static constexpr double imposto = 999999.99;
    static constexpr double despesa = 9999.99;
    static constexpr int numero = 999999800;

    inline static const QString emailLoja = u"contabilidade.fiscal@supermercadoboavistasp.com.br"_s;
    inline static const QString inscricao = u"244.123.456.1190"_s;

    void montarLoja() {
        executarSql(u"insert into tb_cidade_sis (id_cidade, nome, sigla_uf) values (90, ?, 'SP')"_s,
                    {cheio(u"SÃO JOSÉ DOS CAMPOS DO NORTE "_s, 30)});
        executarSql(
            u"insert into tb_emitente (id_emitente, nome, nome_fanta, cnpj, insc_estad, "
            u"end_tipo, end_lograd, end_numero, end_comple, end_bairro, id_cidade, ddd_comer, "
            u"fone_comer, ddd_celul, fone_celul, email_cont) values (1, ?, ?, "
            u"'12.345.678/0001-90', ?, ?, ?, ?, ?, ?, 90, '019', '3232-4455/66', '019', "
            u"'99876-5432/1', ?)"_s,
            {cheio(u"SUPERMERCADO BOA VISTA "_s, 60), cheio(u"SUPERMERCADO BOA VISTA "_s, 40),
             inscricao, u"RODOVIA"_s, cheio(u"PRESIDENTE JUSCELINO KUBITSCHEK "_s, 50),
             u"12345-A"_s, cheio(u"SALA 1203 BLOCO "_s, 15), cheio(u"JARDIM PAULISTANO "_s, 24),
             emailLoja});
        executarSql(
            u"insert into tb_parametro (informacao, conteudo) values "
            u"('Norvask_MSG_RODAPE_PED', ?)"_s,
            {cheio(u"Obrigado pela preferência! Trocas somente com o cupom fiscal. "_s, 500)});
        executarSql(u"insert into tb_cliente (id_cliente, nome) values (1, ?)"_s,
                    {cheio(u"DISTRIBUIDORA DE ALIMENTOS NOSSA SENHORA "_s, 60)});
        executarSql(u"insert into tb_fornecedor (id_fornec, nome) values (1, ?)"_s,
                    {cheio(u"INDÚSTRIA E COMÉRCIO DE BEBIDAS MÁXIMA "_s, 60)});
        executarSql(
            u"insert into tb_nat_operacao (id_natope, descricao, cfop) values (90, ?, '5102')"_s,
            {cheio(u"VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS "_s, 60)});
        executarSql(
            u"insert into tb_nat_operacao (id_natope, descricao, cfop) values (91, ?, '2403')"_s,
            {cheio(u"COMPRA PARA COMERCIALIZAÇÃO EM OPERAÇÃO COM ST "_s, 60)});
        for (int p = 0; p < 3; ++p) {
            const int id = numero + p;
            executarSql(u"insert into tb_estoque (id_estoque, descricao) values (?, ?)"_s,
                        {id, cheio(u"REFRIGERANTE DE GUARANÁ ZERO AÇÚCAR GARRAFA PET "_s, 120)});
            executarSql(
                u"insert into tb_est_identificador (id_identificador, id_estoque, cod_barra) "
                u"values (?, ?, ?)"_s,
                {id, id, u"789100000000%1"_s.arg(p)});
            executarSql(u"insert into tb_est_produto (id_identificador, cod_ncm) values (?, ?)"_s,
                        {id, u"2202100%1"_s.arg(p)});
        }
        // Ten documents of each model authorised, cancelled and voided ones, on ten days.
        int item = 0;
        for (int d = 0; d < 10; ++d) {
            const QDate dia(2026, 3, 10 + d);
            for (const char* modelo : {"65", "55"}) {
                const bool nfe = modelo == QByteArrayView("55");
                const int id = (nfe ? 100 : 0) + d + 1;
                const int status = d < 7 ? 100 : d < 9 ? 101 : 102;
                documento(id, modelo, dia, status);
                ++item;
                executarSql(
                    u"insert into tb_nfv_item (id_nfvitem, id_nfvenda, id_identificador, "
                    u"qtd_item, vlr_total, vlr_custo, vlr_frete, vlr_seguro, vlr_despesa, "
                    u"vlr_desc, cfop, csosn) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '500')"_s,
                    {item, id, numero + d % 3, quantidade, valor,
                     // The first product is sold below its cost: its profit is negative.
                     d % 3 ? 1.0 : 13.99, despesa, despesa, despesa, despesa,
                     d % 2 ? u"5405"_s : u"5102"_s});
                // One NF-e without ICMS: its row and its group's total must read alike.
                if (!(nfe && d == 0)) {
                    for (const char* tabela : {"icms", "st", "ipi", "fcp"}) {
                        executarSql(
                            u"insert into tb_nfv_item_%1 (id_nfvitem, vlr_%1) values (?, ?)"_s.arg(
                                QLatin1String(tabela)),
                            {item, imposto});
                    }
                }
                executarSql(u"insert into tb_nfv_item_pis (id_nfvitem, cst_pis, aliq_pis, vlr_pis) "
                            u"values (?, '01', 11.65, ?)"_s,
                            {item, imposto});
                executarSql(u"insert into tb_nfv_item_cofins (id_nfvitem, cst_cofins, aliq_cofins, "
                            u"vlr_cofins) values (?, '01', 17.6, ?)"_s,
                            {item, imposto});
            }
            executarSql(
                u"insert into tb_nfcompra (id_nfcompra, id_fornec, id_natope, nf_numero, "
                u"nf_serie, dt_emissao, dt_entrada, status) values (?, 1, 91, ?, '999', ?, ?, "
                u"'F')"_s,
                {d + 1, numero + d, dia.addDays(-5), dia});
            executarSql(
                u"insert into tb_nfc_item (id_nfcitem, id_nfcompra, vlr_total, cfop) values "
                u"(?, ?, ?, '2403')"_s,
                {d + 1, d + 1, 9999999.99});
            executarSql(u"insert into tb_nfc_item_icms (id_nfcitem, vlr_icms) values (?, ?)"_s,
                        {d + 1, imposto});
        }
    }

    void documento(int id, const char* modelo, const QDate& dia, int status) {
        const QString chave =
            u"3526031234567800019055999"_s + QString::number(numero + id) + u"1000000019"_s;
        executarSql(
            u"insert into tb_nfvenda (id_nfvenda, nf_numero, nf_serie, nf_modelo, dt_emissao, "
            u"status, vlr_total, id_nfe, protocolo, dh_evento, ds_status, id_cliente, "
            u"id_natope) values (?, ?, '999', ?, ?, ?, ?, ?, '135260123456789', ?, ?, 1, 90)"_s,
            {id, numero + id, QString::fromLatin1(modelo), dia, status, valor, chave,
             dia.toString(u"dd/MM/yyyy 23:59:59"_s),
             status == 100
                 ? QVariant()
                 : QVariant(cheio(u"Cancelamento de NF-e homologado fora de prazo "_s, 200))});
    }

    EntradaRelatorios entrada() const {
        EntradaRelatorios e;
        e.datain = QDate(2026, 3, 1);
        e.datafin = QDate(2026, 3, 31);
        e.pasta = m_pasta.path();
        e.pastaRels = QString::fromUtf8(QUARVEL_RELS_DIR);
        e.edtempresa = cheio(u"REVENDA DE SISTEMAS DE AUTOMAÇÃO COMERCIAL "_s, 60);
        e.emitente = Emitente::ler(banco());
        for (EscolhaRelatorio& r : e.relatorios)
            r = {true, {true, true, true, true}};
        return e;
    }

    // Every report, as its PDF would print it.
    QList<QPair<QString, QList<TextoImpresso>>> impressos() const {
        QList<QPair<QString, QList<TextoImpresso>>> resultado;
        prepararRelatorios(
            banco(), entrada(), {},
            [&](Relatorio, const GeradorRelatorio& preparado, const QString& alvo) {
                resultado.append({QFileInfo(alvo).completeBaseName(), preparado.textosImpressos()});
            });
        return resultado;
    }

    QString arquivo(const QString& nome) const { return m_pasta.filePath(nome); }

    QTemporaryDir m_pasta;
};

TEST_F(RelatoriosLegiveisTest, TodoTextoCabeNaCaixaEGuardaDistancia) {
    const auto relatorios = impressos();
    ASSERT_EQ(relatorios.size(), quantidadeRelatorios);
    for (const auto& [nome, textos] : relatorios) {
        ASSERT_FALSE(textos.isEmpty()) << nome.toStdString();
        for (const TextoImpresso& t : textos) {
            EXPECT_FALSE(t.cortado)
                << nome.toStdString() << ", página " << t.pagina << ": " << t.texto.toStdString();
            // Amounts too: at their column's own size, not printed smaller to show whole.
            EXPECT_FALSE(t.reduzido)
                << nome.toStdString() << ", página " << t.pagina << ": " << t.texto.toStdString();
            EXPECT_GE(t.tinta.left(), t.caixa.left() - 0.01)
                << nome.toStdString() << ": " << t.texto.toStdString();
            EXPECT_LE(t.tinta.right(), t.caixa.right() + 0.01)
                << nome.toStdString() << ": " << t.texto.toStdString();
        }
        // Texts that stand side by side on a line keep a clear gap.
        for (qsizetype i = 0; i < textos.size(); ++i) {
            for (qsizetype j = i + 1; j < textos.size(); ++j) {
                const TextoImpresso& a = textos[i];
                const TextoImpresso& b = textos[j];
                if (a.pagina != b.pagina) continue;
                const double alturaComum = std::min(a.tinta.bottom(), b.tinta.bottom()) -
                                           std::max(a.tinta.top(), b.tinta.top());
                if (alturaComum <= 0.3) continue;
                const double vao =
                    std::max(b.tinta.left() - a.tinta.right(), a.tinta.left() - b.tinta.right());
                EXPECT_GE(vao, menorVao - 0.01)
                    << nome.toStdString() << ", página " << a.pagina << ": \""
                    << a.texto.toStdString() << "\" e \"" << b.texto.toStdString() << "\"";
            }
        }
    }
}

TEST_F(RelatoriosLegiveisTest, CabecalhoMostraAsLinhasDaLojaInteiras) {
    const Emitente loja = Emitente::ler(banco());
    for (const auto& [nome, textos] : impressos()) {
        QString primeiraPagina;
        for (const TextoImpresso& t : textos) {
            if (t.pagina == 1) primeiraPagina += t.texto + u'\n';
        }
        // Lines may break between words, never inside one.
        primeiraPagina = primeiraPagina.simplified();
        for (const QString& linha : {loja.nome, loja.cgc, loja.endereco, loja.email}) {
            EXPECT_TRUE(primeiraPagina.contains(linha.simplified()))
                << nome.toStdString() << ": " << linha.toStdString();
        }
    }
}

// What a PDF reader extracts from the portrait list: the state registration and the e-mail.
TEST_F(RelatoriosLegiveisTest, LeitorDePdfAchaInscricaoEEmailNoRetrato) {
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext (poppler-utils) is needed";
    EntradaRelatorios e = entrada();
    for (EscolhaRelatorio& r : e.relatorios)
        r.marcado = false;
    e[Relatorio::NfceChave] = {true, {true, true, false, false}};
    gerarPdf(banco(), e, {});
    QProcess leitor;
    leitor.start(pdftotext, {u"-f"_s, u"1"_s, u"-l"_s, u"1"_s,
                             arquivo(u"Vendas por NFC-e (Chave).pdf"_s), u"-"_s});
    ASSERT_TRUE(leitor.waitForFinished(30000));
    // The reader gives runs of blanks as one.
    const QString texto = QString::fromUtf8(leitor.readAllStandardOutput()).simplified();
    EXPECT_TRUE(texto.contains(u"Insc. Estadual: "_s + inscricao)) << texto.toStdString();
    EXPECT_TRUE(texto.contains(emailLoja)) << texto.toStdString();
    EXPECT_FALSE(texto.contains(u"…"_s)) << texto.toStdString();
}

// What a PDF reader extracts from every report: no text cut with "…", and the largest totals
// whole (the quantities of fourteen items, the sales, a product's loss, the purchases).
TEST_F(RelatoriosLegiveisTest, LeitorDePdfAchaAsMaioresQuantiasInteiras) {
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext (poppler-utils) is needed";
    EntradaRelatorios e = entrada();
    for (EscolhaRelatorio& r : e.relatorios)
        r.formato = {true, true, true, false};
    gerarPdf(banco(), e, {});

    const QString quantidadeTotal = u"9.999.999,996"_s;
    const QString vendas = u"98.279.999,58"_s;
    const QString prejuizo = u"-17.837.143,01"_s; // the first product's profit
    const QString custo = u"65.671.428,55"_s;
    struct Caso {
        QString arquivo;
        QStringList quantias;
    };
    const Caso casos[] = {
        {u"Vendas por NCM"_s, {quantidadeTotal, vendas, prejuizo, custo}},
        {u"Resumo das Vendas"_s, {quantidadeTotal, vendas, prejuizo, custo}},
        {u"Vendas por Tributação"_s, {vendas}},
        {u"Vendas por CFOP"_s, {quantidadeTotal, vendas}},
        {u"Resumo das Vendas por PIS Cofins"_s, {quantidadeTotal, vendas, custo}},
        {u"Tributação Monofásica"_s, {quantidadeTotal, vendas, custo}},
        {u"Notas Ficais de Compra"_s, {u"99.999.999,90"_s}},
    };
    QHash<QString, QString> textos; // report → what the reader extracts
    for (const QString& pdf : QDir(m_pasta.path()).entryList({u"*.pdf"_s})) {
        QProcess leitor;
        leitor.start(pdftotext, {u"-layout"_s, arquivo(pdf), u"-"_s});
        ASSERT_TRUE(leitor.waitForFinished(30000));
        const QString texto = QString::fromUtf8(leitor.readAllStandardOutput());
        EXPECT_FALSE(texto.isEmpty()) << pdf.toStdString();
        EXPECT_FALSE(texto.contains(u"…"_s)) << pdf.toStdString();
        textos.insert(QFileInfo(pdf).completeBaseName(), texto);
    }
    EXPECT_EQ(textos.size(), quantidadeRelatorios);
    for (const Caso& c : casos) {
        const QString texto = textos.value(c.arquivo);
        for (const QString& quantia : c.quantias) {
            // A whole figure, not the tail of a longer one.
            const QRegularExpression inteira(u"(^|\\s)"_s + QRegularExpression::escape(quantia) +
                                             u"(\\s|$)"_s);
            EXPECT_TRUE(texto.contains(inteira))
                << c.arquivo.toStdString() << ": " << quantia.toStdString();
        }
    }
}

// "Vendas por NF-e": the NF-e without ICMS shows 0,00 in its row, as its group total shows
// the sum; the spreadsheet holds a zero there.
TEST_F(RelatoriosLegiveisTest, ValorAusenteLeComoZeroComoSeuTotal) {
    const QString documento = QString::number(numero + 101);
    for (const auto& [nome, textos] : impressos()) {
        if (nome != u"Vendas por NFe"_s) continue;
        const auto linha =
            std::find_if(textos.cbegin(), textos.cend(),
                         [&](const TextoImpresso& t) { return t.texto == documento; });
        ASSERT_NE(linha, textos.cend());
        QStringList naLinha;
        for (const TextoImpresso& t : textos) {
            if (t.pagina == linha->pagina && std::abs(t.tinta.top() - linha->tinta.top()) < 0.1)
                naLinha.append(t.texto);
        }
        EXPECT_EQ(naLinha.last(), u"0,00"_s) << naLinha.join(u" | "_s).toStdString();
    }

    EntradaRelatorios e = entrada();
    for (EscolhaRelatorio& r : e.relatorios)
        r.marcado = false;
    e[Relatorio::VendasNfe] = {true, {true, false, true, true}};
    gerarPdf(banco(), e, {});
    const auto celulas = ArquivosRelatorio::celulasPlanilha(arquivo(u"Vendas por NFe.xlsx"_s));
    int linha = 0;
    for (auto it = celulas.cbegin(); it != celulas.cend(); ++it) {
        if (it->numero && it->valor == documento) linha = it.key().mid(1).toInt();
    }
    ASSERT_GT(linha, 0);
    const auto icms = celulas.value(u"I%1"_s.arg(linha));
    EXPECT_TRUE(icms.numero);
    EXPECT_EQ(icms.valor, u"0"_s);
}

// "Notas Ficais de Compra.xlsx": the totals by nature of operation stand under the nature
// column, so column A keeps the width of its dates; totals hold the amounts shown.
TEST_F(RelatoriosLegiveisTest, PlanilhaDeComprasTemCadaColunaComSeuConteudo) {
    EntradaRelatorios e = entrada();
    for (EscolhaRelatorio& r : e.relatorios)
        r.marcado = false;
    e[Relatorio::NfCompras] = {true, {true, false, true, true}};
    gerarPdf(banco(), e, {});
    const QString planilha = arquivo(u"Notas Ficais de Compra.xlsx"_s);
    const auto celulas = ArquivosRelatorio::celulasPlanilha(planilha);
    const QString natureza = cheio(u"COMPRA PARA COMERCIALIZAÇÃO EM OPERAÇÃO COM ST "_s, 60);
    int naColunaG = 0;
    int totalGeral = 0;
    for (auto it = celulas.cbegin(); it != celulas.cend(); ++it) {
        if (it->valor == natureza) {
            EXPECT_TRUE(it.key().startsWith(u'G')) << it.key().toStdString();
            ++naColunaG;
        }
        if (it->valor == u"Total geral: 10 linha(s)"_s) totalGeral = it.key().mid(1).toInt();
    }
    EXPECT_EQ(naColunaG, 11); // ten invoices and their nature's total
    ASSERT_GT(totalGeral, 0);
    for (const QString& coluna : {u"J"_s, u"K"_s}) {
        const auto total = celulas.value(coluna + QString::number(totalGeral));
        EXPECT_TRUE(total.numero);
        EXPECT_EQ(ArquivosRelatorio::valorPlanilha(total), u"99999999.9"_s)
            << total.valor.toStdString();
    }
    const auto larguras = ArquivosRelatorio::largurasColunas(planilha);
    EXPECT_LE(larguras.value(u"A"_s), 14); // dates, the CFOP codes and labels that run over
    EXPECT_GE(larguras.value(u"G"_s), 50); // sixty-character natures
}

} // namespace
