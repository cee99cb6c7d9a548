#include "ConexoesTarefa.h"

#include "BancoDados.h"
#include "ErroAplicacao.h"

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

std::atomic<int> sequencia{0};

QString nomeUnico(const QString& prefixo) {
    return u"%1_%2"_s.arg(prefixo, QString::number(++sequencia));
}

QSqlDatabase abrirNuvem(const QString& nome, const ConexaoNuvem& n) {
    return BancoDados::abrirMySql(nome, n.servidor, n.porta, n.banco, n.usuario, n.senha,
                                  n.limiteEspera);
}

} // namespace

ConexoesTarefa::ConexoesTarefa(const DadosTarefa& dados)
    : m_dadosErp(dados.erp), m_nomeNuvem(nomeUnico(u"tributos_nuvem"_s)),
      m_nomeErp(nomeUnico(u"tributos_erp"_s)) {
    m_nuvem = abrirNuvem(m_nomeNuvem, dados.nuvem);
}

ConexoesTarefa::~ConexoesTarefa() {
    // The handles go first: a connection is removed only when nothing refers to it.
    const bool erpAberto = m_erp.has_value();
    m_erp.reset();
    m_nuvem.reset();
    if (erpAberto) BancoDados::fechar(m_nomeErp);
    BancoDados::fechar(m_nomeNuvem);
}

QSqlDatabase ConexoesTarefa::erp() {
    if (!m_erp) {
        m_erp = BancoDados::abrirFirebird(m_nomeErp, m_dadosErp.banco, m_dadosErp.usuario,
                                          m_dadosErp.senha);
    }
    return *m_erp;
}

bool TestarConexaoNuvem(const ConexaoNuvem& nuvem) {
    const QString nome = nomeUnico(u"tributos_teste"_s);
    try {
        abrirNuvem(nome, nuvem);
    } catch (const ErroAplicacao&) {
        return false;
    }
    BancoDados::fechar(nome);
    return true;
}

void ValidarChaveRevenda(const DadosTarefa& dados) {
    if (dados.cnpjRevenda.trimmed().isEmpty()) {
        throw ErroAplicacao(u"Informe o CNPJ da revenda nas configurações antes de sincronizar os "
                            u"tributos."_s);
    }
    if (dados.simples.trimmed().isEmpty()) {
        throw ErroAplicacao(u"O regime tributário do emitente (SIMPLES) não foi lido do banco do "
                            u"ERP: os tributos não podem ser sincronizados."_s);
    }
}
