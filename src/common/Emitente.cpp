#include "Emitente.h"

#include "BancoDados.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// Text of a result column at the width the record gives it; a fixed field is blank-filled.
QString campo(const QSqlQuery& q, const QString& nome, int largura, bool fixo = false) {
    if (q.isNull(nome)) return {};
    const QString valor = BancoDados::texto(q, nome).left(largura);
    return fixo ? valor.leftJustified(largura, u' ') : valor;
}

} // namespace

QString Emitente::sql() {
    return QStringList{
        u"select cnpj,PAR.CONTEUDO,emi.nome_fanta as NOME, (coalesce(end_tipo,11)|| ' '||"
        u"coalesce(end_lograd,'')|| ' - '||coalesce(end_comple,'')||', '||"
        u"coalesce(end_numero,'')||' - '||coalesce(end_bairro,'')) as Endereco, "
        u"coalesce('CNPJ: '||cnpj,null)||coalesce(' - Insc. Estadual: '"_s,
        u"||' '|| insc_estad,0) as CGC,cid.nome||' - '||cid.sigla_uf as cidade,logo as Logo,"
        u"coalesce('('||emi.ddd_comer||')'||emi.fone_comer,'') as Comercial,"_s,
        u"coalesce('('||emi.ddd_celul||')'||emi.fone_celul,'') as Celular,email_cont as "
        u"Email, cid.sigla_uf as uf, simples from tb_emitente emi"_s,
        u"left join tb_cidade_sis  cid on cid.id_cidade = emi.id_cidade"_s,
        u"left join tb_parametro PAR on PAR.INFORMACAO = 'Norvask_MSG_RODAPE_PED'"_s,
    }
        .join(u'\n');
}

Emitente Emitente::ler(const QSqlDatabase& conexao) {
    QSqlQuery q = BancoDados::executar(conexao, sql());
    Emitente e;
    e.aberto = true;
    if (!q.next()) return e;
    e.conteudo = campo(q, u"CONTEUDO"_s, 500);
    e.nome = campo(q, u"NOME"_s, 40);
    e.endereco = campo(q, u"ENDERECO"_s, 119);
    e.cgc = campo(q, u"CGC"_s, 60);
    e.cidade = campo(q, u"CIDADE"_s, 35);
    e.logo = q.value(u"LOGO"_s).toByteArray();
    e.comercial = campo(q, u"COMERCIAL"_s, 17);
    e.celular = campo(q, u"CELULAR"_s, 17);
    e.email = campo(q, u"EMAIL"_s, 50);
    e.uf = campo(q, u"UF"_s, 2, true);
    e.cnpj = campo(q, u"CNPJ"_s, 18);
    e.simples = campo(q, u"SIMPLES"_s, 1, true);
    return e;
}
