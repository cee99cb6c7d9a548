#pragma once

// A small shop for the report tests: three products, NFC-e and NF-e of March 2026 in every
// state (authorised, pending, cancelled, cancelled in April, voided), a sale of another model,
// items with and without PIS/COFINS rows, and purchase invoices around the period's end.

#include "BancoDados.h"
#include "BancosTeste.h"
#include "ConjuntoDados.h"
#include "RelatoriosPeriodo.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

class LojaRelatoriosTest : public ApoioTeste::ErpTest {
protected:
    void executarSql(const QString& sql, const QVariantList& valores = {}) {
        BancoDados::Instrucao(banco(), sql).executar(valores);
    }

    void produto(int id, const QString& descricao, const QString& ncm) {
        executarSql(QStringLiteral("insert into tb_estoque (id_estoque, descricao) values (?, ?)"),
                    {id, descricao});
        executarSql(
            QStringLiteral(
                "insert into tb_est_identificador (id_identificador, id_estoque, cod_barra) "
                "values (?, ?, ?)"),
            {id, id, QStringLiteral("789000000000%1").arg(id)});
        executarSql(
            QStringLiteral("insert into tb_est_produto (id_identificador, cod_ncm) values (?, ?)"),
            {id, ncm});
    }

    void venda(int id, const char* modelo, int numero, const QDate& emissao, const QVariant& status,
               double total, const QVariant& dhEvento = {}, const QVariant& cliente = {},
               const QVariant& natureza = {}) {
        executarSql(QStringLiteral(
                        "insert into tb_nfvenda (id_nfvenda, nf_numero, nf_serie, nf_modelo, "
                        "dt_emissao, status, vlr_total, id_nfe, protocolo, dh_evento, id_cliente, "
                        "id_natope) values (?, ?, '1', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {id, numero, QString::fromLatin1(modelo), emissao, status, total,
                     QStringLiteral("3526030000000000000000") + QString::fromLatin1(modelo) +
                         QStringLiteral("000000000000000") + QString::number(numero),
                     QStringLiteral("13526000000%1").arg(numero), dhEvento, cliente, natureza});
    }

    struct Item {
        int id, venda, produto;
        double qtd, valor, custo;
        const char* cfop;
        const char* csosn = "102";
        double frete = 0, seguro = 0, despesa = 0, desconto = 0;
    };
    void item(const Item& i) {
        executarSql(
            QStringLiteral(
                "insert into tb_nfv_item (id_nfvitem, id_nfvenda, id_identificador, qtd_item, "
                "vlr_total, vlr_custo, cfop, csosn, vlr_frete, vlr_seguro, vlr_despesa, "
                "vlr_desc) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {i.id, i.venda, i.produto, i.qtd, i.valor, i.custo, QString::fromLatin1(i.cfop),
             QString::fromLatin1(i.csosn), i.frete, i.seguro, i.despesa, i.desconto});
    }

    void pis(int item, const char* cst, double aliquota, double valor) {
        executarSql(
            QStringLiteral("insert into tb_nfv_item_pis (id_nfvitem, cst_pis, aliq_pis, vlr_pis) "
                           "values (?, ?, ?, ?)"),
            {item, QString::fromLatin1(cst), aliquota, valor});
    }
    void cofins(int item, const char* cst, double aliquota, double valor) {
        executarSql(
            QStringLiteral(
                "insert into tb_nfv_item_cofins (id_nfvitem, cst_cofins, aliq_cofins, vlr_cofins) "
                "values (?, ?, ?, ?)"),
            {item, QString::fromLatin1(cst), aliquota, valor});
    }

    // The reports step's input for March 2026 with the project's templates, writing into
    // `pasta`; no report ticked.
    static EntradaRelatorios entradaMarco(const QString& pasta) {
        EntradaRelatorios entrada;
        entrada.datain = QDate(2026, 3, 1);
        entrada.datafin = QDate(2026, 3, 31);
        entrada.pasta = pasta;
        entrada.pastaRels = QString::fromUtf8(QUARVEL_RELS_DIR);
        entrada.edtempresa = QStringLiteral("Revenda D'Ávila");
        entrada.emitente.aberto = true;
        entrada.emitente.nome = QStringLiteral("LOJA EXEMPLO");
        entrada.emitente.cgc = QStringLiteral("CNPJ: 12.345.678/0001-90 - Insc. Estadual:  123456");
        return entrada;
    }

    void montarLoja() {
        // Natures of operation 1 (sale, 5102) and 3 (purchase, 1102) come with the ERP.
        executarSql(
            QStringLiteral("insert into tb_cliente (id_cliente, nome) values (1, 'CLIENTE UM')"));
        produto(1, QStringLiteral("ARROZ"), QStringLiteral("10063021"));
        produto(2, QStringLiteral("FEIJAO"), QStringLiteral("07133319"));
        produto(3, QStringLiteral("OLEO"), QStringLiteral("15079011"));

        // NFC-e
        venda(1, "65", 101, QDate(2026, 3, 5), 100, 25);
        item({1, 1, 1, 2, 20, 6, "5102", "102", 0, 0, 0, 1});
        item({2, 1, 2, 1, 6, 3, "5405", "500"});
        venda(2, "65", 102, QDate(2026, 3, 31), 100, 10);
        item({3, 2, 1, 1, 10, 6, "5102"});
        venda(3, "65", 103, QDate(2026, 4, 1), 100, 50);
        item({4, 3, 1, 5, 50, 6, "5102"});
        venda(4, "65", 104, QDate(2026, 3, 31), 101, 6, QStringLiteral("02/04/2026 09:15:00"));
        item({5, 4, 2, 1, 6, 3, "5102"});
        venda(5, "65", 105, QDate(2026, 3, 10), 135, 8, QStringLiteral("10/03/2026 12:00:00"));
        item({6, 5, 3, 1, 8, 5, "5102"});
        venda(6, "65", 106, QDate(2026, 3, 11), 102, 0);
        venda(11, "65", 107, QDate(2026, 3, 12), QVariant(), 5);
        item({11, 11, 2, 1, 5, 3, "5102"});
        // NF-e
        venda(7, "55", 201, QDate(2026, 3, 15), 100, 100, {}, 1, 1);
        item({7, 7, 3, 10, 80, 5, "5102", "102", 5, 1, 2, 3});
        item({8, 7, 1, 3, 30, 6, "5929"});
        executarSql(
            QStringLiteral("insert into tb_nfv_item_icms (id_nfvitem, vlr_icms) values (7, 9.6)"));
        executarSql(
            QStringLiteral("insert into tb_nfv_item_st (id_nfvitem, vlr_st) values (7, 2)"));
        executarSql(
            QStringLiteral("insert into tb_nfv_item_ipi (id_nfvitem, vlr_ipi) values (7, 4)"));
        executarSql(
            QStringLiteral("insert into tb_nfv_item_fcp (id_nfvitem, vlr_fcp) values (7, 1)"));
        venda(8, "55", 202, QDate(2026, 3, 20), 101, 40, QStringLiteral("21/03/2026 08:00:00"), 1,
              1);
        item({9, 8, 2, 4, 40, 3, "5102"});
        venda(9, "55", 203, QDate(2026, 3, 22), 102, 0, QStringLiteral("22/03/2026 17:30:00"));
        // Another model: in no sales report.
        venda(10, "59", 301, QDate(2026, 3, 12), 100, 10);
        item({10, 10, 1, 1, 10, 6, "5102"});

        pis(1, "01", 1.65, 0.31);
        cofins(1, "01", 7.6, 1.44);
        pis(2, "04", 0, 0); // no COFINS row: not in the PIS/COFINS lists
        pis(3, "01", 1.65, 0.17);
        cofins(3, "01", 7.6, 0.76);
        pis(7, "06", 0, 0);
        cofins(7, "06", 0, 0);
        pis(8, "01", 1.65, 0.5);
        cofins(8, "01", 7.6, 2.28);
        pis(10, "01", 1.65, 0.17);
        cofins(10, "01", 7.6, 0.76);

        // Purchases: one entered on the last day, one cancelled, one entered in April.
        executarSql(QStringLiteral(
            "insert into tb_fornecedor (id_fornec, nome) values (1, 'FORNECEDOR A')"));
        compra(1, 5001, QDate(2026, 3, 31), "F");
        compraItem(1, 1, "5102", 100, 10, 2, 12);
        executarSql(
            QStringLiteral("insert into tb_nfc_item_ipi (id_nfcitem, vlr_ipi) values (1, 5)"));
        executarSql(
            QStringLiteral("insert into tb_nfc_item_st (id_nfcitem, vlr_st) values (1, 3)"));
        executarSql(
            QStringLiteral("insert into tb_nfc_item_fcp (id_nfcitem, vlr_fcp_st) values (1, 1)"));
        compraItem(2, 1, "5405", 50, 0, 0, 0);
        compra(2, 5002, QDate(2026, 3, 15), "C");
        compraItem(3, 2, "5102", 70, 0, 0, 0);
        compra(3, 5003, QDate(2026, 4, 1), "F");
        compraItem(4, 3, "5102", 90, 0, 0, 0);
    }

    void compra(int id, int numero, const QDate& entrada, const char* status) {
        executarSql(
            QStringLiteral(
                "insert into tb_nfcompra (id_nfcompra, id_fornec, id_natope, nf_numero, nf_serie, "
                "dt_emissao, dt_entrada, status) values (?, 1, 3, ?, '1', ?, ?, ?)"),
            {id, numero, entrada.addDays(-3), entrada, QString::fromLatin1(status)});
    }
    void compraItem(int id, int compra, const char* cfop, double valor, double frete, double deso,
                    double icms) {
        executarSql(QStringLiteral(
                        "insert into tb_nfc_item (id_nfcitem, id_nfcompra, vlr_total, vlr_frete, "
                        "vlr_icm_deso, cfop) values (?, ?, ?, ?, ?, ?)"),
                    {id, compra, valor, frete, deso, QString::fromLatin1(cfop)});
        executarSql(
            QStringLiteral("insert into tb_nfc_item_icms (id_nfcitem, vlr_icms) values (?, ?)"),
            {id, icms});
    }

    // The rows of a dataset as texts of the named fields joined by "|": numbers with two
    // decimals, dates in ISO form.
    static QStringList linhas(const ConjuntoDados& conjunto, const QStringList& campos) {
        QStringList resultado;
        for (qsizetype r = 0; r < conjunto.quantidadeLinhas(); ++r) {
            QStringList valores;
            for (const QString& campo : campos) {
                const int f = conjunto.indiceCampo(campo);
                if (f < 0) {
                    valores.append(QStringLiteral("?") + campo);
                    continue;
                }
                const QVariant v = conjunto.valor(r, f);
                switch (conjunto.campos()[f].tipo) {
                case TipoCampo::Decimal:
                    valores.append(v.isValid() ? QString::number(v.toDouble(), 'f', 2) : QString());
                    break;
                case TipoCampo::Data:
                    valores.append(v.toDate().toString(Qt::ISODate));
                    break;
                default:
                    valores.append(v.toString());
                }
            }
            resultado.append(valores.join(u'|'));
        }
        return resultado;
    }
};
