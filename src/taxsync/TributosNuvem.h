#pragma once

#include "ConjuntoLinhas.h"

#include <QList>
#include <QString>
#include <QStringList>

// The reseller's cloud rows of the shop's tax regime as the download leaves them for the grid
// and the editor: the fields of the grid's fixed list in their order, then the IBS/CBS
// columns that the rows carry.
struct TributosNuvem {
    struct Campo {
        QString nome;
        QString titulo; // caption of the grid column
        int largura;    // display width in characters (0: none given)
        bool visivel;   // shown in the grid
    };
    // The fixed field list, in order: cnpjrevenda ... codbarra, id, simples.
    static const QList<Campo>& camposFixos();

    TributosNuvem() = default;
    // Takes the rows of "select * from tributos ..."; a missing fixed field throws ErroAplicacao.
    explicit TributosNuvem(ConjuntoLinhas linhas);

    const ConjuntoLinhas& linhas() const { return m_linhas; }
    int quantidade() const { return m_linhas.quantidadeLinhas(); }
    // The fields in display order: the fixed ones, then the IBS/CBS ones present.
    const QStringList& campos() const { return m_campos; }
    // Column of the rows that holds campos()[i].
    int colunaDe(int campo) const { return m_colunas[campo]; }

private:
    ConjuntoLinhas m_linhas;
    QStringList m_campos;
    QList<int> m_colunas;
};
