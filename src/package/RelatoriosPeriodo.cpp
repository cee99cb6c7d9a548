#include "RelatoriosPeriodo.h"

#include "ConsultasRelatorios.h"
#include "ErroAplicacao.h"
#include "GeradorRelatorio.h"
#include "LocaleBrasil.h"
#include "ModeloRelatorio.h"

#include <QFileInfo>
#include <QLocale>
#include <initializer_list>

using namespace Qt::StringLiterals;
namespace Q = ConsultasRelatorios;

namespace {

const std::array<DefinicaoRelatorio, quantidadeRelatorios> definicoes{{
    {u"chnfcedtaut", u"Vendas por NFC-e (Chave).pdf", u"relNfceChave.fr3"},
    {u"chnfcecancinut", u"NFC-e Canceladas e Inutilizadas.pdf", u"relNfceCanceladas.fr3"},
    {u"chvendancm", u"Vendas por NCM.pdf", u"relVendasNCM.fr3"},
    {u"chresumovenda", u"Resumo das Vendas.pdf", u"relResumoVendas.fr3"},
    {u"chvendatrib", u"Vendas por Tributação.pdf", u"relVendasTrib.fr3"},
    {u"chvendasnfe", u"Vendas por NFe.pdf", u"relVendasNfe.fr3"},
    {u"cbrelvendas", u"Vendas por CFOP.pdf", u"relVendasCFOP.fr3"},
    {u"cbpiscofins", u"Resumo das Vendas por PIS Cofins.pdf", u"relVendasPisCofins.fr3"},
    {u"chtribmono", u"Tributação Monofásica.pdf", u"relVendasMono.fr3"},
    {u"chnfecancinut", u"NF-e Canceladas e Inutilizadas.pdf", u"relVendasCancInut.fr3"},
    {u"chnfcompras", u"Notas Ficais de Compra.pdf", u"relNfCompras.fr3"},
}};

// The emitter's record as the templates read it.
ConjuntoDados datasetEmitente(const Emitente& e) {
    auto texto = [](const QString& nome) { return CampoDados{nome, TipoCampo::Texto, 0}; };
    ConjuntoDados conjunto(u"fRelDbEmitente"_s, {texto(u"CONTEUDO"_s),
                                                 texto(u"NOME"_s),
                                                 texto(u"ENDERECO"_s),
                                                 texto(u"CGC"_s),
                                                 texto(u"CIDADE"_s),
                                                 {u"LOGO"_s, TipoCampo::Bytes, 0},
                                                 texto(u"COMERCIAL"_s),
                                                 texto(u"CELULAR"_s),
                                                 texto(u"EMAIL"_s)});
    conjunto.acrescentarLinha(
        {e.conteudo, e.nome, e.endereco, e.cgc, e.cidade, e.logo, e.comercial, e.celular, e.email});
    return conjunto;
}

// One run of the reports: the inputs and what every report shares.
class Geracao {
public:
    Geracao(const QSqlDatabase& conexao, const EntradaRelatorios& entrada,
            const StatusRelatorios& status, const DestinoRelatorio& destino)
        : m_conexao(conexao), m_entrada(entrada), m_status(status), m_destino(destino),
          m_emitente(datasetEmitente(entrada.emitente)),
          m_periodo(textoPeriodo(entrada.datain, entrada.datafin)) {}

    bool marcado(Relatorio r) const { return m_entrada[r].marcado; }

    void status(const QString& linha) const {
        if (m_status) m_status(linha);
    }

    // Writes the message as the last status line and ends the run with it.
    [[noreturn]] void falhar(const QString& mensagem) const {
        status(mensagem);
        throw ErroAplicacao(mensagem);
    }

    ConjuntoDados abrir(const Q::Consulta& consulta, const QString& nome) const {
        return Q::abrir(m_conexao, consulta, m_entrada.datain, m_entrada.datafin, nome);
    }

    struct Opcoes {
        bool empresa = true;           // sets `empresa` (all reports but "Vendas por Tributação")
        bool statusAposModelo = false; // the "Gerando arquivo" line after loading the template
    };

    // Loads the report's template, sets its variables, offers it the datasets, prepares it
    // and hands it on (gerarPdf: exports it into the package folder).
    void emitir(Relatorio r, std::initializer_list<ConjuntoDados> conjuntos, Opcoes opcoes) const {
        const DefinicaoRelatorio& def = definicao(r);
        const QString alvo = m_entrada.pasta + u'/' + QString::fromUtf16(def.saida);
        const QString linhaGerando = u"Gerando arquivo: %1. Aguarde..."_s.arg(alvo);
        if (!opcoes.statusAposModelo) status(linhaGerando);
        GeradorRelatorio relatorio(carregarModelo(QString::fromUtf16(def.modelo)));
        if (opcoes.statusAposModelo) status(linhaGerando);
        relatorio.definirVariavel(u"periodo"_s, GeradorRelatorio::entreAspas(m_periodo));
        if (opcoes.empresa) {
            relatorio.definirVariavel(
                u"empresa"_s, GeradorRelatorio::entreAspas(u"Soluções: "_s + m_entrada.edtempresa));
        }
        relatorio.adicionarConjunto(m_emitente);
        for (const ConjuntoDados& conjunto : conjuntos)
            relatorio.adicionarConjunto(conjunto);
        relatorio.preparar();
        m_destino(r, relatorio, alvo);
    }

private:
    ModeloRelatorio carregarModelo(const QString& nome) const {
        const QString caminho = m_entrada.pastaRels + u'/' + nome;
        // A report without its template would come out empty and the run would still end
        // as a success: the accountant would get a blank file. It stops the run instead.
        if (!QFileInfo(caminho).isFile())
            falhar(u"Modelo de relatório não encontrado: %1"_s.arg(caminho));
        return ModeloRelatorio::carregar(caminho);
    }

    const QSqlDatabase& m_conexao;
    const EntradaRelatorios& m_entrada;
    const StatusRelatorios& m_status;
    const DestinoRelatorio& m_destino;
    ConjuntoDados m_emitente;
    QString m_periodo;
};

} // namespace

const DefinicaoRelatorio& definicao(Relatorio relatorio) {
    return definicoes[size_t(relatorio)];
}

QString textoPeriodo(const QDate& inicio, const QDate& fim) {
    const QLocale& brasil = localeBrasil();
    return u"Período analisado, de %1 até %2"_s.arg(brasil.toString(inicio, QLocale::ShortFormat),
                                                    brasil.toString(fim, QLocale::ShortFormat));
}

void ExportarRelatorio(const GeradorRelatorio& relatorio, const QString& alvo,
                       const EstadoFormatoRel& formato, const StatusRelatorios& status) {
    QString base = alvo;
    const QString sufixo = QFileInfo(alvo).suffix();
    if (sufixo.compare(u"pdf"_s, Qt::CaseInsensitive) == 0 ||
        sufixo.compare(u"xlsx"_s, Qt::CaseInsensitive) == 0) {
        base.chop(sufixo.size() + 1);
    }
    if (UsaPDF(formato)) {
        if (status) status(u"Gerando PDF: %1.pdf. Aguarde..."_s.arg(base));
        relatorio.exportarPdf(base + u".pdf"_s);
    }
    if (UsaExcel(formato)) {
        if (status) status(u"Gerando Excel: %1.xlsx. Aguarde..."_s.arg(base));
        relatorio.exportarXlsx(base + u".xlsx"_s);
    }
}

void gerarPdf(const QSqlDatabase& conexao, const EntradaRelatorios& entrada,
              const StatusRelatorios& status) {
    prepararRelatorios(conexao, entrada, status,
                       [&](Relatorio r, const GeradorRelatorio& preparado, const QString& alvo) {
                           ExportarRelatorio(preparado, alvo, entrada[r].formato, status);
                       });
}

void prepararRelatorios(const QSqlDatabase& conexao, const EntradaRelatorios& entrada,
                        const StatusRelatorios& status, const DestinoRelatorio& destino) {
    Geracao g(conexao, entrada, status, destino);

    // The CST lists of "Tributação Monofásica" go into its SQL: a bad setting stops the run
    // before any report is written.
    QString filtroCst, filtroCstIgnorar;
    if (g.marcado(Relatorio::TribMono)) {
        try {
            filtroCst = Q::filtroCstPis(entrada.cbcstpis, false);
            filtroCstIgnorar = Q::filtroCstPis(entrada.cbcstpisignorar, true);
        } catch (const ErroAplicacao& e) {
            g.falhar(e.mensagem());
        }
    }

    if (g.marcado(Relatorio::NfceChave)) {
        g.status(u"Filtrando Vendas por NFC-e (Chave), aguarde..."_s);
        const ConjuntoDados chave = g.abrir(Q::NFCeChave(), u"frxDbNFCeChave"_s);
        if (chave.quantidadeLinhas() > 0) g.emitir(Relatorio::NfceChave, {chave}, {});
    }

    if (g.marcado(Relatorio::NfceCancInut)) {
        g.status(u"Filtrando NFC-e Canceladas e Inutilizadas, aguarde..."_s);
        const ConjuntoDados canceladas = g.abrir(Q::NFCeCanceladas(), u"frxDbNFCeCanceladas"_s);
        const ConjuntoDados inutilizadas = g.abrir(Q::NFCeInutiilzada(), u"frxNFCeInutiilzada"_s);
        if (inutilizadas.quantidadeLinhas() > 0 || canceladas.quantidadeLinhas() > 0)
            g.emitir(Relatorio::NfceCancInut, {canceladas, inutilizadas}, {});
    }

    // "Resumo de Vendas" reads the same result as "Vendas por NCM" when both run.
    ConjuntoDados vendasNcm;
    if (g.marcado(Relatorio::VendasNcm)) {
        g.status(u"Filtrando Vendas por NCM, aguarde..."_s);
        vendasNcm = g.abrir(Q::VendasNcm(), u"frxDbVendasNCM"_s);
        const ConjuntoDados grupo = g.abrir(Q::vendasNCMGrupo(), u"frxDbVendasNCMGrupo"_s);
        if (vendasNcm.quantidadeLinhas() > 0)
            g.emitir(Relatorio::VendasNcm, {vendasNcm, grupo}, {});
    }

    if (g.marcado(Relatorio::ResumoVenda)) {
        g.status(u"Filtrando Resumo das Vendas, aguarde..."_s);
        if (!g.marcado(Relatorio::VendasNcm))
            vendasNcm = g.abrir(Q::VendasNcm(), u"frxDbVendasNCM"_s);
        if (vendasNcm.quantidadeLinhas() > 0) g.emitir(Relatorio::ResumoVenda, {vendasNcm}, {});
    }

    if (g.marcado(Relatorio::VendasTrib)) {
        g.status(u"Filtrando Vendas por Tributação, aguarde..."_s);
        const ConjuntoDados trib = g.abrir(Q::vendasTributacao(), u"frxdbvendastrib"_s);
        // Written even for a period without sales; its template keeps its own `empresa`.
        g.emitir(Relatorio::VendasTrib,
                 {trib, trib.ordenadoPor(u"CFOP"_s).renomeado(u"frxdbvendastribcfop"_s),
                  trib.ordenadoPor(u"CSOSN"_s).renomeado(u"frxdbvendastribcsosn"_s)},
                 {.empresa = false});
    }

    if (g.marcado(Relatorio::VendasNfe)) {
        g.status(u"Filtrando Vendas por NF-e, aguarde..."_s);
        const ConjuntoDados nfe = g.abrir(Q::vendasNfe(), u"frxDbVendasNFe"_s);
        if (nfe.quantidadeLinhas() > 0) g.emitir(Relatorio::VendasNfe, {nfe}, {});
    }

    if (g.marcado(Relatorio::VendasCfop)) {
        g.status(u"Filtrando Vendas por CFOP, aguarde..."_s);
        const ConjuntoDados cfop = g.abrir(Q::VendasCFOP(), u"frxdbVendasCfop"_s);
        if (cfop.quantidadeLinhas() > 0) {
            g.emitir(Relatorio::VendasCfop,
                     {cfop, cfop.ordenadoPor(u"ID_NATOPE"_s).renomeado(u"frxdbVendasCfopnat"_s),
                      cfop.ordenadoPor(u"CFOP"_s).renomeado(u"frxdbVendasCfopitem"_s)},
                     {});
        }
    }

    if (g.marcado(Relatorio::PisCofins) || g.marcado(Relatorio::TribMono))
        g.status(u"Filtrando Vendas por Tributação, aguarde..."_s);
    if (g.marcado(Relatorio::PisCofins)) {
        const ConjuntoDados mono =
            g.abrir(Q::VendasMono(false, u"1=1"_s, u"1=1"_s), u"frxdbVendasMono"_s);
        if (mono.quantidadeLinhas() > 0)
            g.emitir(Relatorio::PisCofins, {mono}, {.statusAposModelo = true});
    }
    if (g.marcado(Relatorio::TribMono)) {
        const ConjuntoDados mono =
            g.abrir(Q::VendasMono(true, filtroCst, filtroCstIgnorar), u"frxdbVendasMono"_s);
        if (mono.quantidadeLinhas() > 0)
            g.emitir(Relatorio::TribMono, {mono}, {.statusAposModelo = true});
    }

    if (g.marcado(Relatorio::NfeCancInut)) {
        g.status(u"Filtrando Notas Fiscais Canceladas, aguarde..."_s);
        const ConjuntoDados canceladas = g.abrir(Q::NfeCanceladas(), u"frxdbNFeCanceladas"_s);
        g.status(u"Filtrando NFE Inutilizadas, aguarde..."_s);
        const ConjuntoDados inutilizadas = g.abrir(Q::NfeInutilizadas(), u"frxDBNfeInutilizadas"_s);
        if (inutilizadas.quantidadeLinhas() > 0 || canceladas.quantidadeLinhas() > 0) {
            g.emitir(Relatorio::NfeCancInut,
                     {canceladas.sem({u"CHAVE"_s}), inutilizadas.sem({u"CHAVE"_s})}, {});
        }
    }

    if (g.marcado(Relatorio::NfCompras)) {
        g.status(u"Filtrando NF de Compras, aguarde..."_s);
        const ConjuntoDados compras = g.abrir(Q::NfCompras(), u"frxdbNfCompras"_s);
        if (compras.quantidadeLinhas() > 0) {
            g.emitir(Relatorio::NfCompras,
                     {compras, compras.ordenadoPor(u"CFOP_1"_s).renomeado(u"frxDbComprasCfop"_s),
                      compras.ordenadoPor(u"DESCRICAO"_s).renomeado(u"frxDbComprasNat"_s)},
                     {});
        }
    }
}
