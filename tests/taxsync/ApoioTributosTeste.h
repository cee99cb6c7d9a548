#pragma once

#include "BancoDados.h"
#include "BancosTeste.h"
#include "ConexoesTarefa.h"
#include "SaidaTributos.h"
#include "TabelaTributos.h"
#include "TributosNuvem.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>
#include <mutex>

// What the tax-job tests share: an output that records every call, and a fixture with a fresh ERP
// database and a fresh cloud table (with its IBS/CBS columns) and helpers to fill them.
namespace ApoioTributos {

using namespace Qt::StringLiterals;

inline const QString kCnpj = u"11444777000161"_s;

// Records every call as one text: "limpar <memo>", "<memo>: <line>", "lbqt: ...",
// "lbstatus: ...", "baixados: <count>". The moment stamp of a line reads "<agora>".
class SaidaGravada : public SaidaTributos {
public:
    void limparMemo(Memo memo) override { gravar(u"limpar "_s + nome(memo)); }
    void linhaMemo(Memo memo, const QString& linha) override {
        static const QRegularExpression agora(u"\\d\\d/\\d\\d/\\d{4} - \\d\\d:\\d\\d:\\d\\d"_s);
        gravar(nome(memo) + u": "_s + QString(linha).replace(agora, u"<agora>"_s));
    }
    void lbqt(const QString& texto) override { gravar(u"lbqt: "_s + texto); }
    void lbstatus(const QString& texto) override { gravar(u"lbstatus: "_s + texto); }
    void tributosBaixados(const TributosNuvem& tributos) override {
        std::lock_guard trava(m_mutex);
        m_baixados = tributos;
        m_chamadas << u"baixados: "_s + QString::number(tributos.quantidade());
        m_threads << QThread::currentThread();
    }

    QStringList chamadas() const {
        std::lock_guard trava(m_mutex);
        return m_chamadas;
    }
    // The calls that begin with `prefixo`, without it.
    QStringList com(const QString& prefixo) const { return com(chamadas(), prefixo); }
    static QStringList com(const QStringList& chamadas, const QString& prefixo) {
        QStringList saida;
        for (const QString& c : chamadas)
            if (c.startsWith(prefixo)) saida << c.mid(prefixo.size());
        return saida;
    }
    QStringList memo(Memo m) const { return com(nome(m) + u": "_s); }
    TributosNuvem baixados() const {
        std::lock_guard trava(m_mutex);
        return m_baixados;
    }
    QList<QThread*> threads() const {
        std::lock_guard trava(m_mutex);
        return m_threads;
    }

    static QString nome(Memo m) { return m == Memo::Memo2 ? u"Memo2"_s : u"mTributos"_s; }

protected:
    virtual void gravar(const QString& chamada) {
        std::lock_guard trava(m_mutex);
        m_chamadas << chamada;
        m_threads << QThread::currentThread();
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_chamadas;
    QList<QThread*> m_threads;
    TributosNuvem m_baixados;
};

// A fresh ERP database and a fresh cloud table with every IBS/CBS column.
class TributosTest : public ApoioTeste::NuvemTest {
protected:
    void SetUp() override {
        NuvemTest::SetUp();
        if (IsSkipped()) return;
        bool verificado = false;
        GarantirSchemaIBSCBSNuvem(bancoNuvem(), verificado);
    }

    DadosTarefa dados() const {
        DadosTarefa d;
        d.erp = {m_erpAtual->caminho(), ApoioTeste::BancoErp::usuario(),
                 ApoioTeste::BancoErp::senha()};
        d.nuvem = {ApoioTeste::BancoNuvem::servidor(), ApoioTeste::BancoNuvem::porta(),
                   m_nuvem->nome(), ApoioTeste::BancoNuvem::usuario(),
                   ApoioTeste::BancoNuvem::senha()};
        d.cnpjRevenda = kCnpj;
        d.simples = u"S"_s;
        return d;
    }

    QSqlDatabase bancoErp() const { return m_erpAtual->banco(); }
    void executarErp(const QString& sql, const QVariantMap& parametros = {}) {
        BancoDados::executar(bancoErp(), sql, parametros);
    }
    void executarNuvem(const QString& sql, const QVariantMap& parametros = {}) {
        BancoDados::executar(bancoNuvem(), sql, parametros);
    }

    // An ERP product with one identifier (id * 10 + 1) holding `barra` (none when null); the
    // fiscal values are the defaults below unless `valores` names others (ERP column names of
    // tb_estoque or tb_est_produto).
    void acrescentarProduto(int id, const QString& descricao, const QVariant& barra,
                            const QVariantMap& valores = {}) {
        QVariantMap estoque{{u"id_cti"_s, u"T18"_s}, {u"id_cti_cfe"_s, u"T18"_s},
                            {u"pis"_s, 1.65},        {u"cofins"_s, 7.6},
                            {u"cst_pis"_s, u"01"_s}, {u"cst_cofins"_s, u"01"_s},
                            {u"cfop"_s, u"5102"_s},  {u"cfop_nf"_s, u"5102"_s}};
        QVariantMap produto{{u"cst"_s, u"000"_s},          {u"csosn"_s, u"102"_s},
                            {u"cst_cfe"_s, u"000"_s},      {u"csosn_cfe"_s, u"102"_s},
                            {u"cod_ncm"_s, u"10063021"_s}, {u"cod_cest"_s, QVariant()}};
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            (estoque.contains(it.key()) ? estoque : produto).insert(it.key(), it.value());
        estoque.insert(u"id_estoque"_s, id);
        estoque.insert(u"descricao"_s, descricao);
        executarErp(insercao(u"tb_estoque"_s, estoque), estoque);
        const int ident = id * 10 + 1;
        executarErp(u"insert into tb_est_identificador (id_identificador, id_estoque, cod_barra) "
                    u"values (:i, :e, :b)"_s,
                    {{u"i"_s, ident}, {u"e"_s, id}, {u"b"_s, barra}});
        produto.insert(u"id_identificador"_s, ident);
        executarErp(insercao(u"tb_est_produto"_s, produto), produto);
    }

    // A purchase invoice entered `dias` days ago with one item of the product's identifier
    // (acrescentarProduto's), flagged for the robot by `imendes` "S".
    void acrescentarCompra(int idProduto, int dias, const QString& imendes) {
        static int nota = 0;
        ++nota;
        executarErp(u"insert into tb_nfcompra (id_nfcompra, nf_numero, dt_entrada) values (:n, :n, "
                    u":d)"_s,
                    {{u"n"_s, 1000 + nota}, {u"d"_s, QDate::currentDate().addDays(-dias)}});
        executarErp(u"insert into tb_nfc_item (id_nfcompra, id_identificador, consultar_imendes) "
                    u"values (:n, :i, :s)"_s,
                    {{u"n"_s, 1000 + nota}, {u"i"_s, idProduto * 10 + 1}, {u"s"_s, imendes}});
    }

    // A product without any identifier: the apply reads its barcode as -1.
    void acrescentarProdutoSemIdentificador(int id, const QString& descricao) {
        executarErp(u"insert into tb_estoque (id_estoque, descricao) values (:i, :d)"_s,
                    {{u"i"_s, id}, {u"d"_s, descricao}});
    }

    // A cloud row of the reseller and regime "S" whose classic values equal acrescentarProduto's
    // defaults unless `valores` names others (cloud column names, IBS/CBS ones included).
    void acrescentarNuvem(const QString& codbarra, const QString& descricao,
                          const QVariantMap& valores = {}) {
        QVariantMap linha{{u"cnpjrevenda"_s, kCnpj},
                          {u"simples"_s, u"S"_s},
                          {u"codbarra"_s, codbarra},
                          {u"descricao"_s, descricao},
                          {u"taxaicms_iss_contrib"_s, u"T18"_s},
                          {u"taxaicms_iss_fce_nfe"_s, u"T18"_s},
                          {u"cstnfe"_s, u"000"_s},
                          {u"csosnnfe"_s, u"102"_s},
                          {u"cstcfe"_s, u"000"_s},
                          {u"csosncfe"_s, u"102"_s},
                          {u"ncm"_s, u"10063021"_s},
                          {u"cest"_s, u""_s},
                          {u"perccofins"_s, u"7,6"_s},
                          {u"percpis"_s, u"1,65"_s},
                          {u"cstcofins"_s, u"01"_s},
                          {u"cstpis"_s, u"01"_s},
                          {u"cfopecf"_s, u"5102"_s},
                          {u"cfopnf"_s, u"5102"_s}};
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            linha.insert(it.key(), it.value());
        executarNuvem(insercao(u"tributos"_s, linha), linha);
    }

    // One row of an ERP or cloud statement as "column=text" pairs joined by "|".
    static QString linha(const QSqlDatabase& banco, const QString& sql) {
        QSqlQuery q = BancoDados::executar(banco, sql);
        if (!q.next()) return u"<nenhuma>"_s;
        QStringList campos;
        for (int i = 0; i < q.record().count(); ++i) {
            campos << q.record().fieldName(i).toLower() + u'=' +
                          (q.isNull(i) ? u"NULL"_s : BancoDados::texto(q, i));
        }
        return campos.join(u'|');
    }

    ApoioTeste::BancoErp m_erp;
    // The ERP database that dados(), bancoErp() and the helpers use: `m_erp` unless a test that
    // compares two runs points them at another one.
    ApoioTeste::BancoErp* m_erpAtual = &m_erp;

private:
    static QString insercao(const QString& tabela, const QVariantMap& valores) {
        QStringList colunas = valores.keys();
        QStringList parametros;
        for (const QString& c : colunas)
            parametros << u':' + c;
        return u"insert into %1 (%2) values (%3)"_s.arg(tabela, colunas.join(u", "_s),
                                                        parametros.join(u", "_s));
    }
};

} // namespace ApoioTributos
