#include "TributosNuvem.h"

#include "TabelaTributos.h"

using namespace Qt::StringLiterals;

const QList<TributosNuvem::Campo>& TributosNuvem::camposFixos() {
    static const QList<Campo> campos{
        {u"cnpjrevenda"_s, u"CNPJ Revenda"_s, 20, false},
        {u"descricao"_s, u"Descrição"_s, 40, true},
        {u"taxaicms_iss_contrib"_s, u"Taxa ICMS/ISS (Contrib)"_s, 10, true},
        {u"taxaicms_iss_fce_nfe"_s, u"Taxa ICMS/ISS CFe"_s, 10, true},
        {u"cstnfe"_s, u"CST NFe"_s, 10, true},
        {u"csosnnfe"_s, u"CSOSN NFe"_s, 10, true},
        {u"cstcfe"_s, u"CST CFe"_s, 10, true},
        {u"csosncfe"_s, u"CSOSN CFe"_s, 10, true},
        {u"ncm"_s, u"NCM"_s, 10, true},
        {u"cest"_s, u"CEST"_s, 10, true},
        {u"perccofins"_s, u"Cofins"_s, 10, true},
        {u"percpis"_s, u"Pis"_s, 10, true},
        {u"cstcofins"_s, u"CST Cofins"_s, 10, true},
        {u"cstpis"_s, u"CST Pis"_s, 10, true},
        {u"cfopecf"_s, u"CFOP ECF"_s, 10, true},
        {u"cfopnf"_s, u"CFOP NFe"_s, 10, true},
        {u"codbarra"_s, u"Cód. Barra"_s, 20, true},
        {u"id"_s, QString(), 0, false},
        {u"simples"_s, u"Simples Nacional"_s, 0, true},
    };
    return campos;
}

TributosNuvem::TributosNuvem(ConjuntoLinhas linhas) : m_linhas(std::move(linhas)) {
    for (const Campo& campo : camposFixos()) {
        m_campos.append(campo.nome);
        m_colunas.append(m_linhas.exigirColuna(campo.nome));
    }
    for (const QString& nome : ConfigurarCamposIBSCBS(m_linhas)) {
        m_campos.append(nome);
        m_colunas.append(m_linhas.indiceDe(nome));
    }
}
