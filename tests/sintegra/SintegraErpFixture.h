#pragma once

// A fresh ERP database per test with a few documents of the shop, and a run of the Sintegra
// generator over it that gives back the written file and the progress messages.

#include "BancoDados.h"
#include "BancosTeste.h"
#include "SintegraGerador.h"
#include "SintegraValidador.h"
#include "Windows1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace SintegraTeste {

using namespace Qt::StringLiterals;

inline QDate dia(int d, int m = 3, int y = 2024) {
    return QDate(y, m, d);
}

inline QDateTime inicio(QDate d) {
    return QDateTime(d, QTime(0, 0));
}

// An item of a sale (tb_nfv_item) or of a purchase (tb_nfc_item) with its tax rows.
struct Item {
    int id;
    int documento;
    int ident;
    QVariant num;
    QString cfop = u"5102"_s;
    double qtd = 1;
    double total = 0;
    double desc = 0;
    double despesa = 0;
    QVariant cst = u"00"_s;
    QVariant csosn = {};
    double aliq = 0;
    double base = 0;
    double icms = 0;
    double aliqIpi = 0;
    double ipi = 0;
    double baseSt = 0;
    double st = 0;
};

struct Gerado {
    QStringList linhas;   // the file's lines, decoded, without line breaks
    QByteArray bytes;     // the file as written
    QStringList registro; // progress messages
    QString caminho;
};

// The register key of a line, as register 90 counts it.
inline QString chave(const QString& linha) {
    for (const char* k : {"60M", "60D", "60R", "61R", "88DV"})
        if (linha.startsWith(QLatin1String(k))) return QLatin1String(k);
    return linha.left(2);
}

inline QStringList chaves(const QStringList& linhas) {
    QStringList saida;
    for (const QString& l : linhas)
        saida << chave(l);
    return saida;
}

inline QStringList comChave(const QStringList& linhas, const QString& k) {
    QStringList saida;
    for (const QString& l : linhas)
        if (chave(l) == k) saida << l;
    return saida;
}

inline const QString cnpjCliente = u"22.333.444/0001-05"_s;
inline const QString ieCliente = u"110.042.490.114"_s;
inline const QString cnpjFornecedor = u"33.444.555/0001-81"_s;
inline const QString ieFornecedor = u"90.123.456-78"_s;

class ErpSintegraTest : public ApoioTeste::ErpTest {
protected:
    void executar(const QString& sql, const QVariantMap& parametros = {}) {
        BancoDados::executar(banco(), sql, parametros);
    }

    void emitente(const QString& nome = u"MERCADÃO X LTDA"_s,
                  const QVariant& ie = u"244.123.456.119"_s) {
        executar(u"insert into tb_emitente (id_emitente, nome, nome_fanta, cnpj, insc_estad, "
                 u"end_lograd, end_numero, end_comple, end_bairro, end_cep, id_cidade, ddd_comer, "
                 u"fone_comer) values (1, :nome, 'MERCADO X', '11.444.777/0001-61', :ie, "
                 u"'DAS FLORES', '12', 'SALA 2', 'CENTRO', '13010-050', 2, ' 19 ', '3232-4455')"_s,
                 {{u"nome"_s, nome}, {u"ie"_s, ie}});
    }

    // Product `ident` (also its stock id) with its NCM.
    void produto(int ident, const QString& descricao, const QString& ncm, double custo = 0,
                 const QVariant& qtd = {}) {
        produtoDeEstoque(ident, {ident}, descricao, ncm, custo, qtd);
    }

    // Product `estoque` with the identifiers `identificadores` (none, one or more), each with
    // the NCM.
    void produtoDeEstoque(int estoque, const QList<int>& identificadores, const QString& descricao,
                          const QString& ncm, double custo = 0, const QVariant& qtd = {}) {
        executar(u"insert into tb_estoque (id_estoque, descricao, unidade, prc_custo, qtd_atual) "
                 u"values (:id, :d, 'UN', :c, :q)"_s,
                 {{u"id"_s, estoque}, {u"d"_s, descricao}, {u"c"_s, custo}, {u"q"_s, qtd}});
        for (const int ident : identificadores) {
            executar(u"insert into tb_est_identificador (id_identificador, id_estoque) values "
                     u"(:i, :e)"_s,
                     {{u"i"_s, ident}, {u"e"_s, estoque}});
            executar(u"insert into tb_est_produto (id_identificador, cod_ncm) values (:id, :ncm)"_s,
                     {{u"id"_s, ident}, {u"ncm"_s, ncm}});
        }
    }

    void clientePJ(int id, const QString& cnpj, const QVariant& ie, int cidade) {
        executar(
            u"insert into tb_cliente (id_cliente, nome, id_cidade) values (:id, 'CLIENTE', :c)"_s,
            {{u"id"_s, id}, {u"c"_s, cidade}});
        executar(u"insert into tb_cli_pj (id_cliente, cnpj, insc_estad) values (:id, :cnpj, :ie)"_s,
                 {{u"id"_s, id}, {u"cnpj"_s, cnpj}, {u"ie"_s, ie}});
    }

    void clientePF(int id, const QString& cpf, const QVariant& identidade, int cidade) {
        executar(
            u"insert into tb_cliente (id_cliente, nome, id_cidade) values (:id, 'PESSOA', :c)"_s,
            {{u"id"_s, id}, {u"c"_s, cidade}});
        executar(u"insert into tb_cli_pf (id_cliente, cpf, identidade) values (:id, :cpf, :rg)"_s,
                 {{u"id"_s, id}, {u"cpf"_s, cpf}, {u"rg"_s, identidade}});
    }

    void fornecedor(int id, const QString& cnpj, const QVariant& ie, int cidade) {
        executar(u"insert into tb_fornecedor (id_fornec, nome, cnpj, insc_estad, id_cidade) values "
                 u"(:id, 'FORNECEDOR', :cnpj, :ie, :c)"_s,
                 {{u"id"_s, id}, {u"cnpj"_s, cnpj}, {u"ie"_s, ie}, {u"c"_s, cidade}});
    }

    void venda(int id, const QString& modelo, const QString& serie, int numero, QDate emissao,
               const QVariant& autorizacao = {}, const QVariant& status = 100,
               const QVariant& cliente = {}) {
        executar(u"insert into tb_nfvenda (id_nfvenda, nf_numero, nf_serie, nf_modelo, dt_emissao, "
                 u"dt_autorizacao, status, id_cliente) values (:id, :n, :s, :m, :e, :a, :st, :c)"_s,
                 {{u"id"_s, id},
                  {u"n"_s, numero},
                  {u"s"_s, serie},
                  {u"m"_s, modelo},
                  {u"e"_s, emissao},
                  {u"a"_s, autorizacao},
                  {u"st"_s, status},
                  {u"c"_s, cliente}});
    }

    void compra(int id, int fornec, const QString& modelo, const QString& serie, int numero,
                QDate emissao, const QVariant& entrada = {}, const QString& status = u"F"_s) {
        executar(
            u"insert into tb_nfcompra (id_nfcompra, id_fornec, nf_numero, nf_serie, nf_modelo, "
            u"dt_emissao, dt_entrada, status) values (:id, :f, :n, :s, :m, :e, :en, :st)"_s,
            {{u"id"_s, id},
             {u"f"_s, fornec},
             {u"n"_s, numero},
             {u"s"_s, serie},
             {u"m"_s, modelo},
             {u"e"_s, emissao},
             {u"en"_s, entrada},
             {u"st"_s, status}});
    }

    void itemVenda(const Item& i) { item(i, u"nfv"_s, u"id_nfvenda"_s); }
    void itemCompra(const Item& i) { item(i, u"nfc"_s, u"id_nfcompra"_s); }

    void cupom(int id, int coo, QDate data, const QString& status = u"N"_s) {
        executar(
            u"insert into tb_cupom (id_cupom, fabricacao, caixa, coo, dt_cupom, status) values "
            u"(:id, 'BE0101', '001', :coo, :d, :s)"_s,
            {{u"id"_s, id}, {u"coo"_s, coo}, {u"d"_s, data}, {u"s"_s, status}});
    }

    void itemCupom(int id, int cupom, int num, int ident, double qtd, double unidade,
                   const QString& totalizador = u"1800"_s, double aliq = 18, double icms = 0) {
        executar(
            u"insert into tb_cupom_item (id_cupomitem, id_cupom, num_item, id_identificador, "
            u"qtd_item, vlr_unit, vlr_total, cod_totalp, aliq_icms, vlr_icms) values (:id, :c, "
            u":n, :i, :q, :u, :t, :tp, :a, :icms)"_s,
            {{u"id"_s, id},
             {u"c"_s, cupom},
             {u"n"_s, num},
             {u"i"_s, ident},
             {u"q"_s, qtd},
             {u"u"_s, unidade},
             {u"t"_s, qtd * unidade},
             {u"tp"_s, totalizador},
             {u"a"_s, aliq},
             {u"icms"_s, icms}});
    }

    // `tomador` is the taker's customer id; `codigoTomador` who the taker is, as the CT-e codes
    // it (0 sender, 1 dispatcher, 2 receiver, 3 recipient, 4 other).
    void cte(int id, int numero, QDate data, const QVariant& status, const QVariant& tomador,
             const QVariant& destinatario, const QVariant& remetente,
             const QVariant& codigoTomador = {}) {
        executar(
            u"insert into tb_cte (id_cte, ct_serie, ct_numero, dt_emissao, cfop, vtprest, "
            u"icms_base, icms_valor, status, tomador_servico, id_tomador_servico, "
            u"id_destinatario, id_remetente) values (:id, '1', :n, :d, '1353', 120, 120, 14.4, "
            u":s, :ct, :t, :de, :r)"_s,
            {{u"id"_s, id},
             {u"n"_s, numero},
             {u"d"_s, data},
             {u"s"_s, status},
             {u"ct"_s, codigoTomador},
             {u"t"_s, tomador},
             {u"de"_s, destinatario},
             {u"r"_s, remetente}});
    }

    // March 2024: the emitter; products 10, 20 and 30; an NF-e sold on the 5th to a company
    // of Rio (city 4), one item with IPI and one with ST; a purchase of model 01 from Curitiba
    // (city 8) entered on the 4th; an authorised NFC-e of product 30 on the 10th; a fiscal
    // printer coupon of the 12th whose item of product 10 was brought back on purchase 2.
    void notasDeMarco() {
        emitente();
        produto(10, u"ARROZ 5KG"_s, u"10063021"_s);
        produto(20, u"FEIJAO 1KG"_s, u"07133319"_s);
        produto(30, u"REFRIGERANTE 2L"_s, u"22021000"_s);
        clientePJ(1, cnpjCliente, ieCliente, 4);
        fornecedor(1, cnpjFornecedor, ieFornecedor, 8);

        venda(1, u"55"_s, u"1"_s, 123, dia(5), QDateTime(dia(5), QTime(10, 0)), 100, 1);
        itemVenda({.id = 1,
                   .documento = 1,
                   .ident = 10,
                   .num = 1,
                   .cfop = u"6102"_s,
                   .qtd = 2,
                   .total = 50,
                   .aliq = 12,
                   .base = 50,
                   .icms = 6,
                   .aliqIpi = 10,
                   .ipi = 5});
        itemVenda({.id = 2,
                   .documento = 1,
                   .ident = 20,
                   .num = 2,
                   .cfop = u"6102"_s,
                   .qtd = 1,
                   .total = 30,
                   .aliq = 12,
                   .base = 30,
                   .icms = 3.6,
                   .baseSt = 40,
                   .st = 2});

        compra(1, 1, u"01"_s, u"2"_s, 4567, dia(2), dia(4));
        itemCompra({.id = 1,
                    .documento = 1,
                    .ident = 10,
                    .num = 1,
                    .cfop = u"2102"_s,
                    .qtd = 10,
                    .total = 100,
                    .cst = u"90"_s});

        venda(2, u"65"_s, u"1"_s, 900, dia(10));
        itemVenda({.id = 3,
                   .documento = 2,
                   .ident = 30,
                   .num = 1,
                   .qtd = 3,
                   .total = 15,
                   .aliq = 18,
                   .base = 15,
                   .icms = 2.7});

        cupom(1, 55, dia(12));
        itemCupom(1, 1, 1, 10, 1, 25, u"1800"_s, 18, 4.5);
        compra(2, 1, u"55"_s, u"1"_s, 88, dia(20), dia(20));
        executar(u"insert into tb_cupom_item_dev (id_cupomitem, id_nfcompra, qtd_item) values "
                 u"(1, 2, 1)"_s);
    }

    // Runs the generator for the days `di` to `df` into a new file of the test's folder.
    Gerado gerar(const TSintegraOpcoes& op, const QDateTime& di, const QDateTime& df) {
        Gerado g;
        g.caminho = m_pasta.filePath(u"SINTEGRA_%1.txt"_s.arg(++m_execucoes));
        TSintegraGerador gerador(banco());
        gerador.definirOnProgresso([&](const QString& msg) { g.registro << msg; });
        EXPECT_EQ(gerador.Gerar(op, di, df, g.caminho), g.caminho);
        QFile f(g.caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        g.bytes = f.readAll();
        g.linhas = Windows1252::decodificar(g.bytes).split(u"\r\n"_s);
        EXPECT_EQ(g.linhas.takeLast(), QString()); // a line break after the last line
        EXPECT_EQ(g.linhas, gerador.Linhas());
        return g;
    }

    Gerado gerar(const TSintegraOpcoes& op, QDate di = dia(1), QDate df = dia(31)) {
        return gerar(op, inicio(di), inicio(df));
    }

    QTemporaryDir m_pasta;
    int m_execucoes = 0;

private:
    void item(const Item& i, const QString& lado, const QString& documento) {
        const QString t = u"tb_"_s + lado + u"_item"_s;
        const QString id = u"id_"_s + lado + u"item"_s;
        executar(
            u"insert into %1 (%2, %3, id_identificador, num_item, cfop, qtd_item, vlr_total, "
            u"vlr_desc, vlr_despesa) values (:id, :doc, :ident, :num, :cfop, :q, :t, :d, :dp)"_s
                .arg(t, id, documento),
            {{u"id"_s, i.id},
             {u"doc"_s, i.documento},
             {u"ident"_s, i.ident},
             {u"num"_s, i.num},
             {u"cfop"_s, i.cfop},
             {u"q"_s, i.qtd},
             {u"t"_s, i.total},
             {u"d"_s, i.desc},
             {u"dp"_s, i.despesa}});
        if (lado == u"nfv"_s) {
            executar(u"update tb_nfv_item set csosn = :c where id_nfvitem = :id"_s,
                     {{u"id"_s, i.id}, {u"c"_s, i.csosn}});
            executar(u"insert into tb_nfv_item_icms (id_nfvitem, cst_icms, aliq_icms, vlr_bc_icms, "
                     u"vlr_icms) values (:id, :cst, :a, :b, :v)"_s,
                     {{u"id"_s, i.id},
                      {u"cst"_s, i.cst},
                      {u"a"_s, i.aliq},
                      {u"b"_s, i.base},
                      {u"v"_s, i.icms}});
        } else {
            executar(u"insert into tb_nfc_item_icms (id_nfcitem, cst_icms, csosn_icms, aliq_icms, "
                     u"vlr_bc_icms, vlr_icms) values (:id, :cst, :csosn, :a, :b, :v)"_s,
                     {{u"id"_s, i.id},
                      {u"cst"_s, i.cst},
                      {u"csosn"_s, i.csosn},
                      {u"a"_s, i.aliq},
                      {u"b"_s, i.base},
                      {u"v"_s, i.icms}});
        }
        if (i.ipi != 0 || i.aliqIpi != 0) {
            executar(
                u"insert into tb_%1_item_ipi (%2, aliq_ipi, vlr_ipi) values (:id, :a, :v)"_s.arg(
                    lado, id),
                {{u"id"_s, i.id}, {u"a"_s, i.aliqIpi}, {u"v"_s, i.ipi}});
        }
        if (i.baseSt != 0) {
            executar(
                u"insert into tb_%1_item_st (%2, vlr_bc_st, vlr_st) values (:id, :b, :v)"_s.arg(
                    lado, id),
                {{u"id"_s, i.id}, {u"b"_s, i.baseSt}, {u"v"_s, i.st}});
        }
    }
};

} // namespace SintegraTeste
