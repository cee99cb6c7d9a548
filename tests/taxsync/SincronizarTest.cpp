// The apply of the cloud rows to the ERP products, on a real embedded ERP database and a real
// MariaDB cloud table.
#include "Sincronizar.h"

#include "ApoioTributosTeste.h"
#include "ErroAplicacao.h"
#include "ProdutosErp.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using ApoioTributos::SaidaGravada;

namespace {

// The memo of one run cut into one block per product (its lines joined by " / ", sorted: the
// ERP statement has no order) and the summary that follows them.
struct Memoria {
    QStringList produtos;
    QStringList resumo;
};

Memoria separar(const QStringList& linhas) {
    Memoria m;
    bool noResumo = false;
    for (const QString& linha : linhas) {
        if (linha.isEmpty()) noResumo = true;
        if (noResumo)
            m.resumo << linha;
        else if (linha.startsWith(u"Localizando produto: "_s))
            m.produtos << linha;
        else if (!m.produtos.isEmpty())
            m.produtos.last() += u" / "_s + linha;
    }
    std::sort(m.produtos.begin(), m.produtos.end());
    return m;
}

QStringList resumoManual(int total, int sincronizados, int dispensados, int localizados) {
    return {u""_s,
            QString(49, u'*'),
            u"Produtos total no estoque.: %1"_s.arg(total),
            u"Produtos Sincronizados.: %1"_s.arg(sincronizados),
            u"Produtos Dispensados.: %1"_s.arg(dispensados),
            QString(48, u'-'),
            u"Produtos da base local processados.: %1"_s.arg(sincronizados + dispensados),
            QString(54, u'*'),
            u"Produtos da base local localizados na núvem.: %1"_s.arg(localizados),
            u"Produtos da base local não localizados na núvem.: %1"_s.arg(total - localizados)};
}

class SincronizarTest : public ApoioTributos::TributosTest {
protected:
    void sincronizar(int tp, const PedidoParada& parar = {}) {
        bool verificado = true;
        Sincronizar(tp, dados(), verificado, m_saida, parar);
    }
    QString erpLinha(const QString& sql) { return linha(bancoErp(), sql); }

    // The IBS/CBS row of a product for NF-e, its class as the code.
    QString tributosNfe(int id) {
        return erpLinha(
            u"select c.cod_class_trib classe, t.diferimento_cbs, t.cod_cred_presu_cbs, "
            u"t.aliq_cred_presu_cbs, r.cod_class_trib regular, t.deduz_cred_presu_cbs, "
            u"t.deduz_cred_presu_ibs, t.ind_bem_movel_usado from tb_est_tributos t left "
            u"join tb_class_trib c on c.id_class_trib = t.id_class_trib left join "
            u"tb_class_trib r on r.id_class_trib = t.id_class_trib_regular where "
            u"t.id_estoque = %1"_s.arg(id));
    }
    QString tributosNfce(int id) {
        return erpLinha(
            u"select c.cod_class_trib classe, t.diferimento_cbs, t.diferimento_ibs_uf "
            u"from tb_est_tributos_nfce t left join tb_class_trib c on c.id_class_trib = "
            u"t.id_class_trib where t.id_estoque = %1"_s.arg(id));
    }
    void acrescentarTributosNfe(int id, const QString& classe, double diferimento) {
        executarErp(
            u"insert into tb_est_tributos (id_estoque, id_class_trib, diferimento_cbs) values "
            u"(:e, (select id_class_trib from tb_class_trib where cod_class_trib = :c), :d)"_s,
            {{u"e"_s, id}, {u"c"_s, classe}, {u"d"_s, diferimento}});
    }

    SaidaGravada m_saida;
};

TEST_F(SincronizarTest, ExecucaoManualGravaOQueDifereEDispensaOResto) {
    const QVariantMap marca{{u"ibs_cbs_sincronizado"_s, 1}};
    // Equal classic values; IBS/CBS values differ but the row is not flagged.
    acrescentarProduto(1, u"ARROZ"_s, u"7890000000011"_s);
    acrescentarNuvem(u"7890000000011"_s, u"ARROZ"_s, {{u"class_trib_nfe"_s, u"200003"_s}});
    // Classic values differ; the unflagged row leaves the ERP's IBS/CBS row alone.
    acrescentarProduto(2, u"FEIJAO"_s, u"7890000000022"_s);
    acrescentarTributosNfe(2, u"200034"_s, 5);
    acrescentarNuvem(u"7890000000022"_s, u"FEIJAO"_s,
                     {{u"cstnfe"_s, u"060"_s},
                      {u"percpis"_s, u"0,65"_s},
                      {u"cest"_s, u"1709600"_s},
                      {u"ncm"_s, u"07133319"_s}});
    // Flagged, IBS/CBS values equal to the ERP's (a number of each database, a CHAR default).
    acrescentarProduto(3, u"LEITE"_s, u"7890000000033"_s);
    acrescentarTributosNfe(3, u"000001"_s, 10.5);
    acrescentarNuvem(u"7890000000033"_s, u"LEITE"_s,
                     {{u"ibs_cbs_sincronizado"_s, 1},
                      {u"class_trib_nfe"_s, u"000001"_s},
                      {u"diferimento_cbs_nfe"_s, 10.5},
                      {u"deduz_cred_presu_cbs_nfe"_s, u"N"_s},
                      {u"deduz_cred_presu_ibs_nfe"_s, u"N"_s}});
    // Flagged, no NF-e class (its row goes), an NFC-e class (its row is written).
    acrescentarProduto(4, u"CAFE"_s, u"7890000000044"_s);
    acrescentarTributosNfe(4, u"000001"_s, 0);
    acrescentarNuvem(u"7890000000044"_s, u"CAFE"_s,
                     {{u"ibs_cbs_sincronizado"_s, 1},
                      {u"class_trib_nfce"_s, u"200003"_s},
                      {u"diferimento_cbs_nfce"_s, 20}});
    // Flagged, a class code the ERP does not know, a known regular class, no deduction flags.
    acrescentarProduto(5, u"SUCO"_s, u"7890000000055"_s);
    acrescentarNuvem(u"7890000000055"_s, u"SUCO"_s,
                     {{u"ibs_cbs_sincronizado"_s, 1},
                      {u"class_trib_nfe"_s, u"123456"_s},
                      {u"class_trib_regular_nfe"_s, u"200034"_s},
                      {u"cod_cred_presu_cbs_nfe"_s, u"CP01"_s},
                      {u"aliq_cred_presu_cbs_nfe"_s, 1.5}});
    // No identifier, so no barcode; and a product whose barcode only other resellers and
    // regimes hold.
    acrescentarProdutoSemIdentificador(6, u"SACOLA"_s);
    acrescentarProduto(7, u"PAO"_s, u"7890000000077"_s);
    acrescentarNuvem(u"7890000000077"_s, u"PAO"_s,
                     {{u"cnpjrevenda"_s, u"99999999000199"_s}, {u"cstnfe"_s, u"060"_s}});
    acrescentarNuvem(u"7890000000077"_s, u"PAO"_s,
                     {{u"simples"_s, u"N"_s}, {u"cstnfe"_s, u"060"_s}});
    // Classic values of CHAR columns that differ by trailing blanks only: pads, not data.
    acrescentarProduto(8, u"OLEO"_s, u"7890000000088"_s);
    acrescentarNuvem(
        u"7890000000088"_s, u"OLEO"_s,
        {{u"taxaicms_iss_fce_nfe"_s, u"T18 "_s}, {u"taxaicms_iss_contrib"_s, u"T18   "_s}});

    sincronizar(0);

    const QString ok = u" - OK - Data/Hora <agora>"_s;
    const Memoria memo = separar(m_saida.memo(Memo::mTributos));
    EXPECT_EQ(
        memo.produtos,
        (QStringList{
            u"Localizando produto:  - SACOLA -1"_s,
            u"Localizando produto: 11 - ARROZ 7890000000011 / ** Sincronização "
            u"dispensada: ARROZ"_s,
            u"Localizando produto: 21 - FEIJAO 7890000000022 / Sincronizado produto: "
            u"FEIJAO"_s +
                ok,
            u"Localizando produto: 31 - LEITE 7890000000033 / ** Sincronização "
            u"dispensada: LEITE"_s,
            u"Localizando produto: 41 - CAFE 7890000000044 / Sincronizado produto: CAFE"_s + ok,
            u"Localizando produto: 51 - SUCO 7890000000055 / Sincronizado produto: SUCO"_s + ok,
            u"Localizando produto: 71 - PAO 7890000000077"_s,
            u"Localizando produto: 81 - OLEO 7890000000088 / ** Sincronização "
            u"dispensada: OLEO"_s,
        }));
    EXPECT_EQ(memo.resumo, resumoManual(8, 3, 3, 6));
    EXPECT_EQ(m_saida.chamadas().first(), u"limpar mTributos"_s);
    EXPECT_TRUE(m_saida.memo(Memo::Memo2).isEmpty());
    EXPECT_EQ(m_saida.com(u"lbqt: "_s),
              QStringList(8, u"8 - Localizados com código de barras no estoque || 6 - "
                             u"Disponíveis na Núvem."_s));
    QStringList progresso;
    for (int i = 1; i <= 8; ++i)
        progresso << u"Registro: %1 de 8."_s.arg(i);
    EXPECT_EQ(m_saida.com(u"lbstatus: "_s), progresso);

    const QString classicos =
        u"select e.id_cti, e.id_cti_cfe, e.pis, e.cofins, e.cst_pis, e.cst_cofins, e.cfop, "
        u"e.cfop_nf, p.cst, p.csosn, p.cst_cfe, p.csosn_cfe, p.cod_ncm, p.cod_cest from "
        u"tb_estoque e join tb_est_produto p on p.id_identificador = e.id_estoque * 10 + 1 "
        u"where e.id_estoque = %1"_s;
    const QString padrao = u"id_cti=T18|id_cti_cfe=T18|pis=1.65|cofins=7.6|cst_pis=01|"
                           u"cst_cofins=01|cfop=5102|cfop_nf=5102|cst=000|csosn=102|"
                           u"cst_cfe=000|csosn_cfe=102|cod_ncm=10063021|cod_cest=NULL"_s;
    EXPECT_EQ(erpLinha(classicos.arg(1)), padrao);
    EXPECT_EQ(erpLinha(classicos.arg(2)), QString(padrao)
                                              .replace(u"pis=1.65"_s, u"pis=0.65"_s)
                                              .replace(u"cst=000"_s, u"cst=060"_s)
                                              .replace(u"10063021"_s, u"07133319"_s)
                                              .replace(u"cod_cest=NULL"_s, u"cod_cest=1709600"_s));
    EXPECT_EQ(erpLinha(classicos.arg(7)), padrao);
    EXPECT_EQ(erpLinha(classicos.arg(8)), padrao);

    EXPECT_EQ(tributosNfe(1), u"<nenhuma>"_s); // unflagged: no IBS/CBS row made ...
    EXPECT_TRUE(tributosNfe(2).startsWith(u"classe=200034|diferimento_cbs=5|"_s)); // ... or gone
    EXPECT_EQ(tributosNfe(3), u"classe=000001|diferimento_cbs=10.5|cod_cred_presu_cbs=NULL|"
                              u"aliq_cred_presu_cbs=NULL|regular=NULL|deduz_cred_presu_cbs=N|"
                              u"deduz_cred_presu_ibs=N|ind_bem_movel_usado=NULL"_s);
    EXPECT_EQ(tributosNfe(4), u"<nenhuma>"_s);
    EXPECT_EQ(tributosNfce(4), u"classe=200003|diferimento_cbs=20|diferimento_ibs_uf=NULL"_s);
    EXPECT_EQ(tributosNfe(5), u"classe=NULL|diferimento_cbs=NULL|cod_cred_presu_cbs=CP01|"
                              u"aliq_cred_presu_cbs=1.5|regular=200034|deduz_cred_presu_cbs=N|"
                              u"deduz_cred_presu_ibs=N|ind_bem_movel_usado=NULL"_s);
    EXPECT_EQ(tributosNfce(5), u"<nenhuma>"_s);
}

// A trailing blank is padding only where the ERP column is a CHAR; in a VARCHAR it is data, and
// a value differing by it is written (the write stores the cloud's value trimmed).
TEST_F(SincronizarTest, BrancoFinalSoEhIgnoradoEmColunaDeLarguraFixa) {
    struct Caso {
        const char* descricao;
        QVariantMap erp;   // ERP columns
        QVariantMap nuvem; // cloud columns
        const char* desfecho;
        const char* coluna; // the ERP column read back ...
        const char* depois; // ... and its value after the run
    };
    const Caso casos[] = {
        {"CHAR_NUVEM_COM_BRANCO",
         {},
         {{u"taxaicms_iss_contrib"_s, u"T18 "_s}},
         "** Sincronização dispensada",
         "e.id_cti",
         "T18"},
        {"VARCHAR_ERP_COM_BRANCO",
         {{u"cod_ncm"_s, u"1006302 "_s}},
         {{u"ncm"_s, u"1006302"_s}},
         "Sincronizado produto",
         "p.cod_ncm",
         "1006302"},
        {"VARCHAR_NUVEM_COM_BRANCO",
         {},
         {{u"cfopnf"_s, u"5102 "_s}},
         "Sincronizado produto",
         "e.cfop_nf",
         "5102"},
        {"VARCHAR_IGUAIS_COM_BRANCO",
         {{u"cst_pis"_s, u"01 "_s}},
         {{u"cstpis"_s, u"01 "_s}},
         "** Sincronização dispensada",
         "e.cst_pis",
         "01 "},
    };
    int id = 0;
    for (const Caso& caso : casos) {
        ++id;
        const QString barra = u"78900000001%1"_s.arg(id, 2, 10, QChar(u'0'));
        acrescentarProduto(id, QString::fromUtf8(caso.descricao), barra, caso.erp);
        acrescentarNuvem(barra, QString::fromUtf8(caso.descricao), caso.nuvem);
    }

    sincronizar(0);

    const Memoria memo = separar(m_saida.memo(Memo::mTributos));
    ASSERT_EQ(memo.produtos.size(), std::size(casos));
    id = 0;
    for (const Caso& caso : casos) {
        ++id;
        SCOPED_TRACE(caso.descricao);
        const QString bloco =
            *std::find_if(memo.produtos.cbegin(), memo.produtos.cend(), [&](const QString& b) {
                return b.contains(QString::fromUtf8(caso.descricao));
            });
        EXPECT_TRUE(bloco.contains(QString::fromUtf8(caso.desfecho))) << bloco.toStdString();
        EXPECT_EQ(erpLinha(u"select %1 from tb_estoque e join tb_est_produto p on "
                           u"p.id_identificador = e.id_estoque * 10 + 1 where e.id_estoque = %2"_s
                               .arg(QString::fromUtf8(caso.coluna))
                               .arg(id))
                      .section(u'=', 1),
                  QString::fromUtf8(caso.depois));
    }
}

TEST_F(SincronizarTest, RoboPegaOsProdutosDosItensDeCompraRecentesMarcados) {
    const QStringList nomes{u"RECENTE"_s,        u"ANTIGA"_s,        u"SEM_CONSULTA"_s,
                            u"ULTIMA_RECENTE"_s, u"ULTIMA_ANTIGA"_s, u"DEZ_DIAS"_s,
                            u"ONZE_DIAS"_s};
    for (int id = 1; id <= nomes.size(); ++id) {
        const QString barra = u"789000000%1"_s.arg(id, 4, 10, QChar(u'0'));
        acrescentarProduto(id, nomes[id - 1], barra);
        acrescentarNuvem(barra, nomes[id - 1], {{u"cstnfe"_s, u"060"_s}});
    }
    acrescentarCompra(1, 2, u"S"_s);
    acrescentarCompra(2, 20, u"S"_s);
    acrescentarCompra(3, 0, u"N"_s);
    acrescentarCompra(4, 30, u"S"_s); // the latest flagged item decides
    acrescentarCompra(4, 1, u"S"_s);
    acrescentarCompra(5, 1, u"S"_s);
    acrescentarCompra(5, 30, u"S"_s);
    acrescentarCompra(6, 10, u"S"_s);
    acrescentarCompra(7, 11, u"S"_s);

    sincronizar(1);

    EXPECT_EQ(m_saida.chamadas().first(), u"limpar Memo2"_s);
    EXPECT_TRUE(m_saida.memo(Memo::mTributos).isEmpty());
    const Memoria memo = separar(m_saida.memo(Memo::Memo2));
    QStringList tomados;
    for (const QString& bloco : memo.produtos)
        tomados << bloco.section(u' ', 4, 4);
    EXPECT_EQ(tomados, (QStringList{u"RECENTE"_s, u"ULTIMA_RECENTE"_s, u"DEZ_DIAS"_s}));
    EXPECT_EQ(memo.resumo,
              (QStringList{u""_s, QString(54, u'*'), u"Produtos total no estoque.: 3"_s,
                           u"Produtos Sincronizados.: 3"_s, u"Produtos Dispensados.: 0"_s,
                           QString(28, u'-'), u"Produtos da base local processados.: 3"_s,
                           QString(50, u'*'), u"Produtos da base local localizados na núvem.: 3"_s,
                           u"Produtos da base local não localizados na núvem.: 0"_s}));
}

// Every row of the tables the apply writes, table by table, for comparing two databases.
QStringList estadoErp(const QSqlDatabase& banco) {
    QStringList linhas;
    for (const QString& sql : {u"select * from tb_estoque order by id_estoque"_s,
                               u"select * from tb_est_produto order by id_identificador"_s,
                               u"select * from tb_est_tributos order by id_estoque"_s,
                               u"select * from tb_est_tributos_nfce order by id_estoque"_s}) {
        QSqlQuery q = BancoDados::executar(banco, sql);
        while (q.next()) {
            QStringList campos;
            for (int i = 0; i < q.record().count(); ++i)
                campos << (q.isNull(i) ? u"NULL"_s : BancoDados::texto(q, i));
            linhas << campos.join(u'|');
        }
    }
    return linhas;
}

// The robot reads only the cloud rows of its products' barcodes; what it writes and shows is
// what the read of the reseller's whole table gives. Two ERP databases with the same data:
// one tick of each form.
TEST_F(SincronizarTest, RoboQueLeSoOsCodigosDosSeusProdutosGravaEMostraOQueATabelaInteiraDaria) {
    ApoioTeste::BancoErp segunda;
    struct Produto {
        QString nome;
        QString barra;
        int diasDaCompra;
    };
    const QList<Produto> produtos{
        {u"ESCRITO"_s, u"7890000000011"_s, 1},
        {u"IGUAL"_s, u"7890000000022"_s, 2},
        {u"SEM_NUVEM"_s, u"7890000000033"_s, 3},
        // The server matches these barcodes (its collation ignores case and trailing
        // blanks), the apply does not: not found, in both forms.
        {u"CAIXA"_s, u"ABC0000000044"_s, 0},
        {u"BRANCO"_s, u"7890000000055"_s, 0},
        {u"TAXA_RUIM"_s, u"7890000000066"_s, 5},
        {u"IBS_CBS"_s, u"7890000000077"_s, 9},
        {u"ANTIGO"_s, u"7890000000088"_s, 30}, // not the robot's
    };
    for (ApoioTeste::BancoErp* banco : {&m_erp, &segunda}) {
        m_erpAtual = banco;
        for (int i = 0; i < produtos.size(); ++i) {
            acrescentarProduto(i + 1, produtos[i].nome, produtos[i].barra);
            acrescentarCompra(i + 1, produtos[i].diasDaCompra, u"S"_s);
        }
    }
    acrescentarNuvem(u"7890000000011"_s, u"ESCRITO"_s, {{u"cstnfe"_s, u"060"_s}});
    acrescentarNuvem(u"7890000000022"_s, u"IGUAL"_s);
    acrescentarNuvem(u"abc0000000044"_s, u"CAIXA"_s, {{u"cstnfe"_s, u"060"_s}});
    acrescentarNuvem(u"7890000000055 "_s, u"BRANCO"_s, {{u"cstnfe"_s, u"060"_s}});
    acrescentarNuvem(u"7890000000066"_s, u"TAXA_RUIM"_s, {{u"percpis"_s, u"1.65"_s}});
    acrescentarNuvem(u"7890000000077"_s, u"IBS_CBS"_s,
                     {{u"ibs_cbs_sincronizado"_s, 1},
                      {u"class_trib_nfe"_s, u"000001"_s},
                      {u"diferimento_cbs_nfe"_s, 12.5}});
    acrescentarNuvem(u"7890000000088"_s, u"ANTIGO"_s, {{u"cstnfe"_s, u"060"_s}});
    acrescentarNuvem(u"7890000000011"_s, u"OUTRA_REVENDA"_s,
                     {{u"cnpjrevenda"_s, u"99999999000199"_s}, {u"cstnfe"_s, u"040"_s}});
    acrescentarNuvem(u"7890000000022"_s, u"OUTRO_REGIME"_s,
                     {{u"simples"_s, u"N"_s}, {u"cstnfe"_s, u"040"_s}});
    for (int i = 0; i < 20; ++i)
        acrescentarNuvem(u"7891000000%1"_s.arg(i, 3, 10, QChar(u'0')), u"SO_NA_NUVEM"_s);

    const auto rodada = [&](ApoioTeste::BancoErp& banco, LeituraNuvem leitura) {
        m_erpAtual = &banco;
        SaidaGravada gravada;
        bool verificado = true;
        Sincronizar(1, dados(), verificado, gravada, {}, leitura);
        return gravada.chamadas();
    };
    const QStringList porCodigos = rodada(m_erp, LeituraNuvem::Automatica);
    const QStringList tabelaInteira = rodada(segunda, LeituraNuvem::TabelaInteira);

    EXPECT_EQ(porCodigos, tabelaInteira);
    EXPECT_EQ(estadoErp(m_erp.banco()), estadoErp(segunda.banco()));
    // Not a comparison of two empty runs: the tick found, wrote, skipped and failed.
    const Memoria memo = separar(SaidaGravada::com(porCodigos, u"Memo2: "_s));
    QStringList desfechos;
    for (const QString& bloco : memo.produtos)
        desfechos << bloco.section(u" / "_s, 1).section(u':', 0, 0);
    EXPECT_EQ(
        desfechos,
        (QStringList{u"Sincronizado produto"_s, u"** Sincronização dispensada"_s, u""_s, u""_s,
                     u""_s, u"Erro ao sincronizar produto TAXA_RUIM"_s, u"Sincronizado produto"_s}))
        << memo.produtos.join(u'\n').toStdString();
    EXPECT_EQ(SaidaGravada::com(porCodigos, u"lbqt: "_s).value(0),
              u"7 - Localizados com código de barras no estoque || 27 - Disponíveis na Núvem."_s);
    EXPECT_EQ(memo.resumo.value(9), u"Produtos da base local não localizados na núvem.: 3"_s);
}

// The rows of many barcodes come in statements of a few hundred each, and only the rows of
// those barcodes, of this reseller and regime.
TEST_F(SincronizarTest, LinhasDaNuvemSoDosCodigosPedidos) {
    const auto barra = ApoioTeste::codBarraProduto;
    QStringList valores;
    for (int i = 0; i < 1200; ++i) {
        for (const auto& [cnpj, simples] :
             {std::pair{ApoioTributos::kCnpj, u"S"_s}, std::pair{u"99999999000199"_s, u"S"_s},
              std::pair{ApoioTributos::kCnpj, u"N"_s}}) {
            valores << u"('%1', '%2', '%3', 'P%4')"_s.arg(cnpj, simples, barra(i)).arg(i);
        }
    }
    executarNuvem(u"insert into tributos (cnpjrevenda, simples, codbarra, descricao) values "_s +
                  valores.join(u", "_s));
    QStringList pedidos;
    for (int i = 0; i < 2400; i += 2)
        pedidos << barra(i); // 1,200 barcodes, half of them in the cloud
    const ConjuntoLinhas linhas =
        TributosDosCodigos(bancoNuvem(), ApoioTributos::kCnpj, u"S"_s, pedidos);

    QStringList lidos;
    const int colBarra = linhas.exigirColuna(u"codbarra"_s);
    for (int i = 0; i < linhas.quantidadeLinhas(); ++i) {
        lidos << linhas.texto(i, colBarra);
        EXPECT_EQ(linhas.texto(i, linhas.exigirColuna(u"cnpjrevenda"_s)), ApoioTributos::kCnpj);
        EXPECT_EQ(linhas.texto(i, linhas.exigirColuna(u"simples"_s)), u"S"_s);
    }
    std::sort(lidos.begin(), lidos.end());
    EXPECT_EQ(lidos, pedidos.mid(0, 600));
    EXPECT_GE(linhas.indiceDe(u"ibs_cbs_sincronizado"_s), 0);

    const ConjuntoLinhas nenhuma =
        TributosDosCodigos(bancoNuvem(), ApoioTributos::kCnpj, u"S"_s, {});
    EXPECT_EQ(nenhuma.quantidadeLinhas(), 0);
}

TEST_F(SincronizarTest, RoboSemComprasRecentesEscreveSoOResumo) {
    acrescentarProduto(1, u"ARROZ"_s, u"7890000000011"_s);
    acrescentarNuvem(u"7890000000011"_s, u"ARROZ"_s, {{u"cstnfe"_s, u"060"_s}});
    acrescentarCompra(1, 40, u"S"_s);
    sincronizar(1);
    const QStringList memo = m_saida.memo(Memo::Memo2);
    ASSERT_EQ(memo.size(), 10);
    EXPECT_EQ(memo[2], u"Produtos total no estoque.: 0"_s);
    EXPECT_EQ(memo[9], u"Produtos da base local não localizados na núvem.: 0"_s);
    EXPECT_TRUE(m_saida.com(u"lbstatus: "_s).isEmpty());
}

TEST_F(SincronizarTest, SemLinhasNaNuvemEncerraAntesDeTocarNoErp) {
    acrescentarProduto(1, u"ARROZ"_s, u"7890000000011"_s);
    acrescentarNuvem(u"7890000000011"_s, u"ARROZ"_s, {{u"cnpjrevenda"_s, u"99999999000199"_s}});
    DadosTarefa semErp = dados();
    semErp.erp.banco = m_erp.caminho() + u".nao-existe"_s; // opening it would fail
    bool verificado = true;
    Sincronizar(0, semErp, verificado, m_saida);
    EXPECT_EQ(m_saida.chamadas(), QStringList{u"limpar mTributos"_s});
}

TEST_F(SincronizarTest, ProdutosQueFalhamSaoRelatadosEAExecucaoSegue) {
    // The ERP refuses the rate code: its other data is still written.
    acrescentarProduto(1, u"CODIGO_RECUSADO"_s, u"7890000000011"_s);
    acrescentarNuvem(u"7890000000011"_s, u"X"_s,
                     {{u"taxaicms_iss_contrib"_s, u"X99"_s}, {u"cstnfe"_s, u"060"_s}});
    // tb_est_produto refuses a CST too long.
    acrescentarProduto(2, u"CST_LONGO"_s, u"7890000000022"_s);
    acrescentarNuvem(u"7890000000022"_s, u"X"_s, {{u"cstnfe"_s, u"0600"_s}});
    // A rate written with a point: no number with a decimal comma, so nothing of the
    // product is written, neither its other classic values nor its IBS/CBS rows.
    acrescentarProduto(3, u"TAXA_COM_PONTO"_s, u"7890000000033"_s);
    acrescentarNuvem(u"7890000000033"_s, u"X"_s,
                     {{u"percpis"_s, u"0,65"_s},
                      {u"perccofins"_s, u"3.0"_s},
                      {u"cstnfe"_s, u"040"_s},
                      {u"cfopnf"_s, u"5405"_s},
                      {u"ibs_cbs_sincronizado"_s, 1},
                      {u"class_trib_nfe"_s, u"000001"_s},
                      {u"class_trib_nfce"_s, u"200003"_s}});
    acrescentarProduto(4, u"BOM"_s, u"7890000000044"_s);
    acrescentarNuvem(u"7890000000044"_s, u"X"_s, {{u"cstnfe"_s, u"020"_s}});

    sincronizar(0);

    const Memoria memo = separar(m_saida.memo(Memo::mTributos));
    ASSERT_EQ(memo.produtos.size(), 4);
    EXPECT_TRUE(memo.produtos[0].contains(
        u"/ Erro ao sincronizar produto CODIGO_RECUSADO: Erro ao executar"_s))
        << memo.produtos[0].toStdString();
    EXPECT_TRUE(memo.produtos[0].contains(u"FK_TB_ESTOQUE_CTI"_s, Qt::CaseInsensitive));
    EXPECT_TRUE(memo.produtos[1].contains(u"/ Erro ao sincronizar produto CST_LONGO: "_s))
        << memo.produtos[1].toStdString();
    EXPECT_TRUE(memo.produtos[2].contains(
        u"/ Erro ao sincronizar produto TAXA_COM_PONTO: O valor \"3.0\" de cofins"_s))
        << memo.produtos[2].toStdString();
    EXPECT_TRUE(memo.produtos[3].contains(u"/ Sincronizado produto: BOM - OK"_s));
    EXPECT_EQ(memo.resumo, resumoManual(4, 1, 0, 4));

    const auto cst = [this](int id) {
        return erpLinha(
            u"select cst from tb_est_produto where id_identificador = %1"_s.arg(id * 10 + 1));
    };
    EXPECT_EQ(cst(1), u"cst=060"_s);
    EXPECT_EQ(erpLinha(u"select id_cti from tb_estoque where id_estoque = 1"_s), u"id_cti=T18"_s);
    EXPECT_EQ(cst(2), u"cst=000"_s);
    EXPECT_EQ(cst(3), u"cst=000"_s);
    EXPECT_EQ(erpLinha(u"select pis, cfop_nf from tb_estoque where id_estoque = 3"_s),
              u"pis=1.65|cfop_nf=5102"_s);
    EXPECT_EQ(tributosNfe(3), u"<nenhuma>"_s);
    EXPECT_EQ(tributosNfce(3), u"<nenhuma>"_s);
    EXPECT_EQ(cst(4), u"cst=020"_s);
}

// Stop requests answered at the n-th check point: after the cloud query, after the ERP query,
// then before each product.
class ParadaTest : public SincronizarTest, public ::testing::WithParamInterface<int> {};

TEST_P(ParadaTest, ParaEmSeuPontoDeVerificacaoSemResumo) {
    for (int id = 1; id <= 3; ++id) {
        const QString barra = u"789000000000%1"_s.arg(id);
        acrescentarProduto(id, u"P%1"_s.arg(id), barra);
        acrescentarNuvem(barra, u"P"_s, {{u"cstnfe"_s, u"060"_s}});
    }
    const int pararNa = GetParam();
    int perguntas = 0;
    sincronizar(0, [&] { return ++perguntas == pararNa; });

    EXPECT_EQ(perguntas, pararNa);
    const int produtos = std::max(0, pararNa - 3);
    const QStringList memo = m_saida.memo(Memo::mTributos);
    EXPECT_EQ(memo.size(), 2 * produtos);
    EXPECT_FALSE(memo.contains(QString()));
    const QStringList progresso = m_saida.com(u"lbstatus: "_s);
    EXPECT_EQ(progresso.size(), produtos);
    if (produtos > 0) {
        EXPECT_EQ(progresso.last(), u"Registro: %1 de 3."_s.arg(produtos));
    }
    int escritos = 0;
    for (int id = 1; id <= 3; ++id) {
        escritos += erpLinha(u"select cst from tb_est_produto where id_identificador = %1"_s.arg(
                        id * 10 + 1)) == u"cst=060"_s;
    }
    EXPECT_EQ(escritos, produtos);
}

INSTANTIATE_TEST_SUITE_P(PontosDeVerificacao, ParadaTest, ::testing::Values(1, 2, 3, 4, 5));

} // namespace
