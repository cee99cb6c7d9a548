#include "InserirTributos.h"

#include "AppError.h"
#include "Database.h"
#include "FormatosLoja.h"
#include "ParametrosTributos.h"
#include "RowSet.h"
#include "SqlTributos.h"
#include "TabelaTributos.h"

#include <optional>

using namespace Qt::StringLiterals;

void InserirTributos(const DadosTarefa& dados, bool& FSchemaIBSCBSVerificado, SaidaTributos& saida,
                     const PedidoParada& parar) {
    ValidarChaveRevenda(dados);
    ConexoesTarefa conexoes(dados);
    GarantirSchemaIBSCBSNuvem(conexoes.nuvem(), FSchemaIBSCBSVerificado);

    const RowSet produtos = RowSet::query(conexoes.erp(), SqlTributos::produtosEnvio(), {},
                                          TabelaTributos::separadorDecimal);
    const int prodbanco = produtos.rowCount();
    int prodenviado = 0;

    // Prepared once; after a failure it is prepared again, since a connection that the
    // driver re-established has lost the server's prepared statements.
    std::optional<Database::Statement> envio;
    for (int i = 0; i < prodbanco; ++i) {
        if (parar && parar()) return;
        const RowRef produto(produtos, i);
        const QString& descricao = produto.text(u"descricao"_s);
        saida.linhaMemo(Memo::mTributos, u"enviando produto "_s + descricao + u" - Cód. Barra "_s +
                                             produto.text(u"codbarra"_s));

        QVariantMap q{{u"simples"_s, dados.simples}, {u"cnpjrevenda"_s, dados.cnpjRevenda}};
        // The classic values go as the ERP's texts: untrimmed, the rates with a decimal comma.
        for (const QString& campo : SqlTributos::camposTextoEnvio()) {
            // A null QString would go as SQL NULL: the cloud gets the empty text instead.
            const QString& texto = produto.text(campo);
            q.insert(campo, texto.isNull() ? u""_s : texto);
        }
        for (const QString& campo : TabelaTributos::Campos())
            ParamCampoOuNull(q, campo, produto.value(campo));
        try {
            if (!envio) envio.emplace(conexoes.nuvem(), SqlTributos::envioNuvem());
            envio->run(q);
            saida.linhaMemo(Memo::mTributos, u"Produto enviado/atualizado: "_s + descricao +
                                                 u" - Data/Hora "_s + FormatosLoja::dataHora());
        } catch (const AppError& e) {
            envio.reset();
            saida.linhaMemo(Memo::mTributos,
                            u"Erro no produto "_s + descricao + u": "_s + e.message());
        }
        ++prodenviado;
        saida.lbstatus(u"Produtos enviado(s)/atualizado(s) %1 de %2 %3"_s.arg(prodenviado)
                           .arg(prodbanco)
                           .arg(FormatosLoja::percentual(100.0 * prodenviado / prodbanco)));
    }
    saida.linhaMemo(Memo::mTributos, QString());
    saida.linhaMemo(Memo::mTributos, u"Processo finalizado..."_s);
    saida.linhaMemo(Memo::mTributos,
                    QString::number(prodbanco) + u" produto(s) enviado(s)/atualizado(s)"_s);
}
