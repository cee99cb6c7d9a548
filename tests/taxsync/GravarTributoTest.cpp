// Writing one edited cloud row back, on a real MariaDB cloud table, and the model taking the
// stored row in place of the downloaded one.
#include "GravarTributo.h"

#include "EdicaoTributosTeste.h"
#include "ErroAplicacao.h"

#include <QAbstractItemModelTester>

using namespace Qt::StringLiterals;

namespace {

class GravarTributoTest : public ApoioTributos::EdicaoTributosTest {
protected:
    void SetUp() override {
        EdicaoTributosTest::SetUp();
        if (IsSkipped()) return;
        acrescentarNuvem(u"7890000000011"_s, u"ARROZ"_s,
                         {{u"cest"_s, u"1234567"_s},
                          {u"diferimento_cbs_nfe"_s, 7.6},
                          {u"class_trib_nfe"_s, u"000001"_s}});
        acrescentarNuvem(u"7890000000022"_s, u"FEIJAO"_s);
        baixar();
        m_arroz = linhaDe(u"7890000000011"_s);
        id = linhaModelo(m_arroz).texto(u"id"_s);
    }

    // Writes the row of ARROZ with `mudancas` over its downloaded texts.
    ConjuntoLinhas gravar(const QMap<QString, QString>& mudancas) {
        return gravarLinha(bancoNuvem(), m_arroz, mudancas);
    }

    int m_arroz = -1;
    QString id;
};

TEST_F(GravarTributoTest, SemAlteracaoSoAMarcaEhGravada) {
    const QString antes = linhaNuvem(id);
    const ConjuntoLinhas gravada = gravar({});
    EXPECT_EQ(linhaNuvem(id),
              QString(antes).replace(u"ibs_cbs_sincronizado=0"_s, u"ibs_cbs_sincronizado=1"_s));
    ASSERT_EQ(gravada.quantidadeLinhas(), 1);
    EXPECT_EQ(RefLinha(gravada, 0).texto(u"ibs_cbs_sincronizado"_s), u"1"_s);
    EXPECT_EQ(RefLinha(gravada, 0).texto(u"diferimento_cbs_nfe"_s), u"7,6"_s);
}

TEST_F(GravarTributoTest, SoColunasAlteradasSaoGravadasEAAlteracaoDeOutraLojaFica) {
    // Another shop changes the NCM after this one downloaded the row.
    executarNuvem(u"update tributos set ncm = '22021000' where id = :id"_s, {{u"id"_s, id}});
    const ConjuntoLinhas gravada = gravar({{u"descricao"_s, u"ARROZ TIPO 1"_s}});
    EXPECT_EQ(valorNuvem(id, u"descricao"_s), u"ARROZ TIPO 1"_s);
    EXPECT_EQ(valorNuvem(id, u"ncm"_s), u"22021000"_s);
    EXPECT_EQ(RefLinha(gravada, 0).texto(u"ncm"_s), u"22021000"_s);
    EXPECT_EQ(valorNuvem(id, u"ibs_cbs_sincronizado"_s), u"1"_s);
}

TEST_F(GravarTributoTest, ValoresSaoGuardadosComoSuasColunasOsGuardam) {
    struct Caso {
        QString campo, texto, naTabela, naLinha;
    };
    const Caso casos[] = {
        {u"descricao"_s, u"ÁGUA D'OURO \"1L\""_s, u"ÁGUA D'OURO \"1L\""_s, u"ÁGUA D'OURO \"1L\""_s},
        {u"diferimento_cbs_nfe"_s, u"2,5"_s, u"2.5"_s, u"2,5"_s},
        {u"diferimento_cbs_nfe"_s, u" 3 "_s, u"3"_s, u"3"_s},
        {u"diferimento_cbs_nfe"_s, u""_s, u"NULL"_s, u""_s},
        {u"aliq_cred_presu_ibs_nfe"_s, u"-0,1234"_s, u"-0.1234"_s, u"-0,1234"_s},
        // Trailing zeros beyond the column's four decimals change nothing.
        {u"diferimento_ibs_mun_nfe"_s, u"2,500000"_s, u"2.5"_s, u"2,5"_s},
        {u"perccofins"_s, u" 8,25 "_s, u"8,25"_s, u"8,25"_s},
        {u"percpis"_s, u""_s, u""_s, u""_s},
        // A cleared text is stored empty, not NULL.
        {u"cest"_s, u""_s, u""_s, u""_s},
        {u"class_trib_nfe"_s, u"200003"_s, u"200003"_s, u"200003"_s},
        {u"deduz_cred_presu_cbs_nfe"_s, u"S"_s, u"S"_s, u"S"_s},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.campo + u" <- "_s + caso.texto);
        const ConjuntoLinhas gravada = gravar({{caso.campo, caso.texto}});
        EXPECT_EQ(valorNuvem(id, caso.campo), caso.naTabela);
        EXPECT_EQ(RefLinha(gravada, 0).texto(caso.campo), caso.naLinha);
    }
}

TEST_F(GravarTributoTest, ValoresInvalidosSaoRecusadosENadaEhGravado) {
    struct Caso {
        QString campo, texto, mensagem;
    };
    const Caso casos[] = {
        {u"codbarra"_s, u""_s, u"O campo \"Cód. Barra\" é obrigatório"_s},
        {u"codbarra"_s, u"   "_s, u"O campo \"Cód. Barra\" é obrigatório"_s},
        {u"perccofins"_s, u"7.6"_s, u"O valor \"7.6\" de Cofins não é um número válido"_s},
        {u"diferimento_ibs_uf_nfe"_s, u"abc"_s,
         u"O valor \"abc\" de Diferimento IBS UF (NF-e) não é um número válido"_s},
        {u"diferimento_cbs_nfce"_s, u"1.000,5"_s,
         u"O valor \"1.000,5\" de Diferimento CBS (NFC-e) não é um número válido"_s},
        {u"aliq_cred_presu_cbs_nfe"_s, u"100000000000000"_s,
         u"O valor \"100000000000000\" de Alíq. créd. CBS é grande demais"_s},
        // The server would round it to four decimals with only a note.
        {u"diferimento_cbs_nfe"_s, u"7,12345"_s,
         u"O valor \"7,12345\" de Diferimento CBS (NF-e) tem 5 casas decimais, mas a nuvem "
         u"guarda no máximo 4 nessa coluna: ele seria gravado arredondado."_s},
    };
    const QString antes = linhaNuvem(id);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.campo + u" <- "_s + caso.texto);
        try {
            gravar({{u"descricao"_s, u"NAO GRAVAR"_s}, {caso.campo, caso.texto}});
            ADD_FAILURE() << "aceitou o valor";
        } catch (const ErroAplicacao& e) {
            EXPECT_TRUE(e.mensagem().startsWith(caso.mensagem)) << e.mensagem();
        }
        EXPECT_EQ(linhaNuvem(id), antes);
    }
}

TEST_F(GravarTributoTest, CodigoDeBarrasDeOutraLinhaDaRevendaEhRecusado) {
    acrescentarNuvem(u"7890000000099"_s, u"OUTRO REGIME"_s, {{u"simples"_s, u"N"_s}});
    const QString antes = linhaNuvem(id);
    try {
        gravar({{u"codbarra"_s, u"7890000000022"_s}});
        ADD_FAILURE() << "aceitou o código de barras repetido";
    } catch (const ErroAplicacao& e) {
        EXPECT_EQ(e.mensagem(), u"Já existe outro produto com o código de barras "
                                u"\"7890000000022\" nesta revenda e regime tributário: use outro "
                                u"código de barras."_s);
    }
    EXPECT_EQ(linhaNuvem(id), antes);
    // The same barcode under another regime is another row's key: no clash.
    gravar({{u"codbarra"_s, u"7890000000099"_s}});
    EXPECT_EQ(valorNuvem(id, u"codbarra"_s), u"7890000000099"_s);
}

TEST_F(GravarTributoTest, LinhaApagadaDesdeABaixaEhRelatada) {
    executarNuvem(u"delete from tributos where id = :id"_s, {{u"id"_s, id}});
    EXPECT_THROW(
        {
            try {
                gravar({{u"descricao"_s, u"ARROZ TIPO 1"_s}});
            } catch (const ErroAplicacao& e) {
                EXPECT_TRUE(e.mensagem().startsWith(u"O produto não existe mais na nuvem"_s))
                    << e.mensagem();
                throw;
            }
        },
        ErroAplicacao);
}

TEST_F(GravarTributoTest, FalhaDaNuvemLevaOTextoDoServidor) {
    executarNuvem(u"rename table tributos to tributos_fora"_s);
    try {
        gravar({{u"descricao"_s, u"ARROZ TIPO 1"_s}});
        ADD_FAILURE() << "gravou sem a tabela";
    } catch (const ErroAplicacao& e) {
        EXPECT_TRUE(e.mensagem().startsWith(u"Não foi possível gravar o produto na nuvem: "_s))
            << e.mensagem();
        EXPECT_TRUE(e.mensagem().contains(u"tributos"_s)) << e.mensagem();
    }
}

TEST_F(GravarTributoTest, ModeloTomaALinhaGravadaNoLugarEAPesquisaAcompanha) {
    TributosFiltro filtro;
    filtro.setSourceModel(&m_modelo);
    // Qt's model tester on both: a broken rule of Qt's item models aborts the test.
    const QAbstractItemModelTester vigiaModelo(
        &m_modelo, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QAbstractItemModelTester vigiaFiltro(
        &filtro, QAbstractItemModelTester::FailureReportingMode::Fatal);
    filtro.definirPesquisa(u"ARROZ"_s);
    ASSERT_EQ(filtro.rowCount(), 1);
    QList<QPair<int, int>> mudancas;
    QObject::connect(&m_modelo, &ModeloTributos::dataChanged,
                     [&](const QModelIndex& de, const QModelIndex& ate) {
                         mudancas.append({de.row(), ate.row()});
                         EXPECT_EQ(de.column(), 0);
                         EXPECT_EQ(ate.column(), m_modelo.columnCount() - 1);
                     });
    const QString feijao = m_modelo.tributos().linhas().texto(linhaDe(u"7890000000022"_s), 0);

    const ConjuntoLinhas gravada =
        gravar({{u"descricao"_s, u"MILHO"_s}, {u"diferimento_cbs_nfe"_s, u"1,25"_s}});
    m_modelo.substituirLinha(m_arroz, RefLinha(gravada, 0));

    EXPECT_EQ(mudancas, (QList<QPair<int, int>>{{m_arroz, m_arroz}}));
    const auto celula = [&](int linha, const QString& campo) {
        return m_modelo.data(m_modelo.index(linha, m_modelo.coluna(campo)));
    };
    EXPECT_EQ(celula(m_arroz, u"descricao"_s), u"MILHO"_s);
    EXPECT_EQ(celula(m_arroz, u"diferimento_cbs_nfe"_s), u"1,25"_s);
    EXPECT_EQ(celula(m_arroz, u"ibs_cbs_sincronizado"_s), u"1"_s);
    EXPECT_EQ(celula(m_arroz, u"id"_s), id);
    EXPECT_EQ(m_modelo.rowCount(), 2);
    EXPECT_EQ(m_modelo.tributos().linhas().texto(linhaDe(u"7890000000022"_s), 0), feijao);
    EXPECT_EQ(filtro.rowCount(), 0); // the new description no longer matches
}

} // namespace
