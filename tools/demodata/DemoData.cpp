#include "DemoData.h"

#include "AppError.h"
#include "Database.h"
#include "DemoCatalog.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace DemoData {
namespace {

enum Stream : std::uint64_t { Products = 1, Purchases = 2, Sales = 3, Suppliers = 5 };

Random streamOf(const Options& options, Stream stream) {
    return randomStream(options.seed, stream);
}

double round2(double value) {
    return std::round(value * 100.0) / 100.0;
}

int scalar(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q = Database::run(db, sql);
    return q.next() ? q.value(0).toInt() : 0;
}

QString digits(Random& rng, int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'0' + rng.below(10));
    return text;
}

QString withCheckDigit(const QString& body) {
    return body + QString::number(gtinCheckDigit(body));
}

QString onlyDigits(QString text) {
    text.removeIf([](QChar c) { return !c.isDigit(); });
    return text;
}

// NF-e access key: state, year and month, issuer's CNPJ, model, series, number, emission
// type, random code and check digit.
QString accessKey(Random& rng, const QString& uf, const QDate& date, const QString& cnpj,
                  const QString& model, int series, int number) {
    const QString body = u"%1%2%3%4%5%6%7%8"_s.arg(stateCode(uf), 2, 10, QChar(u'0'))
                             .arg(date.toString(u"yyMM"_s), onlyDigits(cnpj), model)
                             .arg(series, 3, 10, QChar(u'0'))
                             .arg(number, 9, 10, QChar(u'0'))
                             .arg(u"1"_s, digits(rng, 8));
    return body + QString::number(accessKeyCheckDigit(body));
}

QByteArray logoPng() {
    QImage image(240, 120, QImage::Format_ARGB32);
    image.fill(QColor(0x1B, 0x5E, 0x20));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xC1, 0x07));
    painter.drawEllipse(QPointF(60, 60), 42, 42);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(118, 34, 100, 16), 6, 6);
    painter.drawRoundedRect(QRectF(118, 62, 72, 16), 6, 6);
    painter.setBrush(QColor(0x1B, 0x5E, 0x20));
    painter.drawEllipse(QPointF(60, 60), 18, 18);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

const QString emitterCnpj = cnpjFromBase(u"114447770001"_s);

void ensureEmitter(const QSqlDatabase& db) {
    if (scalar(db, u"select count(*) from tb_emitente"_s) == 0) {
        Database::Statement(db, u"insert into tb_emitente (id_emitente, nome, nome_fanta, cnpj, "
                                u"insc_estad, insc_munic, end_tipo, end_lograd, end_numero, "
                                u"end_comple, end_bairro, end_cep, id_cidade, ddd_comer, "
                                u"fone_comer, ddd_celul, fone_celul, email_cont, logo, simples) "
                                u"values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                u"?, ?)"_s)
            .run({1,
                  u"SUPERMERCADO BOA VISTA LTDA"_s,
                  u"MERCADO BOA VISTA"_s,
                  emitterCnpj,
                  u"244.123.456.119"_s,
                  u"1.234.567-8"_s,
                  u"RUA"_s,
                  u"DAS PALMEIRAS"_s,
                  u"1250"_s,
                  u"LOJA 2"_s,
                  u"CENTRO"_s,
                  u"13010-050"_s,
                  2,
                  u"19"_s,
                  u"3232-4455"_s,
                  u"19"_s,
                  u"99876-5432"_s,
                  u"contato@mercadoboavista.com.br"_s,
                  logoPng(),
                  u"S"_s});
    }
    Database::run(db,
                  u"update or insert into tb_parametro (informacao, conteudo) values "
                  u"('Norvask_MSG_RODAPE_PED', :conteudo) matching (informacao)"_s,
                  {{u"conteudo"_s, u"Obrigado pela preferência! Trocas somente com o cupom "
                                   u"fiscal em até 7 dias."_s}});
}

void ensureSuppliers(const QSqlDatabase& db, const Options& options) {
    if (scalar(db, u"select count(*) from tb_fornecedor"_s) > 0) return;
    Random rng = streamOf(options, Suppliers);
    Database::Statement insert(db, u"insert into tb_fornecedor (id_fornec, nome, nome_fanta, "
                                   u"cnpj, insc_estad, id_cidade) values (?, ?, ?, ?, ?, ?)"_s);
    const auto names = supplierNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QString name = QString::fromUtf8(names[i]);
        insert.run({int(i + 1), name, name.section(u' ', 0, 1),
                    cnpjFromBase(digits(rng, 8) + u"0001"_s), digits(rng, 12), rng.between(1, 27)});
    }
}

struct ClassIds {
    QHash<QString, int> byCode;
    QVariant of(const char* code) const {
        const auto it = byCode.find(QString::fromLatin1(code));
        return it == byCode.end() ? QVariant() : QVariant(*it);
    }
};

ClassIds loadClassIds(const QSqlDatabase& db) {
    ClassIds ids;
    QSqlQuery q = Database::run(db, u"select cod_class_trib, id_class_trib from tb_class_trib"_s);
    while (q.next())
        ids.byCode.insert(q.value(0).toString().trimmed(), q.value(1).toInt());
    return ids;
}

// A barcode unique per identifier: "789", nine digits that no two identifiers share, and the
// check digit. The nine digits run through the numbers in an order fixed by the seed.
QString ean13(std::uint64_t seed, int identifier) {
    const std::uint64_t nine =
        (seed * 104729ULL + std::uint64_t(identifier) * 387420489ULL) % 1000000000ULL;
    return withCheckDigit(u"789%1"_s.arg(nine, 9, 10, QChar(u'0')));
}

QVariant maybe(Random& rng, int percent, const QVariant& value) {
    return rng.chance(percent) ? value : QVariant();
}

int addProducts(const QSqlDatabase& db, const Options& options, const QDate& today,
                Summary& summary) {
    Random rng = streamOf(options, Products);
    const ClassIds classes = loadClassIds(db);
    int product = scalar(db, u"select coalesce(max(id_estoque), 0) from tb_estoque"_s);
    int identifier =
        scalar(db, u"select coalesce(max(id_identificador), 0) from tb_est_identificador"_s);

    Database::Statement estoque(
        db, u"insert into tb_estoque (id_estoque, descricao, unidade, id_cti, id_cti_cfe, pis, "
            u"cofins, cst_pis, cst_cofins, cfop, cfop_nf, prc_custo, prc_venda, qtd_atual, ativo, "
            u"dt_cadastro) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    Database::Statement ident(db, u"insert into tb_est_identificador (id_identificador, "
                                  u"id_estoque, cod_barra) values (?, ?, ?)"_s);
    Database::Statement produto(db, u"insert into tb_est_produto (id_identificador, cst, csosn, "
                                    u"cst_cfe, csosn_cfe, cod_ncm, cod_cest, marca, peso_liq) "
                                    u"values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    Database::Statement tributos(
        db, u"insert into tb_est_tributos (id_estoque, id_class_trib, diferimento_cbs, "
            u"cod_cred_presu_cbs, aliq_cred_presu_cbs, diferimento_ibs_uf, diferimento_ibs_mun, "
            u"cod_cred_presu_ibs, aliq_cred_presu_ibs, id_class_trib_regular, "
            u"deduz_cred_presu_cbs, deduz_cred_presu_ibs, ind_bem_movel_usado) "
            u"values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    Database::Statement tributosNfce(
        db, u"insert into tb_est_tributos_nfce (id_estoque, id_class_trib, diferimento_cbs, "
            u"diferimento_ibs_uf, diferimento_ibs_mun) values (?, ?, ?, ?, ?)"_s);

    const auto catalog = categories();
    for (int p = 0; p < options.products; ++p) {
        const Category& category = rng.pick(catalog);
        const FiscalProfile& fiscal = *category.profile;
        const QString brand = QString::fromUtf8(rng.pick(category.brands));
        const QString description =
            u"%1 %2 %3"_s.arg(QString::fromUtf8(rng.pick(category.names)), brand,
                              QString::fromUtf8(rng.pick(category.sizes)));
        const double cost = rng.amount(category.minCost, category.maxCost, 2);
        const double price = round2(cost * rng.amount(1.15, 1.9, 2));
        const bool byWeight = QLatin1String(category.unit) == "KG"_L1;
        const double quantity = byWeight ? rng.amount(0, 250, 3) : rng.between(0, 400);
        ++product;
        estoque.run({product, description.left(120), QString::fromLatin1(category.unit),
                     QString::fromLatin1(fiscal.idCti), QString::fromLatin1(fiscal.idCti),
                     fiscal.pis, fiscal.cofins, QString::fromLatin1(fiscal.cstPisCofins),
                     QString::fromLatin1(fiscal.cstPisCofins), QString::fromLatin1(fiscal.cfop),
                     QString::fromLatin1(fiscal.cfopNf), cost, price, quantity,
                     rng.chance(97) ? u"S"_s : u"N"_s, today.addDays(-rng.between(30, 2000))});
        ++summary.products;

        // Most products carry one EAN-13; some a second (box) code, some an internal
        // scale code shorter than 13 characters, a few none at all.
        QVariantList barcodes;
        const int kind = rng.below(100);
        const QString ean = ean13(options.seed, identifier + 1);
        if (kind < 3)
            barcodes = {QVariant()};
        else if (kind < 6)
            barcodes = {u"2%1"_s.arg(digits(rng, 7))};
        else if (kind < 12)
            barcodes = {ean, withCheckDigit(u"1"_s + ean.left(12))};
        else
            barcodes = {ean};
        for (const QVariant& barcode : barcodes) {
            ++identifier;
            ident.run({identifier, product, barcode});
            produto.run({identifier, QString::fromLatin1(fiscal.cst),
                         QString::fromLatin1(fiscal.csosn), QString::fromLatin1(fiscal.cst),
                         QString::fromLatin1(fiscal.csosn), QString::fromLatin1(category.ncm),
                         category.cest ? QVariant(QString::fromLatin1(category.cest)) : QVariant(),
                         brand.left(30), byWeight ? 1.0 : rng.amount(0.05, 5, 3)});
            ++summary.identifiers;
        }

        if (rng.chance(35)) {
            const bool credit = rng.chance(20);
            tributos.run({product, classes.of(fiscal.classTrib),
                          rng.chance(15) ? QVariant(rng.amount(0, 100, 2)) : QVariant(0.0),
                          credit ? QVariant(u"CP%1"_s.arg(digits(rng, 2))) : QVariant(),
                          credit ? QVariant(rng.amount(0.5, 5, 2)) : QVariant(),
                          maybe(rng, 40, 0.0), maybe(rng, 40, 0.0),
                          credit ? QVariant(u"CP%1"_s.arg(digits(rng, 2))) : QVariant(),
                          credit ? QVariant(rng.amount(0.5, 5, 2)) : QVariant(),
                          rng.chance(10) ? classes.of("000001") : QVariant(),
                          rng.chance(80) ? u"N"_s : u"S"_s, rng.chance(80) ? u"N"_s : u"S"_s,
                          maybe(rng, 50, u"N"_s)});
            if (rng.chance(70)) {
                tributosNfce.run({product, classes.of(fiscal.classTrib), maybe(rng, 50, 0.0),
                                  maybe(rng, 50, 0.0), maybe(rng, 50, 0.0)});
            }
        }
    }
    return product;
}

// The identifiers with a barcode that purchases and sales pick from.
struct SellableItem {
    int identifier;
    double cost;
    double price;
    QString cfop;
    QString csosn;
    bool byWeight;
};

std::vector<SellableItem> loadSellable(const QSqlDatabase& db) {
    std::vector<SellableItem> items;
    QSqlQuery q = Database::run(db, u"select id_identificador, coalesce(prc_custo, 0), "
                                    u"coalesce(prc_venda, 0), cfop, csosn_cfe, unidade "
                                    u"from v_estoque where cod_barra is not null "
                                    u"order by id_identificador"_s);
    while (q.next()) {
        items.push_back({q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDouble(),
                         q.value(3).toString(), q.value(4).toString(),
                         q.value(5).toString() == u"KG"_s});
    }
    return items;
}

void addPurchases(const QSqlDatabase& db, const Options& options, const QDate& today,
                  const std::vector<SellableItem>& items, Summary& summary) {
    if (options.purchases <= 0) return;
    Random rng = streamOf(options, Purchases);
    struct Supplier {
        int id;
        QString cnpj;
        QString uf;
    };
    std::vector<Supplier> suppliers;
    {
        QSqlQuery q = Database::run(db, u"select f.id_fornec, f.cnpj, c.sigla_uf from "
                                        u"tb_fornecedor f left join tb_cidade_sis c on "
                                        u"c.id_cidade = f.id_cidade order by f.id_fornec"_s);
        while (q.next()) {
            suppliers.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
        }
    }
    int invoice = scalar(db, u"select coalesce(max(id_nfcompra), 0) from tb_nfcompra"_s);
    int itemId = scalar(db, u"select coalesce(max(id_nfcitem), 0) from tb_nfc_item"_s);
    Database::Statement header(
        db, u"insert into tb_nfcompra (id_nfcompra, id_fornec, id_natope, nf_numero, nf_serie, "
            u"nf_modelo, dt_emissao, dt_entrada, vlr_total, nfe_origem, status) "
            u"values (?, ?, ?, ?, ?, '55', ?, ?, 0, ?, ?)"_s);
    Database::Statement item(
        db, u"insert into tb_nfc_item (id_nfcitem, id_nfcompra, id_identificador, qtd_item, "
            u"vlr_unit, vlr_total, vlr_frete, vlr_seguro, vlr_despesa, vlr_desc, vlr_icm_deso, "
            u"cfop, consultar_imendes, num_item) values (?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, "
            u"?)"_s);
    Database::Statement total(db, u"update tb_nfcompra set vlr_total = ? where id_nfcompra = ?"_s);

    for (int n = 0; n < options.purchases; ++n) {
        // The first invoice and about a quarter of the others were entered in the last ten
        // days: those are the ones the robot looks at.
        const bool recent = n == 0 || rng.chance(25);
        const QDate entered = today.addDays(-(recent ? rng.between(0, 9) : rng.between(11, 120)));
        const QDate issued = entered.addDays(-rng.between(0, 5));
        const Supplier& supplier = suppliers[std::size_t(rng.below(int(suppliers.size())))];
        const bool interstate = supplier.uf != u"SP"_s;
        const int number = rng.between(1, 999999);
        const int status = rng.below(100);
        ++invoice;
        header.run({invoice, supplier.id, interstate ? 5 : 3, number, u"1"_s, issued, entered,
                    accessKey(rng, supplier.uf, issued, supplier.cnpj, u"55"_s, 1, number),
                    status < 92   ? u"F"_s
                    : status < 96 ? u"A"_s
                                  : u"C"_s});
        ++summary.purchases;

        double sum = 0;
        const int lines = items.empty() ? 0 : rng.between(1, 15);
        for (int l = 0; l < lines; ++l) {
            const SellableItem& product = items[std::size_t(rng.below(int(items.size())))];
            const double quantity = product.byWeight ? rng.amount(1, 60, 3) : rng.between(1, 48);
            const double lineTotal = round2(quantity * product.cost);
            const double freight = rng.chance(20) ? rng.amount(0.5, 15, 2) : 0.0;
            const double discount = rng.chance(15) ? round2(lineTotal * 0.05) : 0.0;
            const bool st = product.cfop == u"5405"_s;
            ++itemId;
            item.run({itemId, invoice, product.identifier, quantity, product.cost, lineTotal,
                      freight, discount, QVariant(),
                      interstate ? (st ? u"2403"_s : u"2102"_s) : (st ? u"1403"_s : u"1102"_s),
                      rng.chance(60) ? u"S"_s : u"N"_s, l + 1});
            sum += lineTotal + freight - discount;
            ++summary.purchaseItems;
        }
        total.run({round2(sum), invoice});
    }
}

void addSales(const QSqlDatabase& db, const Options& options, const QDate& today,
              const std::vector<SellableItem>& items, Summary& summary) {
    if (options.sales <= 0) return;
    Random rng = streamOf(options, Sales);
    int sale = scalar(db, u"select coalesce(max(id_nfvenda), 0) from tb_nfvenda"_s);
    int itemId = scalar(db, u"select coalesce(max(id_nfvitem), 0) from tb_nfv_item"_s);
    int number =
        scalar(db, u"select coalesce(max(nf_numero), 0) from tb_nfvenda where nf_modelo = '65'"_s);
    Database::Statement header(
        db, u"insert into tb_nfvenda (id_nfvenda, nf_numero, nf_serie, nf_modelo, dt_emissao, "
            u"id_natope, vlr_total, id_nfe, protocolo, status, dt_autorizacao) "
            u"values (?, ?, '1', '65', ?, 1, 0, ?, ?, ?, ?)"_s);
    Database::Statement item(
        db, u"insert into tb_nfv_item (id_nfvitem, id_nfvenda, id_identificador, qtd_item, "
            u"vlr_unit, vlr_total, vlr_custo, vlr_medio, vlr_frete, vlr_seguro, vlr_despesa, "
            u"vlr_desc, cfop, csosn, num_item) values (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?, ?, "
            u"?)"_s);
    Database::Statement total(db, u"update tb_nfvenda set vlr_total = ? where id_nfvenda = ?"_s);

    for (int n = 0; n < options.sales; ++n) {
        const QDate issued = today.addDays(-rng.between(0, 59));
        const int kind = rng.below(100);
        const int status = kind < 95 ? 100 : kind < 98 ? 101 : 102;
        ++sale;
        ++number;
        const QString key = accessKey(rng, u"SP"_s, issued, emitterCnpj, u"65"_s, 1, number);
        const QVariant protocol =
            status == 102 ? QVariant()
                          : QVariant(u"135%1%2"_s.arg(issued.toString(u"yy"_s), digits(rng, 10)));
        // A voided number was never authorised.
        const QVariant authorised =
            status == 102 ? QVariant()
                          : QVariant(QDateTime(issued, QTime(8, 0).addSecs(rng.below(12 * 3600))));
        header.run({sale, number, issued, key, protocol, status, authorised});
        ++summary.sales;

        double sum = 0;
        const int lines = items.empty() ? 0 : rng.between(1, 8);
        for (int l = 0; l < lines; ++l) {
            const SellableItem& product = items[std::size_t(rng.below(int(items.size())))];
            const double quantity = product.byWeight ? rng.amount(0.2, 3, 3) : rng.between(1, 5);
            const double lineTotal = round2(quantity * product.price);
            const double discount = rng.chance(10) ? round2(lineTotal * 0.1) : 0.0;
            ++itemId;
            item.run({itemId, sale, product.identifier, quantity, product.price, lineTotal,
                      product.cost, product.cost, discount, product.cfop, product.csosn, l + 1});
            sum += lineTotal - discount;
            ++summary.saleItems;
        }
        total.run({round2(sum), sale});
    }
}

// Moves each generator to the highest id of its table, so the ERP's own inserts go on after.
void advanceGenerators(const QSqlDatabase& db) {
    const std::pair<const char*, const char*> generators[] = {
        {"gen_tb_estoque", "select max(id_estoque) from tb_estoque"},
        {"gen_tb_est_identificador", "select max(id_identificador) from tb_est_identificador"},
        {"gen_tb_fornecedor", "select max(id_fornec) from tb_fornecedor"},
        {"gen_tb_nfcompra", "select max(id_nfcompra) from tb_nfcompra"},
        {"gen_tb_nfc_item", "select max(id_nfcitem) from tb_nfc_item"},
        {"gen_tb_nfvenda", "select max(id_nfvenda) from tb_nfvenda"},
        {"gen_tb_nfv_item", "select max(id_nfvitem) from tb_nfv_item"},
        {"gen_tb_parametro", "select max(id_parametro) from tb_parametro"},
        {"gen_tb_class_trib", "select max(id_class_trib) from tb_class_trib"},
    };
    for (const auto& [generator, highest] : generators) {
        const int value = scalar(db, QString::fromLatin1(highest));
        Database::run(db, u"set generator %1 to %2"_s.arg(QLatin1String(generator)).arg(value));
    }
}

} // namespace

Summary fillErp(const QSqlDatabase& db, const Options& options) {
    const QDate today = options.today.isValid() ? options.today : QDate::currentDate();
    Summary summary;
    Database::inTransaction(db, [&] {
        ensureEmitter(db);
        ensureSuppliers(db, options);
        addProducts(db, options, today, summary);
        const std::vector<SellableItem> items = loadSellable(db);
        addPurchases(db, options, today, items, summary);
        addSales(db, options, today, items, summary);
        advanceGenerators(db);
    });
    return summary;
}

} // namespace DemoData
