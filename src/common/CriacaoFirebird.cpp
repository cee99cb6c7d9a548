#include "CriacaoFirebird.h"

#include "ErroAplicacao.h"
#include "ScriptSql.h"

#include <QFileInfo>
#include <ibase.h>

using namespace Qt::StringLiterals;

namespace {

QString textoStatus(const ISC_STATUS* status) {
    QStringList partes;
    char memoria[1024];
    const ISC_STATUS* cursor = status;
    while (fb_interpret(memoria, sizeof memoria, &cursor) > 0) {
        partes.append(QString::fromLocal8Bit(memoria));
    }
    return partes.join(u' ');
}

QByteArray entreAspas(const QString& texto) {
    return '\'' + texto.toUtf8().replace('\'', "''") + '\'';
}

// One attachment, detached however the creation ends.
class LigacaoFirebird {
public:
    ~LigacaoFirebird() {
        if (m_banco) {
            ISC_STATUS_ARRAY status;
            isc_detach_database(status, &m_banco);
        }
    }
    isc_db_handle* identificador() { return &m_banco; }

    // Runs one statement in a transaction of its own.
    bool executar(const QByteArray& sql, ISC_STATUS* status) {
        isc_tr_handle tr = 0;
        if (isc_start_transaction(status, &tr, 1, &m_banco, 0, nullptr)) return false;
        if (isc_dsql_execute_immediate(status, &m_banco, &tr, 0, sql.constData(), SQL_DIALECT_V6,
                                       nullptr)) {
            ISC_STATUS_ARRAY ignorado;
            isc_rollback_transaction(ignorado, &tr);
            return false;
        }
        return isc_commit_transaction(status, &tr) == 0;
    }

private:
    isc_db_handle m_banco = 0;
};

void acrescentarItemDpb(QByteArray& dpb, char marca, const QByteArray& valor) {
    dpb.append(marca);
    dpb.append(char(valor.size()));
    dpb.append(valor);
}

} // namespace

void criarBancoFirebird(const QString& caminho, const QString& usuario, const QString& senha,
                        const QStringList& arquivosDdl) {
    // Read every script first: a missing file must not leave an empty database behind.
    QList<std::pair<QString, QStringList>> scripts;
    for (const QString& arquivo : BancoDados::arquivosScript(arquivosDdl)) {
        scripts.append({arquivo, BancoDados::lerScript(arquivo)});
    }

    if (QFileInfo::exists(caminho)) {
        throw ErroAplicacao(
            u"O arquivo \"%1\" já existe; o banco de dados não foi criado."_s.arg(caminho));
    }

    ISC_STATUS_ARRAY status;
    {
        LigacaoFirebird criacao;
        isc_tr_handle tr = 0;
        const QByteArray instrucaoCriar = "CREATE DATABASE " + entreAspas(caminho) + " USER " +
                                          entreAspas(usuario) + " PASSWORD " + entreAspas(senha) +
                                          " PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252";
        if (isc_dsql_execute_immediate(status, criacao.identificador(), &tr, 0,
                                       instrucaoCriar.constData(), SQL_DIALECT_V6, nullptr)) {
            throw ErroAplicacao(u"Não foi possível criar o banco de dados \"%1\": %2"_s.arg(
                caminho, textoStatus(status)));
        }
    }

    // Attach again with UTF-8 as the connection's character set: the scripts are UTF-8.
    QByteArray dpb(1, char(isc_dpb_version1));
    acrescentarItemDpb(dpb, isc_dpb_user_name, usuario.toUtf8());
    acrescentarItemDpb(dpb, isc_dpb_password, senha.toUtf8());
    acrescentarItemDpb(dpb, isc_dpb_lc_ctype, "UTF8");
    LigacaoFirebird ligacao;
    const QByteArray nomeArquivo = caminho.toUtf8();
    if (isc_attach_database(status, 0, nomeArquivo.constData(), ligacao.identificador(),
                            short(dpb.size()), dpb.constData())) {
        throw ErroAplicacao(u"Não foi possível abrir o banco de dados criado \"%1\": %2"_s.arg(
            caminho, textoStatus(status)));
    }

    for (const auto& [arquivo, instrucoes] : scripts) {
        for (qsizetype i = 0; i < instrucoes.size(); ++i) {
            const QString& instrucao = instrucoes[i];
            if (instrucao.compare(u"commit"_s, Qt::CaseInsensitive) == 0 ||
                instrucao.compare(u"commit work"_s, Qt::CaseInsensitive) == 0) {
                continue;
            }
            if (!ligacao.executar(instrucao.toUtf8(), status)) {
                throw ErroAplicacao(u"Erro no script \"%1\", instrução %2: %3\n%4"_s.arg(
                    arquivo, QString::number(i + 1), textoStatus(status), instrucao.left(500)));
            }
        }
    }
}
