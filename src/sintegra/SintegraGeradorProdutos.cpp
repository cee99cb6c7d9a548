// Register 75 of the product codes that no document step described: the codes of the fiscal
// printer's registers 60D and 60R, of register 61R and of the inventory's register 74 whose
// product sold on no invoice item of the period. The layout of Convênio ICMS 57/95 wants a
// register 75 for every code of registers 54, 60D, 60R, 61R and 74; these come from the ERP's
// product records.
#include "SintegraConsulta.h"
#include "SintegraGerador.h"
#include "SintegraRegras.h"

#include <QHash>
#include <climits>

using namespace Qt::StringLiterals;

namespace {

// What a register 75 tells of a product.
struct DadosProduto {
    QString descricao;
    QString unidade;
    QString ncm;
    double aliquotaIcms = 0;
};

// The ERP's product data by identifier. The rate is that of the product's rate code for
// consumer documents, else of its general code: the codes without a register 75 of their own
// are those of the retail sales and of the stock. The NCM is kept per identifier; one without
// it takes the first NCM among its product's identifiers, so that the code the inventory
// names a product by (its lowest identifier) describes the product.
const QString kConsultaPorIdentificador =
    u"select i.id_identificador as codigo, coalesce(p.cod_ncm, (select first 1 pn.cod_ncm from "
    u"tb_est_identificador o join tb_est_produto pn on pn.id_identificador = o.id_identificador "
    u"where o.id_estoque = i.id_estoque and pn.cod_ncm is not null order by "
    u"o.id_identificador)) as ncm, e.descricao, e.unidade, e.id_cti_cfe, tc.aliquota as "
    u"aliq_cti_cfe, e.id_cti, t.aliquota as aliq_cti from tb_est_identificador i join tb_estoque "
    u"e on e.id_estoque = i.id_estoque left join tb_est_produto p on p.id_identificador = "
    u"i.id_identificador left join tb_taxa_uf tc on tc.id_cti = e.id_cti_cfe left join "
    u"tb_taxa_uf t on t.id_cti = e.id_cti where i.id_identificador in (%1)"_s;

// The id a code of the file stands for; -1 when it is no id (the ERP's ids are integers).
qint64 idDoCodigo(const QString& chave) {
    if (chave.isEmpty() || chave.size() > 10) return -1;
    for (const QChar c : chave)
        if (c < u'0' || c > u'9') return -1;
    const qint64 id = chave.toLongLong();
    return id <= INT_MAX ? id : -1;
}

// Reads the data of the identifiers `codigos`; Firebird takes at most 1500 values in a list,
// so they go in groups.
QHash<qint64, DadosProduto> lerProdutos(const QSqlDatabase& banco, const QList<qint64>& codigos) {
    constexpr qsizetype kPorConsulta = 500;
    QHash<qint64, DadosProduto> dados;
    for (qsizetype inicio = 0; inicio < codigos.size(); inicio += kPorConsulta) {
        QStringList marcas;
        QVariantMap parametros;
        for (qsizetype i = inicio; i < std::min(codigos.size(), inicio + kPorConsulta); ++i) {
            const QString nome = u"c%1"_s.arg(i - inicio);
            marcas << u':' + nome;
            parametros.insert(nome, codigos[i]);
        }
        TSintegraConsulta q(banco, kConsultaPorIdentificador.arg(marcas.join(u", "_s)), parametros);
        const int cCodigo = q.coluna(u"CODIGO"), cDescricao = q.coluna(u"DESCRICAO"),
                  cUnidade = q.coluna(u"UNIDADE"), cNcm = q.coluna(u"NCM"),
                  cCtiCfe = q.coluna(u"ID_CTI_CFE"), cAliqCfe = q.coluna(u"ALIQ_CTI_CFE"),
                  cCti = q.coluna(u"ID_CTI"), cAliq = q.coluna(u"ALIQ_CTI");
        while (q.proxima()) {
            const bool consumidor = !q.texto(cCtiCfe).trimmed().isEmpty();
            const double aliquota = SintegraAliquotaIcms(q.texto(consumidor ? cCtiCfe : cCti),
                                                         q.numero(consumidor ? cAliqCfe : cAliq));
            dados.insert(q.inteiro(cCodigo),
                         {q.texto(cDescricao), q.texto(cUnidade), q.texto(cNcm), aliquota});
        }
    }
    return dados;
}

} // namespace

void TSintegraGerador::Gerar75Cadastro() {
    QStringList faltam;
    for (const QString& codigo : std::as_const(m_codigosSem75))
        if (!FProdutos75.contains(codigo)) faltam << codigo;
    if (faltam.isEmpty()) return;
    Log(u"Gerando tipo 75 (cadastro de produtos)..."_s);

    QList<qint64> identificadores;
    for (const QString& codigo : std::as_const(faltam)) {
        const qint64 id = idDoCodigo(codigo);
        if (id >= 0) identificadores << id;
    }
    const QHash<qint64, DadosProduto> dados = lerProdutos(FConn, identificadores);

    QStringList semCadastro;
    for (const QString& codigo : std::as_const(faltam)) {
        const auto it = dados.constFind(idDoCodigo(codigo));
        if (it == dados.constEnd()) {
            semCadastro << codigo;
            continue;
        }
        // The ERP keeps no IPI rate with its products (only on invoice items): a product
        // that no invoice item of the period described is reported without IPI.
        Acrescentar75(codigo, it->ncm, it->descricao, it->unidade, 0, it->aliquotaIcms);
    }
    if (!semCadastro.isEmpty()) {
        Log(u"Tipo 75: código(s) sem cadastro de produto no ERP, sem registro 75: "_s +
            semCadastro.join(u", "_s));
    }
}
