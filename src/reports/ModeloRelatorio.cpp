#include "ModeloRelatorio.h"

#include "ErroAplicacao.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Reads one template; every fault names the place in the file where it stands.
class LeitorModelo {
public:
    explicit LeitorModelo(const QString& origem) : m_origem(origem) {}

    [[noreturn]] void falhar(const QString& onde, const QString& problema) const {
        throw ErroAplicacao(
            u"Modelo de relatório inválido (%1): %2: %3"_s.arg(m_origem, onde, problema));
    }

    // Refuses keys the format does not know, so that a misspelt key is not silently ignored.
    void somenteChaves(const QJsonObject& o, const QString& onde,
                       const QSet<QString>& conhecidas) const {
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!conhecidas.contains(it.key()))
                falhar(onde, u"chave desconhecida \"%1\""_s.arg(it.key()));
        }
    }

    double numero(const QJsonObject& o, const QString& chave, const QString& onde, double def,
                  double minimo = 0) const {
        if (!o.contains(chave)) return def;
        if (!o[chave].isDouble()) falhar(onde, u"\"%1\" deve ser um número"_s.arg(chave));
        const double v = o[chave].toDouble();
        if (v < minimo) falhar(onde, u"\"%1\" não pode ser menor que %2"_s.arg(chave).arg(minimo));
        return v;
    }

    QString texto(const QJsonObject& o, const QString& chave, const QString& onde) const {
        if (!o.contains(chave)) return {};
        if (!o[chave].isString()) falhar(onde, u"\"%1\" deve ser um texto"_s.arg(chave));
        return o[chave].toString();
    }

    bool logico(const QJsonObject& o, const QString& chave, const QString& onde) const {
        if (!o.contains(chave)) return false;
        if (!o[chave].isBool()) falhar(onde, u"\"%1\" deve ser true ou false"_s.arg(chave));
        return o[chave].toBool();
    }

    QJsonObject objeto(const QJsonValue& v, const QString& onde) const {
        if (!v.isObject()) falhar(onde, u"esperado um objeto"_s);
        return v.toObject();
    }

    ItemModelo item(const QJsonObject& o, const QString& onde) const {
        somenteChaves(o, onde,
                      {u"text"_s, u"image"_s, u"line"_s, u"x"_s, u"y"_s, u"width"_s, u"height"_s,
                       u"align"_s, u"bold"_s, u"size"_s, u"format"_s, u"frame"_s, u"wrap"_s});
        ItemModelo item;
        const int tipos =
            int(o.contains(u"text"_s)) + int(o.contains(u"image"_s)) + int(o.contains(u"line"_s));
        if (tipos != 1)
            falhar(onde, u"o item precisa de exatamente um de \"text\", \"image\", \"line\""_s);
        if (o.contains(u"image"_s)) {
            item.tipo = TipoItem::Imagem;
            item.texto = texto(o, u"image"_s, onde);
        } else if (o.contains(u"line"_s)) {
            item.tipo = TipoItem::Linha;
            logico(o, u"line"_s, onde);
        } else {
            item.texto = texto(o, u"text"_s, onde);
        }
        item.retangulo = QRectF(numero(o, u"x"_s, onde, 0), numero(o, u"y"_s, onde, 0),
                                numero(o, u"width"_s, onde, 0),
                                numero(o, u"height"_s, onde, item.tipo == TipoItem::Linha ? 0 : 4));
        const QString alinhamento = texto(o, u"align"_s, onde);
        if (alinhamento == u"right"_s) {
            item.alinhamento = AlinhamentoItem::Direita;
        } else if (alinhamento == u"center"_s) {
            item.alinhamento = AlinhamentoItem::Centro;
        } else if (!alinhamento.isEmpty() && alinhamento != u"left"_s) {
            falhar(onde, u"\"align\" deve ser left, center ou right"_s);
        }
        item.negrito = logico(o, u"bold"_s, onde);
        item.moldura = logico(o, u"frame"_s, onde);
        item.quebraLinhas = logico(o, u"wrap"_s, onde);
        if (item.quebraLinhas && item.tipo != TipoItem::Texto)
            falhar(onde, u"\"wrap\" vale só para textos"_s);
        item.tamanhoFonte = numero(o, u"size"_s, onde, 0);
        item.formato = texto(o, u"format"_s, onde);
        return item;
    }

    FaixaModelo faixa(const QJsonObject& pai, const QString& chave, const QString& onde) const {
        if (!pai.contains(chave)) return {};
        const QString aqui = onde + u'.' + chave;
        const QJsonObject o = objeto(pai[chave], aqui);
        somenteChaves(o, aqui, {u"height"_s, u"items"_s});
        FaixaModelo faixa;
        faixa.altura = numero(o, u"height"_s, aqui, 0);
        if (o.contains(u"items"_s) && !o[u"items"_s].isArray())
            falhar(aqui, u"\"items\" deve ser uma lista"_s);
        const QJsonArray itensJson = o[u"items"_s].toArray();
        for (qsizetype i = 0; i < itensJson.size(); ++i) {
            const QString ondeItem = u"%1.items[%2]"_s.arg(aqui).arg(i);
            faixa.itens.append(item(objeto(itensJson[i], ondeItem), ondeItem));
        }
        return faixa;
    }

    SecaoModelo secao(const QJsonObject& o, const QString& onde) const {
        somenteChaves(o, onde,
                      {u"dataset"_s, u"sortBy"_s, u"groupBy"_s, u"spaceBefore"_s, u"newPage"_s,
                       u"title"_s, u"header"_s, u"groupHeader"_s, u"detail"_s, u"groupFooter"_s,
                       u"summary"_s});
        SecaoModelo s;
        s.conjunto = texto(o, u"dataset"_s, onde);
        if (s.conjunto.isEmpty()) falhar(onde, u"a seção precisa de \"dataset\""_s);
        s.campoOrdem = texto(o, u"sortBy"_s, onde);
        s.campoGrupo = texto(o, u"groupBy"_s, onde);
        s.espacoAntes = numero(o, u"spaceBefore"_s, onde, 0);
        s.novaPagina = logico(o, u"newPage"_s, onde);
        s.titulo = faixa(o, u"title"_s, onde);
        s.cabecalho = faixa(o, u"header"_s, onde);
        s.cabecalhoGrupo = faixa(o, u"groupHeader"_s, onde);
        s.detalhe = faixa(o, u"detail"_s, onde);
        s.rodapeGrupo = faixa(o, u"groupFooter"_s, onde);
        s.resumo = faixa(o, u"summary"_s, onde);
        if (s.campoGrupo.isEmpty() && (s.cabecalhoGrupo.presente() || s.rodapeGrupo.presente()))
            falhar(onde, u"faixas de grupo exigem \"groupBy\""_s);
        return s;
    }

    ModeloRelatorio modelo(const QJsonObject& o) const {
        const QString onde = u"raiz"_s;
        somenteChaves(o, onde,
                      {u"title"_s, u"orientation"_s, u"margin"_s, u"font"_s, u"variables"_s,
                       u"sheetHeader"_s, u"pageHeader"_s, u"pageFooter"_s, u"sections"_s});
        ModeloRelatorio t;
        t.titulo = texto(o, u"title"_s, onde);
        const QString orientacao = texto(o, u"orientation"_s, onde);
        if (orientacao == u"landscape"_s) {
            t.paisagem = true;
        } else if (!orientacao.isEmpty() && orientacao != u"portrait"_s) {
            falhar(onde, u"\"orientation\" deve ser portrait ou landscape"_s);
        }
        t.margem = numero(o, u"margin"_s, onde, t.margem);
        if (o.contains(u"font"_s)) {
            const QJsonObject fonte = objeto(o[u"font"_s], u"font"_s);
            somenteChaves(fonte, u"font"_s, {u"family"_s, u"size"_s});
            if (fonte.contains(u"family"_s)) t.familiaFonte = texto(fonte, u"family"_s, u"font"_s);
            t.tamanhoFonte = numero(fonte, u"size"_s, u"font"_s, t.tamanhoFonte, 1);
        }
        if (o.contains(u"variables"_s)) {
            const QJsonObject variaveis = objeto(o[u"variables"_s], u"variables"_s);
            for (auto it = variaveis.begin(); it != variaveis.end(); ++it)
                t.variaveis.insert(it.key(), texto(variaveis, it.key(), u"variables"_s));
        }
        if (o.contains(u"sheetHeader"_s) && !o[u"sheetHeader"_s].isArray())
            falhar(onde, u"\"sheetHeader\" deve ser uma lista de textos"_s);
        for (const QJsonValue& linha : o[u"sheetHeader"_s].toArray()) {
            if (!linha.isString()) falhar(u"sheetHeader"_s, u"esperado um texto"_s);
            t.cabecalhoPlanilha.append(linha.toString());
        }
        t.cabecalhoPagina = faixa(o, u"pageHeader"_s, onde);
        t.rodapePagina = faixa(o, u"pageFooter"_s, onde);
        if (!o[u"sections"_s].isArray()) falhar(onde, u"\"sections\" deve ser uma lista"_s);
        const QJsonArray secoesJson = o[u"sections"_s].toArray();
        for (qsizetype i = 0; i < secoesJson.size(); ++i) {
            const QString aqui = u"sections[%1]"_s.arg(i);
            t.secoes.append(secao(objeto(secoesJson[i], aqui), aqui));
        }
        return t;
    }

private:
    QString m_origem;
};

} // namespace

ModeloRelatorio ModeloRelatorio::interpretar(const QByteArray& json, const QString& origem) {
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(json, &erro);
    LeitorModelo leitor(origem);
    if (erro.error != QJsonParseError::NoError) {
        leitor.falhar(u"posição %1"_s.arg(erro.offset), erro.errorString());
    }
    if (!documento.isObject()) leitor.falhar(u"raiz"_s, u"esperado um objeto"_s);
    return leitor.modelo(documento.object());
}

ModeloRelatorio ModeloRelatorio::carregar(const QString& caminho) {
    QFile arquivo(caminho);
    if (!QFileInfo(caminho).isFile()) {
        throw ErroAplicacao(u"Modelo de relatório não encontrado: %1"_s.arg(caminho));
    }
    if (!arquivo.open(QIODevice::ReadOnly)) {
        throw ErroAplicacao(u"Não foi possível ler o modelo de relatório %1: %2"_s.arg(
            caminho, arquivo.errorString()));
    }
    return interpretar(arquivo.readAll(), caminho);
}
