// An apply killed in the middle (SIGKILL, as a power cut would end it) on a real embedded ERP
// database: every product is left as it was or as the cloud row says, never half-written.
#include "ApoioTributosTeste.h"
#include "ProdutosErp.h"

#include <QProcess>
#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int quantos = 3000;

class AplicacaoInterrompidaTest : public ApoioTributos::TributosTest {
protected:
    // `quantos` products, and a cloud row for each that differs in every table the apply
    // writes: tb_estoque (CFOP), tb_est_produto (CST) and both IBS/CBS rows, which the
    // products lack.
    void preencher() {
        ApoioTeste::inserirProdutos(bancoErp(), 1, quantos,
                                    [](int n) { return u"PRODUTO %1"_s.arg(n); });
        QStringList linhas;
        for (int id = 1; id <= quantos; ++id) {
            linhas << u"('%1', 'S', '%2', 'PRODUTO', 'T18', '060', '5405', '5102', 1, '000001', "
                      u"'200003')"_s.arg(ApoioTributos::kCnpj, ApoioTeste::codBarraProduto(id));
        }
        executarNuvem(u"insert into tributos (cnpjrevenda, simples, codbarra, descricao, "
                      u"taxaicms_iss_contrib, cstnfe, cfopecf, cfopnf, ibs_cbs_sincronizado, "
                      u"class_trib_nfe, class_trib_nfce) values "_s +
                      linhas.join(u", "_s));
    }
};

// The products the ERP holds as the cloud says ("novos"), as before ("antigos"), and half
// written.
struct Contagem {
    int antigos = 0;
    int novos = 0;
    QStringList misturados;
};

Contagem contar(const QSqlDatabase& banco) {
    QSqlQuery q = BancoDados::executar(
        banco, u"select e.id_estoque, e.cfop, p.cst, (select count(*) from tb_est_tributos t "
               u"where t.id_estoque = e.id_estoque), (select count(*) from tb_est_tributos_nfce t "
               u"where t.id_estoque = e.id_estoque) from tb_estoque e join tb_est_produto p on "
               u"p.id_identificador = e.id_estoque * 10 + 1"_s);
    Contagem contagem;
    while (q.next()) {
        const int escritos = (BancoDados::texto(q, 1) == u"5405"_s) +
                             (BancoDados::texto(q, 2) == u"060"_s) + (q.value(3).toInt() == 1) +
                             (q.value(4).toInt() == 1);
        if (escritos == 0)
            ++contagem.antigos;
        else if (escritos == 4)
            ++contagem.novos;
        else
            contagem.misturados << BancoDados::texto(q, 0);
    }
    return contagem;
}

// The number of the last progress line ("Registro: <n> de <total>.") in `saida`; 0 for none.
int ultimoRegistro(const QByteArray& saida) {
    const qsizetype inicio = saida.lastIndexOf("Registro: ");
    if (inicio < 0) return 0;
    return saida.mid(inicio + 10).split(' ').value(0).toInt();
}

TEST_F(AplicacaoInterrompidaTest, MortaNoMeioDeixaCadaProdutoComoEraOuComoANuvemDiz) {
    preencher();
    // Kill points spread over the products that follow a progress line: each round kills a
    // new apply once it has gone past the products written before, then checks every product.
    int novos = 0;
    for (const int atrasoUs : {0, 700, 1500, 2600, 4100}) {
        // An embedded database file is one process's at a time: the apply's process takes it.
        BancoDados::fechar(m_erp.nomeConexao());
        QProcess sonda;
        sonda.start(QStringLiteral(APLICACAO_SONDA), {m_erp.caminho(), m_nuvem->nome()});
        ASSERT_TRUE(sonda.waitForStarted());
        QByteArray progresso;
        while (ultimoRegistro(progresso) <= novos + 1) {
            ASSERT_TRUE(sonda.waitForReadyRead(60000)) << sonda.readAllStandardError().constData();
            progresso += sonda.readAllStandardOutput();
        }
        ::usleep(useconds_t(atrasoUs));
        ::kill(pid_t(sonda.processId()), SIGKILL);
        ASSERT_TRUE(sonda.waitForFinished(60000));
        ASSERT_EQ(sonda.exitStatus(), QProcess::CrashExit) << "the apply ended before the kill";

        const QString conexao = u"depois_da_interrupcao"_s;
        const Contagem contagem = contar(m_erp.abrir(conexao));
        BancoDados::fechar(conexao);
        EXPECT_EQ(contagem.antigos + contagem.novos + contagem.misturados.size(), quantos);
        ASSERT_TRUE(contagem.misturados.isEmpty())
            << "half-written: " << contagem.misturados.join(u' ').toStdString();
        EXPECT_GT(contagem.novos, novos);
        novos = contagem.novos;
    }
    EXPECT_LT(novos, quantos); // every round ended in the middle
}

} // namespace
