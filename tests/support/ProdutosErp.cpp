#include "ProdutosErp.h"

#include "BancoDados.h"

using namespace Qt::StringLiterals;

namespace ApoioTeste {

QString codBarraProduto(int n) {
    return u"789%1"_s.arg(n, 10, 10, QChar(u'0'));
}

void inserirProdutos(const QSqlDatabase& erp, int primeiro, int quantidade,
                     const std::function<QString(int)>& descricao) {
    BancoDados::emTransacao(erp, [&] {
        BancoDados::Instrucao estoque(
            erp, u"insert into tb_estoque (id_estoque, descricao, id_cti, id_cti_cfe, pis, "
                 u"cofins, cst_pis, cst_cofins, cfop, cfop_nf) values (?, ?, 'T18', 'T18', "
                 u"1.65, 7.6, '01', '01', '5102', '5102')"_s);
        BancoDados::Instrucao identificador(
            erp, u"insert into tb_est_identificador (id_identificador, id_estoque, cod_barra) "
                 u"values (?, ?, ?)"_s);
        BancoDados::Instrucao produto(
            erp, u"insert into tb_est_produto (id_identificador, cst, csosn, cst_cfe, "
                 u"csosn_cfe, cod_ncm) values (?, '000', '102', '000', '102', '10063021')"_s);
        for (int n = primeiro; n < primeiro + quantidade; ++n) {
            estoque.executar(QVariantList{n, descricao(n)});
            identificador.executar(QVariantList{n * 10 + 1, n, codBarraProduto(n)});
            produto.executar(QVariantList{n * 10 + 1});
        }
    });
}

} // namespace ApoioTeste
