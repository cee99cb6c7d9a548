#include "ReportTemplate.h"

#include "AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Reads one template; every fault names the place in the file where it stands.
class Reader {
public:
    explicit Reader(const QString& source) : m_source(source) {}

    [[noreturn]] void fail(const QString& where, const QString& what) const {
        throw AppError(u"Modelo de relatório inválido (%1): %2: %3"_s.arg(m_source, where, what));
    }

    // Refuses keys the format does not know, so that a misspelt key is not silently ignored.
    void onlyKeys(const QJsonObject& o, const QString& where, const QSet<QString>& known) const {
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!known.contains(it.key()))
                fail(where, u"chave desconhecida \"%1\""_s.arg(it.key()));
        }
    }

    double number(const QJsonObject& o, const QString& key, const QString& where, double def,
                  double min = 0) const {
        if (!o.contains(key)) return def;
        if (!o[key].isDouble()) fail(where, u"\"%1\" deve ser um número"_s.arg(key));
        const double v = o[key].toDouble();
        if (v < min) fail(where, u"\"%1\" não pode ser menor que %2"_s.arg(key).arg(min));
        return v;
    }

    QString text(const QJsonObject& o, const QString& key, const QString& where) const {
        if (!o.contains(key)) return {};
        if (!o[key].isString()) fail(where, u"\"%1\" deve ser um texto"_s.arg(key));
        return o[key].toString();
    }

    bool flag(const QJsonObject& o, const QString& key, const QString& where) const {
        if (!o.contains(key)) return false;
        if (!o[key].isBool()) fail(where, u"\"%1\" deve ser true ou false"_s.arg(key));
        return o[key].toBool();
    }

    QJsonObject object(const QJsonValue& v, const QString& where) const {
        if (!v.isObject()) fail(where, u"esperado um objeto"_s);
        return v.toObject();
    }

    ReportItem item(const QJsonObject& o, const QString& where) const {
        onlyKeys(o, where,
                 {u"text"_s, u"image"_s, u"line"_s, u"x"_s, u"y"_s, u"width"_s, u"height"_s,
                  u"align"_s, u"bold"_s, u"size"_s, u"format"_s, u"frame"_s, u"wrap"_s});
        ReportItem item;
        const int kinds =
            int(o.contains(u"text"_s)) + int(o.contains(u"image"_s)) + int(o.contains(u"line"_s));
        if (kinds != 1)
            fail(where, u"o item precisa de exatamente um de \"text\", \"image\", \"line\""_s);
        if (o.contains(u"image"_s)) {
            item.kind = ItemKind::Image;
            item.text = text(o, u"image"_s, where);
        } else if (o.contains(u"line"_s)) {
            item.kind = ItemKind::Line;
            flag(o, u"line"_s, where);
        } else {
            item.text = text(o, u"text"_s, where);
        }
        item.rect = QRectF(number(o, u"x"_s, where, 0), number(o, u"y"_s, where, 0),
                           number(o, u"width"_s, where, 0),
                           number(o, u"height"_s, where, item.kind == ItemKind::Line ? 0 : 4));
        const QString align = text(o, u"align"_s, where);
        if (align == u"right"_s) {
            item.align = ItemAlign::Right;
        } else if (align == u"center"_s) {
            item.align = ItemAlign::Center;
        } else if (!align.isEmpty() && align != u"left"_s) {
            fail(where, u"\"align\" deve ser left, center ou right"_s);
        }
        item.bold = flag(o, u"bold"_s, where);
        item.frame = flag(o, u"frame"_s, where);
        item.wrap = flag(o, u"wrap"_s, where);
        if (item.wrap && item.kind != ItemKind::Text)
            fail(where, u"\"wrap\" vale só para textos"_s);
        item.fontSize = number(o, u"size"_s, where, 0);
        item.format = text(o, u"format"_s, where);
        return item;
    }

    ReportBand band(const QJsonObject& parent, const QString& key, const QString& where) const {
        if (!parent.contains(key)) return {};
        const QString here = where + u'.' + key;
        const QJsonObject o = object(parent[key], here);
        onlyKeys(o, here, {u"height"_s, u"items"_s});
        ReportBand band;
        band.height = number(o, u"height"_s, here, 0);
        if (o.contains(u"items"_s) && !o[u"items"_s].isArray())
            fail(here, u"\"items\" deve ser uma lista"_s);
        const QJsonArray items = o[u"items"_s].toArray();
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QString itemWhere = u"%1.items[%2]"_s.arg(here).arg(i);
            band.items.append(item(object(items[i], itemWhere), itemWhere));
        }
        return band;
    }

    ReportSection section(const QJsonObject& o, const QString& where) const {
        onlyKeys(o, where,
                 {u"dataset"_s, u"sortBy"_s, u"groupBy"_s, u"spaceBefore"_s, u"newPage"_s,
                  u"title"_s, u"header"_s, u"groupHeader"_s, u"detail"_s, u"groupFooter"_s,
                  u"summary"_s});
        ReportSection s;
        s.dataset = text(o, u"dataset"_s, where);
        if (s.dataset.isEmpty()) fail(where, u"a seção precisa de \"dataset\""_s);
        s.sortField = text(o, u"sortBy"_s, where);
        s.groupField = text(o, u"groupBy"_s, where);
        s.spaceBefore = number(o, u"spaceBefore"_s, where, 0);
        s.newPage = flag(o, u"newPage"_s, where);
        s.title = band(o, u"title"_s, where);
        s.header = band(o, u"header"_s, where);
        s.groupHeader = band(o, u"groupHeader"_s, where);
        s.detail = band(o, u"detail"_s, where);
        s.groupFooter = band(o, u"groupFooter"_s, where);
        s.summary = band(o, u"summary"_s, where);
        if (s.groupField.isEmpty() && (s.groupHeader.present() || s.groupFooter.present()))
            fail(where, u"faixas de grupo exigem \"groupBy\""_s);
        return s;
    }

    ReportTemplate report(const QJsonObject& o) const {
        const QString where = u"raiz"_s;
        onlyKeys(o, where,
                 {u"title"_s, u"orientation"_s, u"margin"_s, u"font"_s, u"variables"_s,
                  u"sheetHeader"_s, u"pageHeader"_s, u"pageFooter"_s, u"sections"_s});
        ReportTemplate t;
        t.title = text(o, u"title"_s, where);
        const QString orientation = text(o, u"orientation"_s, where);
        if (orientation == u"landscape"_s) {
            t.landscape = true;
        } else if (!orientation.isEmpty() && orientation != u"portrait"_s) {
            fail(where, u"\"orientation\" deve ser portrait ou landscape"_s);
        }
        t.margin = number(o, u"margin"_s, where, t.margin);
        if (o.contains(u"font"_s)) {
            const QJsonObject font = object(o[u"font"_s], u"font"_s);
            onlyKeys(font, u"font"_s, {u"family"_s, u"size"_s});
            if (font.contains(u"family"_s)) t.fontFamily = text(font, u"family"_s, u"font"_s);
            t.fontSize = number(font, u"size"_s, u"font"_s, t.fontSize, 1);
        }
        if (o.contains(u"variables"_s)) {
            const QJsonObject vars = object(o[u"variables"_s], u"variables"_s);
            for (auto it = vars.begin(); it != vars.end(); ++it)
                t.variables.insert(it.key(), text(vars, it.key(), u"variables"_s));
        }
        if (o.contains(u"sheetHeader"_s) && !o[u"sheetHeader"_s].isArray())
            fail(where, u"\"sheetHeader\" deve ser uma lista de textos"_s);
        for (const QJsonValue& line : o[u"sheetHeader"_s].toArray()) {
            if (!line.isString()) fail(u"sheetHeader"_s, u"esperado um texto"_s);
            t.sheetHeader.append(line.toString());
        }
        t.pageHeader = band(o, u"pageHeader"_s, where);
        t.pageFooter = band(o, u"pageFooter"_s, where);
        if (!o[u"sections"_s].isArray()) fail(where, u"\"sections\" deve ser uma lista"_s);
        const QJsonArray sections = o[u"sections"_s].toArray();
        for (qsizetype i = 0; i < sections.size(); ++i) {
            const QString here = u"sections[%1]"_s.arg(i);
            t.sections.append(section(object(sections[i], here), here));
        }
        return t;
    }

private:
    QString m_source;
};

} // namespace

ReportTemplate ReportTemplate::parse(const QByteArray& json, const QString& source) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    Reader reader(source);
    if (error.error != QJsonParseError::NoError) {
        reader.fail(u"posição %1"_s.arg(error.offset), error.errorString());
    }
    if (!doc.isObject()) reader.fail(u"raiz"_s, u"esperado um objeto"_s);
    return reader.report(doc.object());
}

ReportTemplate ReportTemplate::load(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        throw AppError(u"Modelo de relatório não encontrado: %1"_s.arg(path));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError(
            u"Não foi possível ler o modelo de relatório %1: %2"_s.arg(path, file.errorString()));
    }
    return parse(file.readAll(), path);
}
