#include "AppError.h"
#include "Database.h"
#include "DemoCatalog.h"
#include "DemoData.h"

#include <QSqlQuery>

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

const QStringList classicColumns{u"descricao"_s,
                                 u"codbarra"_s,
                                 u"taxaicms_iss_contrib"_s,
                                 u"taxaicms_iss_fce_nfe"_s,
                                 u"cstnfe"_s,
                                 u"csosnnfe"_s,
                                 u"cstcfe"_s,
                                 u"csosncfe"_s,
                                 u"ncm"_s,
                                 u"cest"_s,
                                 u"perccofins"_s,
                                 u"percpis"_s,
                                 u"cstcofins"_s,
                                 u"cstpis"_s,
                                 u"cfopecf"_s,
                                 u"cfopnf"_s};

const QStringList ibsCbsColumns{
    u"ibs_cbs_sincronizado"_s,    u"class_trib_nfe"_s,           u"diferimento_cbs_nfe"_s,
    u"cod_cred_presu_cbs_nfe"_s,  u"aliq_cred_presu_cbs_nfe"_s,  u"diferimento_ibs_uf_nfe"_s,
    u"diferimento_ibs_mun_nfe"_s, u"cod_cred_presu_ibs_nfe"_s,   u"aliq_cred_presu_ibs_nfe"_s,
    u"class_trib_regular_nfe"_s,  u"deduz_cred_presu_cbs_nfe"_s, u"deduz_cred_presu_ibs_nfe"_s,
    u"ind_bem_movel_usado"_s,     u"class_trib_nfce"_s,          u"diferimento_cbs_nfce"_s,
    u"diferimento_ibs_uf_nfce"_s, u"diferimento_ibs_mun_nfce"_s};

QString upsert(const QStringList& columns) {
    QStringList updates;
    for (const QString& column : columns.mid(3))
        updates << u"%1 = values(%1)"_s.arg(column);
    return u"insert into tributos (%1) values (%2) on duplicate key update %3"_s.arg(
        columns.join(u", "_s), QStringList(columns.size(), u"?"_s).join(u", "_s),
        updates.join(u", "_s));
}

// Changes one classic value the way a reseller's other shop might have classified it.
void reclassify(Random& rng, QVariantList& values, const QStringList& columns) {
    const auto swap = [&](const QString& column, const QString& a, const QString& b) {
        QVariant& value = values[columns.indexOf(column)];
        value = value.toString() == a ? b : a;
    };
    switch (rng.below(6)) {
    case 0: {
        const auto catalog = categories();
        values[columns.indexOf(u"ncm"_s)] = QString::fromLatin1(rng.pick(catalog).ncm);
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

// IBS/CBS values of one cloud row, in the order of ibsCbsColumns; most rows carry the ERP's
// classification code.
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

    QStringList columns = QStringList{u"cnpjrevenda"_s, u"simples"_s} + classicColumns;
    columns.move(columns.indexOf(u"codbarra"_s), 2); // the key first; updates skip it
    if (withIbsCbs) columns += ibsCbsColumns;

    int written = 0;
    Database::inTransaction(cloud, [&] {
        Database::Statement insert(cloud, upsert(columns));
        Random rng = randomStream(options.seed, 4);
        QSqlQuery rows = Database::run(erp, erpRows);
        while (rows.next()) {
            if (!rng.chance(70)) continue;
            QVariantList values{resellerCnpj, simples};
            for (const QString& column : columns.mid(2, classicColumns.size())) {
                QString value = Database::text(rows, column);
                if (column.startsWith(u"perc"_s)) value.replace(u'.', u',');
                values << value;
            }
            if (rng.chance(30)) reclassify(rng, values, columns);
            // Now and then a rate code that the ERP does not know.
            if (rng.chance(1)) values[columns.indexOf(u"taxaicms_iss_contrib"_s)] = u"T99"_s;
            if (withIbsCbs) values += ibsCbsValues(rng, Database::text(rows, u"class_trib_nfe"_s));
            insert.run(values);
            ++written;
        }
    });
    return written;
}

} // namespace DemoData
