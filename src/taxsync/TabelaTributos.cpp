#include "TabelaTributos.h"

#include "BancoDados.h"
#include "ErroAplicacao.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace TabelaTributos {

const QStringList& Nomes() {
    static const QStringList nomes{
        u"ibs_cbs_sincronizado"_s,    u"class_trib_nfe"_s,           u"diferimento_cbs_nfe"_s,
        u"cod_cred_presu_cbs_nfe"_s,  u"aliq_cred_presu_cbs_nfe"_s,  u"diferimento_ibs_uf_nfe"_s,
        u"diferimento_ibs_mun_nfe"_s, u"cod_cred_presu_ibs_nfe"_s,   u"aliq_cred_presu_ibs_nfe"_s,
        u"class_trib_regular_nfe"_s,  u"deduz_cred_presu_cbs_nfe"_s, u"deduz_cred_presu_ibs_nfe"_s,
        u"ind_bem_movel_usado"_s,     u"class_trib_nfce"_s,          u"diferimento_cbs_nfce"_s,
        u"diferimento_ibs_uf_nfce"_s, u"diferimento_ibs_mun_nfce"_s,
    };
    return nomes;
}

const QStringList& Definicoes() {
    static const QStringList definicoes{
        u"TINYINT(1) NOT NULL DEFAULT 0"_s, // ibs_cbs_sincronizado
        u"VARCHAR(6) NULL"_s,               // class_trib_nfe
        u"DECIMAL(18,4) NULL"_s,            // diferimento_cbs_nfe
        u"VARCHAR(8) NULL"_s,               // cod_cred_presu_cbs_nfe
        u"DECIMAL(18,4) NULL"_s,            // aliq_cred_presu_cbs_nfe
        u"DECIMAL(18,4) NULL"_s,            // diferimento_ibs_uf_nfe
        u"DECIMAL(18,4) NULL"_s,            // diferimento_ibs_mun_nfe
        u"VARCHAR(8) NULL"_s,               // cod_cred_presu_ibs_nfe
        u"DECIMAL(18,4) NULL"_s,            // aliq_cred_presu_ibs_nfe
        u"VARCHAR(6) NULL"_s,               // class_trib_regular_nfe
        u"CHAR(1) NULL"_s,                  // deduz_cred_presu_cbs_nfe
        u"CHAR(1) NULL"_s,                  // deduz_cred_presu_ibs_nfe
        u"CHAR(1) NULL"_s,                  // ind_bem_movel_usado
        u"VARCHAR(6) NULL"_s,               // class_trib_nfce
        u"DECIMAL(18,4) NULL"_s,            // diferimento_cbs_nfce
        u"DECIMAL(18,4) NULL"_s,            // diferimento_ibs_uf_nfce
        u"DECIMAL(18,4) NULL"_s,            // diferimento_ibs_mun_nfce
    };
    return definicoes;
}

const QStringList& Campos() {
    static const QStringList campos = Nomes().mid(1);
    return campos;
}

} // namespace TabelaTributos

void GarantirSchemaIBSCBSNuvem(const QSqlDatabase& dadosWeb, bool& FSchemaIBSCBSVerificado) {
    if (FSchemaIBSCBSVerificado) return;
    const QStringList& nomes = TabelaTributos::Nomes();
    const QStringList& definicoes = TabelaTributos::Definicoes();
    BancoDados::Instrucao conta(
        dadosWeb, u"select count(*) as qt from information_schema.columns where table_schema = "
                  u"database() and table_name = 'tributos' and column_name = :campo"_s);
    for (int i = 0; i < nomes.size(); ++i) {
        QSqlQuery& q = conta.executar(QVariantMap{{u"campo"_s, nomes[i]}});
        const bool existe = q.next() && BancoDados::texto(q, u"qt"_s) != u"0"_s;
        q.finish();
        if (existe) continue;
        // Names and definitions are the constants above, never input.
        BancoDados::executar(
            dadosWeb, u"alter table tributos add column `%1` %2"_s.arg(nomes[i], definicoes[i]));
    }
    FSchemaIBSCBSVerificado = true;
}

CasasDecimaisNuvem::CasasDecimaisNuvem(const QSqlDatabase& dadosWeb) {
    QSqlQuery q = BancoDados::executar(
        dadosWeb, u"select column_name, numeric_scale from information_schema.columns where "
                  u"table_schema = database() and table_name = 'tributos' and data_type in "
                  u"('decimal', 'tinyint', 'smallint', 'mediumint', 'int', 'bigint')"_s);
    while (q.next())
        m_casas.insert(BancoDados::texto(q, 0).toLower(), BancoDados::texto(q, 1).toInt());
}

void CasasDecimaisNuvem::conferir(const QString& coluna, const QVariant& valor,
                                  const QString& rotulo) const {
    if (valor.isNull() || valor.typeId() != QMetaType::Double) return;
    const auto casas = m_casas.constFind(coluna.toLower());
    if (casas == m_casas.cend()) return;
    // The server turns a double into a decimal through its shortest form: 7.6 is 7.6, not
    // 7.5999999999999996, so only decimals the number really has count.
    const QString texto = BancoDados::textoDecimal(valor.toDouble());
    const qsizetype ponto = texto.indexOf(u'.');
    const qsizetype decimais = ponto < 0 ? 0 : texto.size() - ponto - 1;
    if (decimais <= *casas) return;
    throw ErroAplicacao(u"O valor \"%1\" de %2 tem %3 casas decimais, mas a nuvem guarda no "
                        u"máximo %4 nessa coluna: ele seria gravado arredondado."_s.arg(
                            QString(texto).replace(u'.', TabelaTributos::separadorDecimal), rotulo,
                            QString::number(decimais), QString::number(*casas)));
}

QStringList ConfigurarCamposIBSCBS(const ConjuntoLinhas& ADataSet) {
    QStringList presentes;
    for (const QString& nome : TabelaTributos::Nomes()) {
        if (ADataSet.indiceDe(nome) >= 0) presentes.append(nome);
    }
    return presentes;
}

namespace {

bool marcaLigada(const ConjuntoLinhas& nuvem, int linha, int coluna) {
    const QVariant marca = nuvem.valor(linha, coluna);
    if (marca.metaType().id() == QMetaType::QString) {
        const QString texto = marca.toString().trimmed();
        return texto.compare(u"true"_s, Qt::CaseInsensitive) == 0 || texto.toDouble() != 0;
    }
    return marca.toDouble() != 0;
}

} // namespace

ColunasIBSCBS::ColunasIBSCBS(const ConjuntoLinhas& local, const ConjuntoLinhas& nuvem)
    : m_local(local), m_nuvem(nuvem),
      m_marca(nuvem.exigirColuna(TabelaTributos::Nomes().constFirst())) {
    for (const QString& campo : TabelaTributos::Campos()) {
        m_colunasLocal.append(local.exigirColuna(campo));
        m_colunasNuvem.append(nuvem.exigirColuna(campo));
    }
}

bool ColunasIBSCBS::sincronizado(int linhaNuvem) const {
    return marcaLigada(m_nuvem, linhaNuvem, m_marca);
}

bool ColunasIBSCBS::diferente(int linhaLocal, int linhaNuvem) const {
    if (!sincronizado(linhaNuvem)) return false;
    for (int i = 0; i < m_colunasLocal.size(); ++i) {
        const QStringView local = m_local.trecho(linhaLocal, m_colunasLocal[i]);
        const QStringView nuvem = m_nuvem.trecho(linhaNuvem, m_colunasNuvem[i]);
        if (local != nuvem && local.trimmed() != nuvem.trimmed()) return true;
    }
    return false;
}

bool IBSCBSSincronizado(const RefLinha& Nuvem) {
    const ConjuntoLinhas& nuvem = Nuvem.conjunto();
    return marcaLigada(nuvem, Nuvem.linha(),
                       nuvem.exigirColuna(TabelaTributos::Nomes().constFirst()));
}

bool ConfiguracaoIBSCBSDiferente(const RefLinha& Local, const RefLinha& Nuvem) {
    return ColunasIBSCBS(Local.conjunto(), Nuvem.conjunto())
        .diferente(Local.linha(), Nuvem.linha());
}
