#pragma once

// Reading back what the report exports wrote: the cells of an XLSX file (a zip holding
// xl/worksheets/sheet1.xml and xl/sharedStrings.xml, read with libzip) and the pages of a PDF.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <zip.h>

namespace ArquivosRelatorio {

using namespace Qt::StringLiterals;

// The bytes of one entry of a zip file; empty when the file or the entry is missing.
inline QByteArray entradaZip(const QString& caminho, const char* entrada) {
    int erro = 0;
    zip_t* arquivoZip = zip_open(QFile::encodeName(caminho).constData(), ZIP_RDONLY, &erro);
    if (!arquivoZip) return {};
    QByteArray bytes;
    zip_stat_t st;
    if (zip_stat(arquivoZip, entrada, 0, &st) == 0) {
        if (zip_file_t* arquivo = zip_fopen(arquivoZip, entrada, 0)) {
            bytes.resize(qsizetype(st.size));
            const auto lidos = zip_fread(arquivo, bytes.data(), st.size);
            bytes.resize(lidos < 0 ? 0 : qsizetype(lidos));
            zip_fclose(arquivo);
        }
    }
    zip_close(arquivoZip);
    return bytes;
}

struct Celula {
    QString valor; // the text of a string cell, the stored number of a number cell
    bool numero = false;
    int estilo = 0; // the cell's style index (0: none)
};

// Every filled cell of the first worksheet by reference ("A1", "C7").
inline QHash<QString, Celula> celulasPlanilha(const QString& caminho) {
    QStringList compartilhadas;
    QXmlStreamReader textos(entradaZip(caminho, "xl/sharedStrings.xml"));
    while (!textos.atEnd()) {
        if (textos.readNext() == QXmlStreamReader::StartElement && textos.name() == u"si") {
            QString texto;
            while (!(textos.readNext() == QXmlStreamReader::EndElement && textos.name() == u"si") &&
                   !textos.atEnd()) {
                if (textos.isStartElement() && textos.name() == u"t")
                    texto += textos.readElementText();
            }
            compartilhadas.append(texto);
        }
    }
    QHash<QString, Celula> celulas;
    QXmlStreamReader planilha(entradaZip(caminho, "xl/worksheets/sheet1.xml"));
    while (!planilha.atEnd()) {
        if (planilha.readNext() != QXmlStreamReader::StartElement || planilha.name() != u"c")
            continue;
        const QString referencia = planilha.attributes().value(u"r"_s).toString();
        const QString tipo = planilha.attributes().value(u"t"_s).toString();
        Celula celula;
        celula.estilo = planilha.attributes().value(u"s"_s).toInt();
        while (!(planilha.readNext() == QXmlStreamReader::EndElement && planilha.name() == u"c") &&
               !planilha.atEnd()) {
            if (planilha.isStartElement() && planilha.name() == u"v")
                celula.valor = planilha.readElementText();
        }
        if (tipo == u"s") {
            celula.valor = compartilhadas.value(celula.valor.toInt());
        } else {
            celula.numero = true;
        }
        celulas.insert(referencia, celula);
    }
    return celulas;
}

// The number format code of a cell style of the workbook ("#,##0.00", "dd/mm/yyyy"), empty
// for the built-in general format.
inline QString formatoEstilo(const QString& caminho, int estilo) {
    const QString xml = QString::fromUtf8(entradaZip(caminho, "xl/styles.xml"));
    QHash<int, QString> codigos;
    static const QRegularExpression numFmt(
        u"<numFmt numFmtId=\"(\\d+)\" formatCode=\"([^\"]*)\""_s);
    for (auto it = numFmt.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        codigos.insert(m.captured(1).toInt(), m.captured(2).replace(u"&quot;"_s, u"\""_s));
    }
    const qsizetype xfs = xml.indexOf(u"<cellXfs");
    static const QRegularExpression xf(u"<xf numFmtId=\"(\\d+)\""_s);
    auto it = xf.globalMatch(xml, xfs);
    for (int i = 0; it.hasNext(); ++i) {
        const auto m = it.next();
        if (i == estilo) return codigos.value(m.captured(1).toInt());
    }
    return {};
}

// The width of each worksheet column that the sheet sets, by letter ("A" → 11.3).
inline QHash<QString, double> largurasColunas(const QString& caminho) {
    QHash<QString, double> larguras;
    QXmlStreamReader planilha(entradaZip(caminho, "xl/worksheets/sheet1.xml"));
    while (!planilha.atEnd()) {
        if (planilha.readNext() != QXmlStreamReader::StartElement || planilha.name() != u"col")
            continue;
        const auto a = planilha.attributes();
        for (int c = a.value(u"min"_s).toInt(); c <= a.value(u"max"_s).toInt(); ++c) {
            QString letras;
            for (int n = c; n > 0; n = (n - 1) / 26)
                letras.prepend(QChar(u'A' + (n - 1) % 26));
            larguras.insert(letras, a.value(u"width"_s).toDouble());
        }
    }
    return larguras;
}

// A number cell's value as a spreadsheet keeps it: fifteen significant digits.
inline QString valorPlanilha(const Celula& celula) {
    return QString::number(celula.valor.toDouble(), 'g', 15);
}

// The bytes of a file (empty when missing).
inline QByteArray bytesArquivo(const QString& caminho) {
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// Pages of a PDF as its page objects count them.
inline int paginasPdf(const QByteArray& pdf) {
    static const QRegularExpression pagina(u"/Type\\s*/Page(?![a-zA-Z])"_s);
    int paginas = 0;
    for (auto it = pagina.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next())
        ++paginas;
    return paginas;
}

inline bool pareceUmPdf(const QByteArray& pdf) {
    return pdf.startsWith("%PDF-1.") && pdf.trimmed().endsWith("%%EOF");
}

} // namespace ArquivosRelatorio
