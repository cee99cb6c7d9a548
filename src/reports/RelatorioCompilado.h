#pragma once

#include "ConjuntoDados.h"
#include "ExpressaoRelatorio.h"
#include "ModeloRelatorio.h"

struct TextoImpresso;

#include <QList>
#include <memory>
#include <vector>

// A template bound to its datasets, as the exports walk it. Internal to the report layer.

struct ItemCompilado {
    const ItemModelo* item = nullptr;
    TextoCompilado texto; // Text items
    const ConjuntoDados* conjuntoImagem =
        nullptr; // Image items: the dataset and field of the bytes
    int campoImagem = -1;
};

struct FaixaCompilada {
    const FaixaModelo* faixa = nullptr;
    QList<ItemCompilado> itens;
    bool cresce = false; // holds a wrapping text: its height depends on the row
    bool presente() const { return faixa && faixa->presente(); }
    double altura() const { return faixa ? faixa->altura : 0; }
};

// The roles of a section's bands, in the order they come.
enum class PapelFaixa { Titulo, Cabecalho, CabecalhoGrupo, Detalhe, RodapeGrupo, Resumo };

struct SecaoCompilada {
    const SecaoModelo* origem = nullptr;
    ConjuntoDados dados; // in the section's order
    int campoGrupo = -1;
    FaixaCompilada titulo, cabecalho, cabecalhoGrupo, detalhe, rodapeGrupo, resumo;

    // The end (exclusive) of the group that row `linha` opens: the first row after it with
    // another value of the group's field; the section's end for a section without groups.
    qsizetype fimGrupo(qsizetype linha) const;
};

// What an export does with the bands of the sections, in the order they come.
class SaidaRelatorio {
public:
    virtual ~SaidaRelatorio() = default;
    virtual void inicioSecao(const SecaoCompilada& secao) = 0;
    virtual void faixa(const SecaoCompilada& secao, const FaixaCompilada& faixa, PapelFaixa papel,
                       const PosicaoRelatorio& posicao) = 0;
};

struct RelatorioCompilado {
    const ModeloRelatorio* modelo = nullptr;
    EscopoRelatorio escopo; // variables and named datasets, for the page bands
    FaixaCompilada cabecalhoPagina, rodapePagina;
    QList<TextoCompilado> cabecalhoPlanilha;
    std::vector<std::unique_ptr<SecaoCompilada>> secoes;

    // Walks every section: its title and header, then its rows with their group bands, then
    // its summary. SUM/COUNT of a group band cover the group; elsewhere the whole section.
    void percorrer(SaidaRelatorio& saida) const;
};

// Exports of a model (ExportacaoPdf.cpp, ExportacaoXlsx.cpp).
int contarPaginasPdf(const RelatorioCompilado& compilado);
QList<TextoImpresso> textosPdf(const RelatorioCompilado& compilado);
void gravarPdf(const RelatorioCompilado& compilado, const QString& caminho);
void gravarXlsx(const RelatorioCompilado& compilado, const QString& caminho);
