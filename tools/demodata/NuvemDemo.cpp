#include "BancoDados.h"
#include "CatalogoDemo.h"
#include "DadosDemo.h"
#include "ErroAplicacao.h"
#include "SqlTributos.h"
#include "TabelaTributos.h"

#include <QSqlQuery>
#include <optional>

using namespace Qt::StringLiterals;

namespace DadosDemo {
namespace {

// The ERP product rows as the upload reads them, under the cloud table's column names.
const QString linhasErp =
    u"select est.prod_serv descricao, est.cod_barra codbarra, est.id_cti taxaicms_iss_contrib, "
    u"est.id_cti_cfe taxaicms_iss_fce_nfe, est.cst cstnfe, est.csosn csosnnfe, "
    u"est.cst_cfe cstcfe, est.csosn_cfe csosncfe, est.cod_ncm ncm, est.cod_cest cest, "
    u"est.cofins perccofins, est.pis percpis, est.cst_cofins cstcofins, est.cst_pis cstpis, "
    u"est.cfop cfopecf, est.cfop_nf cfopnf, c.cod_class_trib class_trib_nfe "
    u"from v_estoque est left join tb_class_trib c on c.id_class_trib = est.id_class_trib_nfe "
    u"where char_length(est.cod_barra) >= 13 order by est.id_identificador"_s;

// The insert-or-update of a cloud table that lacks the IBS/CBS columns (the program adds them
// when it first runs a tax job): the upload's classic values, every column but the key updated.
QString gravacaoClassica() {
    const QStringList& valores = SqlTributos::camposTextoEnvio();
    const QStringList colunas = QStringList{u"cnpjrevenda"_s, u"simples"_s} + valores;
    QStringList atualizacoes;
    for (const QString& coluna : valores) {
        if (coluna != u"codbarra"_s) atualizacoes << u"%1 = values(%1)"_s.arg(coluna);
    }
    return u"insert into tributos (%1) values (:%2) on duplicate key update %3"_s.arg(
        colunas.join(u", "_s), colunas.join(u", :"_s), atualizacoes.join(u", "_s));
}

// Changes one classic value the way a reseller's other shop might have classified it.
void reclassificar(Aleatorio& rng, QVariantMap& linha) {
    const auto troca = [&](const QString& coluna, const QString& a, const QString& b) {
        QVariant& valor = linha[coluna];
        valor = valor.toString() == a ? b : a;
    };
    switch (rng.abaixoDe(6)) {
    case 0: {
        const auto catalogo = categorias();
        linha[u"ncm"_s] = QString::fromLatin1(rng.escolher(catalogo).ncm);
        break;
    }
    case 1:
        troca(u"cstnfe"_s, u"000"_s, u"060"_s);
        break;
    case 2:
        troca(u"percpis"_s, u"1,65"_s, u"0"_s);
        break;
    case 3:
        troca(u"cfopecf"_s, u"5102"_s, u"5405"_s);
        break;
    case 4:
        troca(u"taxaicms_iss_contrib"_s, u"T18"_s, u"T12"_s);
        break;
    default:
        troca(u"cest"_s, u""_s, u"1709600"_s);
        break;
    }
}

// IBS/CBS values of one cloud row, in the order of TabelaTributos::Nomes() (the flag first);
// most rows carry the ERP's classification code.
QVariantList valoresIbsCbs(Aleatorio& rng, const QString& classeErp) {
    const QString codigo = classeErp.isEmpty() ? u"000001"_s : classeErp;
    const bool credito = rng.chance(15);
    const QVariant nenhum;
    return {rng.chance(60) ? 1 : 0,
            codigo,
            rng.chance(20) ? QVariant(rng.valor(0, 100, 2)) : QVariant(0.0),
            credito ? QVariant(u"CP01"_s) : nenhum,
            credito ? QVariant(rng.valor(0.5, 5, 2)) : nenhum,
            0.0,
            0.0,
            credito ? QVariant(u"CP02"_s) : nenhum,
            credito ? QVariant(rng.valor(0.5, 5, 2)) : nenhum,
            nenhum,
            u"N"_s,
            u"N"_s,
            rng.chance(50) ? QVariant(u"N"_s) : nenhum,
            rng.chance(70) ? QVariant(codigo) : nenhum,
            0.0,
            nenhum,
            nenhum};
}

} // namespace

int preencherNuvem(const QSqlDatabase& erp, const QSqlDatabase& nuvem, const Opcoes& opcoes,
                   const QString& cnpjRevenda) {
    QSqlQuery emitente = BancoDados::executar(
        erp, u"select first 1 simples from tb_emitente order by id_emitente"_s);
    if (!emitente.next()) throw ErroAplicacao(u"O banco do ERP não tem emitente (tb_emitente)."_s);
    const QString simples = BancoDados::texto(emitente, 0);

    QSqlQuery temIbsCbs = BancoDados::executar(
        nuvem, u"select count(*) from information_schema.columns where table_schema = database() "
               u"and table_name = 'tributos' and column_name = 'ibs_cbs_sincronizado'"_s);
    const bool comIbsCbs = temIbsCbs.next() && temIbsCbs.value(0).toInt() > 0;

    int gravadas = 0;
    BancoDados::emTransacao(nuvem, [&] {
        // With the IBS/CBS columns the rows go in by the upload's own statement, which flags
        // every row; the rows drawn unflagged lose the flag again.
        std::optional<BancoDados::Instrucao> envio, desmarcar, classica;
        if (comIbsCbs) {
            envio.emplace(nuvem, SqlTributos::envioNuvem());
            desmarcar.emplace(nuvem, u"update tributos set ibs_cbs_sincronizado = 0 where "
                                     u"cnpjrevenda = :cnpjrevenda and simples = :simples and "
                                     u"codbarra = :codbarra"_s);
        } else {
            classica.emplace(nuvem, gravacaoClassica());
        }
        Aleatorio rng = fluxoAleatorio(opcoes.semente, 4);
        QSqlQuery linhas = BancoDados::executar(erp, linhasErp);
        while (linhas.next()) {
            if (!rng.chance(70)) continue;
            QVariantMap linha{{u"cnpjrevenda"_s, cnpjRevenda}, {u"simples"_s, simples}};
            for (const QString& coluna : SqlTributos::camposTextoEnvio()) {
                QString valor = BancoDados::texto(linhas, coluna);
                if (coluna.startsWith(u"perc"_s)) valor.replace(u'.', u',');
                linha.insert(coluna, valor);
            }
            if (rng.chance(30)) reclassificar(rng, linha);
            // Now and then a rate code that the ERP does not know.
            if (rng.chance(1)) linha[u"taxaicms_iss_contrib"_s] = u"T99"_s;
            if (comIbsCbs) {
                const QVariantList ibsCbs =
                    valoresIbsCbs(rng, BancoDados::texto(linhas, u"class_trib_nfe"_s));
                const QStringList& nomes = TabelaTributos::Nomes();
                for (qsizetype i = 1; i < nomes.size(); ++i)
                    linha.insert(nomes[i], ibsCbs[i]);
                envio->executar(linha);
                if (ibsCbs[0].toInt() == 0) {
                    desmarcar->executar(QVariantMap{{u"cnpjrevenda"_s, cnpjRevenda},
                                                    {u"simples"_s, simples},
                                                    {u"codbarra"_s, linha[u"codbarra"_s]}});
                }
            } else {
                classica->executar(linha);
            }
            ++gravadas;
        }
    });
    return gravadas;
}

} // namespace DadosDemo
