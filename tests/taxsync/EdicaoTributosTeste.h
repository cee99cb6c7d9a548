#pragma once

#include "ApoioTributosTeste.h"
#include "BaixarTributos.h"
#include "GravarTributo.h"
#include "ModeloTributos.h"

#include <QMap>

// What the tests of the row editor and its write-back share: cloud rows downloaded into a
// model as the grid holds them, and the table row as the server keeps it.
namespace ApoioTributos {

class EdicaoTributosTest : public TributosTest {
protected:
    // Downloads the reseller's rows into `modelo` (barcode order).
    void baixar() {
        SaidaGravada saida;
        bool verificado = true;
        BaixarTributos(dados(), verificado, saida);
        m_modelo.definirTributos(saida.baixados());
    }

    // The model row of a barcode; -1 when there is none.
    int linhaDe(const QString& codbarra) const {
        const ConjuntoLinhas& linhas = m_modelo.tributos().linhas();
        const int coluna = linhas.exigirColuna(u"codbarra"_s);
        for (int i = 0; i < linhas.quantidadeLinhas(); ++i)
            if (linhas.texto(i, coluna) == codbarra) return i;
        return -1;
    }
    RefLinha linhaModelo(int linha) const { return RefLinha(m_modelo.tributos().linhas(), linha); }

    // The editor's texts of a model row, as the dialog shows them before any change.
    QMap<QString, QString> valoresDe(int linha) const {
        QMap<QString, QString> valores;
        for (const CampoEditor& campo : CamposEditor())
            valores.insert(campo.nome, linhaModelo(linha).texto(campo.nome));
        return valores;
    }

    // Writes model row `linha` back through `banco`, with `mudancas` over its downloaded texts.
    ConjuntoLinhas gravarLinha(const QSqlDatabase& banco, int linha,
                               const QMap<QString, QString>& mudancas) const {
        QMap<QString, QString> valores = valoresDe(linha);
        for (auto it = mudancas.cbegin(); it != mudancas.cend(); ++it)
            valores.insert(it.key(), it.value());
        return GravarTributo(banco, linhaModelo(linha), valores);
    }

    // The whole table row with this id, as "column=text" pairs.
    QString linhaNuvem(const QString& id) const {
        return linha(bancoNuvem(), u"select * from tributos where id = "_s + id);
    }
    QString valorNuvem(const QString& id, const QString& coluna) const {
        QSqlQuery q = BancoDados::executar(
            bancoNuvem(), u"select %1 from tributos where id = :id"_s.arg(coluna), {{u"id"_s, id}});
        if (!q.next()) return u"<nenhuma>"_s;
        return q.isNull(0) ? u"NULL"_s : BancoDados::texto(q, 0);
    }

    ModeloTributos m_modelo;
};

} // namespace ApoioTributos
