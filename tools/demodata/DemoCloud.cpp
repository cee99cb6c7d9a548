#include "AppError.h"
#include "Database.h"
#include "DemoCatalog.h"
#include "DemoData.h"
#include "SqlTributos.h"
#include "TabelaTributos.h"

#include <QSqlQuery>
#include <optional>

using namespace Qt::StringLiterals;

namespace DemoData {
namespace {

// The ERP product rows as the upload reads them, under the cloud table's column names.
const QString erpRows =
    u"select est.prod_serv descricao, est.cod_barra codbarra, est.id_cti taxaicms_iss_contrib, "
    u"est.id_cti_cfe taxaicms_iss_fce_nfe, est.cst cstnfe, est.csosn csosnnfe, "
    u"est.cst_cfe cstcfe, est.csosn_cfe csosncfe, est.cod_ncm ncm, est.cod_cest cest, "
    u"est.cofins perccofins, est.pis percpis, est.cst_cofins cstcofins, est.cst_pis cstpis, "
    u"est.cfop cfopecf, est.cfop_nf cfopnf, c.cod_class_trib class_trib_nfe "
    u"from v_estoque est left join tb_class_trib c on c.id_class_trib = est.id_class_trib_nfe "
    u"where char_length(est.cod_barra) >= 13 order by est.id_identificador"_s;

// The insert-or-update of a cloud table that lacks the IBS/CBS columns (the program adds them
// when it first runs a tax job): the upload's classic values, every column but the key updated.
QString classicUpsert() {
    const QStringList& values = SqlTributos::camposTextoEnvio();
    const QStringList columns = QStringList{u"cnpjrevenda"_s, u"simples"_s} + values;
    QStringList updates;
    for (const QString& column : values) {
        if (column != u"codbarra"_s) updates << u"%1 = values(%1)"_s.arg(column);
    }
    return u"insert into tributos (%1) values (:%2) on duplicate key update %3"_s.arg(
        columns.join(u", "_s), columns.join(u", :"_s), updates.join(u", "_s));
}

// Changes one classic value the way a reseller's other shop might have classified it.
void reclassify(Random& rng, QVariantMap& row) {
    const auto swap = [&](const QString& column, const QString& a, const QString& b) {
        QVariant& value = row[column];
        value = value.toString() == a ? b : a;
    };
    switch (rng.below(6)) {
    case 0: {
        const auto catalog = categories();
        row[u"ncm"_s] = QString::fromLatin1(rng.pick(catalog).ncm);
        break;
    }
    case 1:
        swap(u"cstnfe"_s, u"000"_s, u"060"_s);
        break;
    case 2:
        swap(u"percpis"_s, u"1,65"_s, u"0"_s);
        break;
    case 3:
        swap(u"cfopecf"_s, u"5102"_s, u"5405"_s);
        break;
    case 4:
        swap(u"taxaicms_iss_contrib"_s, u"T18"_s, u"T12"_s);
        break;
    default:
        swap(u"cest"_s, u""_s, u"1709600"_s);
        break;
    }
}

// IBS/CBS values of one cloud row, in the order of TabelaTributos::Nomes() (the flag first);
// most rows carry the ERP's classification code.
QVariantList ibsCbsValues(Random& rng, const QString& erpClass) {
    const QString code = erpClass.isEmpty() ? u"000001"_s : erpClass;
    const bool credit = rng.chance(15);
    const QVariant none;
    return {rng.chance(60) ? 1 : 0,
            code,
            rng.chance(20) ? QVariant(rng.amount(0, 100, 2)) : QVariant(0.0),
            credit ? QVariant(u"CP01"_s) : none,
            credit ? QVariant(rng.amount(0.5, 5, 2)) : none,
            0.0,
            0.0,
            credit ? QVariant(u"CP02"_s) : none,
            credit ? QVariant(rng.amount(0.5, 5, 2)) : none,
            none,
            u"N"_s,
            u"N"_s,
            rng.chance(50) ? QVariant(u"N"_s) : none,
            rng.chance(70) ? QVariant(code) : none,
            0.0,
            none,
            none};
}

} // namespace

int fillCloud(const QSqlDatabase& erp, const QSqlDatabase& cloud, const Options& options,
              const QString& resellerCnpj) {
    QSqlQuery emitter =
        Database::run(erp, u"select first 1 simples from tb_emitente order by id_emitente"_s);
    if (!emitter.next()) throw AppError(u"O banco do ERP não tem emitente (tb_emitente)."_s);
    const QString simples = Database::text(emitter, 0);

    QSqlQuery hasIbsCbs = Database::run(
        cloud, u"select count(*) from information_schema.columns where table_schema = database() "
               u"and table_name = 'tributos' and column_name = 'ibs_cbs_sincronizado'"_s);
    const bool withIbsCbs = hasIbsCbs.next() && hasIbsCbs.value(0).toInt() > 0;

    int written = 0;
    Database::inTransaction(cloud, [&] {
        // With the IBS/CBS columns the rows go in by the upload's own statement, which flags
        // every row; the rows drawn unflagged lose the flag again.
        std::optional<Database::Statement> upload, unflag, classic;
        if (withIbsCbs) {
            upload.emplace(cloud, SqlTributos::envioNuvem());
            unflag.emplace(cloud, u"update tributos set ibs_cbs_sincronizado = 0 where "
                                  u"cnpjrevenda = :cnpjrevenda and simples = :simples and "
                                  u"codbarra = :codbarra"_s);
        } else {
            classic.emplace(cloud, classicUpsert());
        }
        Random rng = randomStream(options.seed, 4);
        QSqlQuery rows = Database::run(erp, erpRows);
        while (rows.next()) {
            if (!rng.chance(70)) continue;
            QVariantMap row{{u"cnpjrevenda"_s, resellerCnpj}, {u"simples"_s, simples}};
            for (const QString& column : SqlTributos::camposTextoEnvio()) {
                QString value = Database::text(rows, column);
                if (column.startsWith(u"perc"_s)) value.replace(u'.', u',');
                row.insert(column, value);
            }
            if (rng.chance(30)) reclassify(rng, row);
            // Now and then a rate code that the ERP does not know.
            if (rng.chance(1)) row[u"taxaicms_iss_contrib"_s] = u"T99"_s;
            if (withIbsCbs) {
                const QVariantList ibsCbs =
                    ibsCbsValues(rng, Database::text(rows, u"class_trib_nfe"_s));
                const QStringList& names = TabelaTributos::Nomes();
                for (qsizetype i = 1; i < names.size(); ++i)
                    row.insert(names[i], ibsCbs[i]);
                upload->run(row);
                if (ibsCbs[0].toInt() == 0) {
                    unflag->run(QVariantMap{{u"cnpjrevenda"_s, resellerCnpj},
                                            {u"simples"_s, simples},
                                            {u"codbarra"_s, row[u"codbarra"_s]}});
                }
            } else {
                classic->run(row);
            }
            ++written;
        }
    });
    return written;
}

} // namespace DemoData
