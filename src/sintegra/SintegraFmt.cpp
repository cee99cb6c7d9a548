#include "SintegraFmt.h"

#include "Windows1252.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kLineWidth = 126;

// Reads one code point at `i` and moves `i` past it; a lone surrogate is returned as is.
char32_t nextCodePoint(QStringView s, qsizetype& i) {
    const char16_t c = s[i++].unicode();
    if (QChar::isHighSurrogate(c) && i < s.size() && QChar::isLowSurrogate(s[i].unicode()))
        return QChar::surrogateToUcs4(c, s[i++].unicode());
    return c;
}

qsizetype codePointCount(QStringView s) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++n)
        nextCodePoint(s, i);
    return n;
}

bool isControl(char32_t cp) {
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0);
}

// The character the file holds for `cp`: one with a Windows-1252 byte of its own.
QChar fileChar(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return QChar(char16_t(cp));
    if (isControl(cp)) return QChar(u' ');
    // An accented letter the code page lacks falls back to its base letter ("ő" -> "o").
    for (int depth = 0; depth < 4; ++depth) {
        if (Windows1252::byteOf(cp) >= 0 && !isControl(cp)) return QChar(char16_t(cp));
        if (QChar::decompositionTag(cp) != QChar::Canonical) break;
        const QString parts = QChar::decomposition(cp);
        qsizetype at = 0;
        cp = nextCodePoint(parts, at);
    }
    return QChar(u'?');
}

// Blanks and control characters at both ends removed.
QStringView trimmedText(QStringView s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.sliced(b, e - b);
}

bool isDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

qsizetype digitCount(QStringView s) {
    qsizetype n = 0;
    for (const QChar c : s)
        n += isDigit(c);
    return n;
}

// Largest digit string an amount can produce: 309 integer digits of the largest double, three
// decimals and a carry.
constexpr int kMaxAmountDigits = 320;
using AmountDigits = std::array<char, kMaxAmountDigits>;

// Decimal digits of the magnitude of `value` times 10^`decimals`, rounded half away from zero
// on the shortest decimal text that reads back as `value`, with at least `decimals` + 1 digits
// (one before the point). Returns the number of digits written; NaN and infinities give none.
int amountDigits(double value, int decimals, AmountDigits& out) {
    if (!std::isfinite(value)) return 0;
    const double magnitude = std::fabs(value);
    const double scale = decimals == 3 ? 1000.0 : 100.0;

    char* const first = out.data();
    char* last = first;

    // Most amounts have no more decimals than the field: when an integer of at most 15 digits
    // divided by the scale gives back the same double, that quotient is the value as written.
    const double scaled = std::nearbyint(magnitude * scale);
    if (scaled < 1e15 && scaled / scale == magnitude) {
        last = std::to_chars(first, first + kMaxAmountDigits, std::uint64_t(scaled)).ptr;
    } else {
        // Shortest round-trip digits: d[.ddd]e±x, i.e. 0.d1d2...dn times 10^(x + 1).
        char sci[40];
        const char* const end =
            std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific).ptr;
        char mantissa[20];
        int n = 0;
        const char* p = sci;
        for (; p < end && *p != 'e'; ++p)
            if (*p != '.') mantissa[n++] = *p;
        int exponent = 0;
        std::from_chars(p + (*(p + 1) == '+' ? 2 : 1), end, exponent);
        const int whole = exponent + 1 + decimals; // digits before the point once scaled

        if (whole <= 0) {
            *last++ = whole == 0 && mantissa[0] >= '5' ? '1' : '0';
        } else if (whole >= n) {
            last = std::copy(mantissa, mantissa + n, last);
            last = std::fill_n(last, whole - n, '0');
        } else {
            last = std::copy(mantissa, mantissa + whole, last);
            if (mantissa[whole] >= '5') {
                char* d = last;
                while (d != first && *(d - 1) == '9')
                    *--d = '0';
                if (d == first) {
                    std::copy_backward(first, last, last + 1);
                    *first = '1';
                    ++last;
                } else {
                    ++*(d - 1);
                }
            }
        }
    }

    const int len = int(last - first);
    if (len > decimals) return len;
    std::copy_backward(first, last, first + decimals + 1);
    std::fill_n(first, decimals + 1 - len, '0');
    return decimals + 1;
}

// Writes the fields of one fixed-width text, left to right, into storage sized by the caller.
class FieldWriter {
public:
    explicit FieldWriter(QChar* out) : m_out(out) {}

    QChar* position() const { return m_out; }

    // ASCII text of the record layout itself, such as a record type code.
    void fixed(QStringView s) {
        for (const QChar c : s)
            *m_out++ = c;
    }

    void blanks(int width) { fill(u' ', width); }

    // Cut to `width` characters or blank-filled on the right.
    void text(QStringView s, int width) {
        int written = 0;
        for (qsizetype i = 0; i < s.size() && written < width; ++written)
            *m_out++ = fileChar(nextCodePoint(s, i));
        blanks(width - written);
    }

    void trimmed(QStringView s, int width) { text(trimmedText(s), width); }

    // Cut to `width` characters or filled on the left with `fillChar`.
    void padLeft(QStringView s, int width, QChar fillChar) {
        const qsizetype n = codePointCount(s);
        if (n < width) fill(fillChar, int(width - n));
        text(s, int(std::min<qsizetype>(n, width)));
    }

    void digitsBlankFilled(QStringView s, int width) {
        int written = 0;
        for (qsizetype i = 0; i < s.size() && written < width; ++i) {
            if (!isDigit(s[i])) continue;
            *m_out++ = s[i];
            ++written;
        }
        blanks(width - written);
    }

    // The leftmost `width` digits of `s`, zero-filled on the left.
    void digitsZeroFilled(QStringView s, int width) { digitsFrom(s, 0, width); }

    // The last six digits of a document number, zero-filled.
    void documentNumber(QStringView s) {
        constexpr int width = 6;
        const qsizetype n = digitCount(s);
        digitsFrom(s, std::max<qsizetype>(0, n - width), width);
    }

    void integerZeroFilled(int value, int width) {
        char buf[16];
        const char* end = std::to_chars(buf, buf + sizeof buf, value).ptr;
        latinPadLeft(buf, int(end - buf), width, u'0');
    }

    void amount(double value, int decimals, int width) {
        AmountDigits digits;
        const int len = amountDigits(value, decimals, digits);
        latinPadLeft(digits.data(), len, width, u'0');
    }

    void value2(double value, int width) { amount(value, 2, width); }
    void quantity3(double value, int width) { amount(value, 3, width); }

    // yyyymmdd; a date the file cannot hold is written as the date origin.
    void date(QDate d) {
        int y = 0, m = 0, day = 0;
        d.getDate(&y, &m, &day);
        if (!d.isValid() || y < 1 || y > 9999) y = 1899, m = 12, day = 30;
        put2(y / 100);
        put2(y % 100);
        put2(m);
        put2(day);
    }

private:
    void fill(QChar c, int count) {
        for (int i = 0; i < count; ++i)
            *m_out++ = c;
    }

    void latin(const char* s, int len) {
        for (int i = 0; i < len; ++i)
            *m_out++ = QChar(char16_t(s[i]));
    }

    void latinPadLeft(const char* s, int len, int width, QChar fillChar) {
        if (width <= 0) return;
        if (len < width) fill(fillChar, width - len);
        latin(s, std::min(len, width));
    }

    void put2(int v) {
        *m_out++ = QChar(char16_t(u'0' + v / 10));
        *m_out++ = QChar(char16_t(u'0' + v % 10));
    }

    // Digits of `s` from the `skip`-th on, the leftmost `width` of them, zero-filled on the left.
    void digitsFrom(QStringView s, qsizetype skip, int width) {
        if (width <= 0) return;
        const qsizetype n = digitCount(s) - skip;
        if (n < width) fill(u'0', int(width - n));
        qsizetype seen = 0;
        int left = int(std::min<qsizetype>(n, width));
        for (qsizetype i = 0; i < s.size() && left > 0; ++i) {
            if (!isDigit(s[i]) || seen++ < skip) continue;
            *m_out++ = s[i];
            --left;
        }
    }

    QChar* m_out;
};

// A field function's result: `width` characters written by `write`.
template <typename Write> QString field(int width, Write write) {
    if (width <= 0) return {};
    QString result(width, Qt::Uninitialized);
    FieldWriter w(result.data());
    write(w);
    return result;
}

// One record line: 126 characters written by `write`.
template <typename Write> QString record(Write write) {
    QString line(kLineWidth, Qt::Uninitialized);
    FieldWriter w(line.data());
    write(w);
    Q_ASSERT(w.position() == line.constData() + kLineWidth);
    return line;
}

// Item number of a register 54: the integer its digits make, and whether it is above 990.
struct ItemNumber {
    char16_t digits[3] = {u'0', u'0', u'0'}; // its first three significant digits
    int count = 0;                           // number of significant digits
    bool above990 = false;
};

ItemNumber itemNumber(QStringView s) {
    ItemNumber item;
    for (const QChar c : s) {
        if (!isDigit(c) || (item.count == 0 && c == u'0')) continue;
        if (item.count < 3) item.digits[item.count] = c.unicode();
        ++item.count;
    }
    const int firstThree =
        (item.digits[0] - u'0') * 100 + (item.digits[1] - u'0') * 10 + (item.digits[2] - u'0');
    item.above990 = item.count > 3 || (item.count == 3 && firstThree > 990);
    return item;
}

// Positions 3 to 55 of registers 50, 53 and 70: party, date and document.
void documentHead(FieldWriter& w, QStringView CPFCNPJ, QStringView IE, QDate DataDoc,
                  QStringView UF, QStringView Modelo, QStringView Serie, QStringView Numero,
                  QStringView CFOP) {
    w.digitsZeroFilled(CPFCNPJ, 14);
    w.digitsBlankFilled(IE, 14);
    w.date(DataDoc);
    w.text(UF, 2);
    w.digitsZeroFilled(Modelo, 2);
    w.text(Serie, 3);
    w.documentNumber(Numero);
    w.digitsBlankFilled(CFOP, 4);
}

// Positions 4 to 68 of registers 60R and 61R: month, product and its month totals.
void monthTotals(FieldWriter& w, QStringView MesAno, QStringView Codigo, double Qtd, double Valor,
                 double Base) {
    w.digitsZeroFilled(MesAno, 6);
    w.text(Codigo, 14);
    w.quantity3(Qtd, 13);
    w.value2(Valor, 16);
    w.value2(Base, 16);
}

} // namespace

QString SintegraSoDigitos(QStringView S) {
    const qsizetype n = digitCount(S);
    return field(int(n), [&](FieldWriter& w) { w.digitsBlankFilled(S, int(n)); });
}

QString SintegraPadRight(QStringView S, int Tam) {
    return field(Tam, [&](FieldWriter& w) { w.text(S, Tam); });
}

QString SintegraPadLeft(QStringView S, int Tam, QChar Ch) {
    return field(Tam, [&](FieldWriter& w) { w.padLeft(S, Tam, fileChar(Ch.unicode())); });
}

QString SintegraStrZero(QStringView S, int Tam) {
    return field(Tam, [&](FieldWriter& w) { w.digitsZeroFilled(S, Tam); });
}

QString SintegraIntZero(int Valor, int Tam) {
    return field(Tam, [&](FieldWriter& w) { w.integerZeroFilled(Valor, Tam); });
}

QString SintegraValor(double Valor, int Dec, int Tam) {
    return field(Tam, [&](FieldWriter& w) { w.amount(Valor, Dec == 3 ? 3 : 2, Tam); });
}

QString FmtReg10(QStringView CNPJ, QStringView IE, QStringView Razao, QStringView Cidade,
                 QStringView UF, QStringView Fone, QStringView CodConvenio, QStringView Natureza,
                 QStringView Finalidade, QDate DataIni, QDate DataFin) {
    return record([&](FieldWriter& w) {
        w.fixed(u"10");
        w.digitsZeroFilled(CNPJ, 14);
        w.digitsBlankFilled(IE, 14);
        w.text(Razao, 35);
        w.text(Cidade, 30);
        w.text(UF, 2);
        w.digitsZeroFilled(Fone, 10);
        w.date(DataIni);
        w.date(DataFin);
        w.text(CodConvenio, 1);
        w.text(Natureza, 1);
        w.text(Finalidade, 1);
    });
}

QString FmtReg11(QStringView Endereco, QStringView Numero, QStringView Complemento,
                 QStringView Bairro, QStringView CEP, QStringView Responsavel,
                 QStringView Telefone) {
    return record([&](FieldWriter& w) {
        w.fixed(u"11");
        w.text(Endereco, 34);
        w.digitsZeroFilled(Numero, 5);
        w.text(Complemento, 22);
        w.text(Bairro, 15);
        w.digitsZeroFilled(CEP, 8);
        w.text(Responsavel, 28);
        w.digitsZeroFilled(Telefone, 12);
    });
}

QString FmtReg50(QStringView CPFCNPJ, QStringView IE, QStringView UF, QStringView Modelo,
                 QStringView Serie, QStringView Numero, QStringView CFOP, QStringView Emissor,
                 QDate DataDoc, double ValorContabil, double Base, double ICMS, double Isentas,
                 double Outras, double Aliquota, QStringView Situacao) {
    return record([&](FieldWriter& w) {
        w.fixed(u"50");
        documentHead(w, CPFCNPJ, IE, DataDoc, UF, Modelo, Serie, Numero, CFOP);
        w.text(Emissor, 1);
        w.value2(ValorContabil, 13);
        w.value2(Base, 13);
        w.value2(ICMS, 13);
        w.value2(Isentas, 13);
        w.value2(Outras, 13);
        w.value2(Aliquota, 4);
        w.text(Situacao, 1);
    });
}

QString FmtReg51(QStringView CPFCNPJ, QStringView IE, QStringView UF, QStringView Serie,
                 QStringView Numero, QStringView CFOP, QDate DataDoc, double ValorContabil,
                 double ValorIPI, double Isentas, double Outras, QStringView Situacao) {
    return record([&](FieldWriter& w) {
        w.fixed(u"51");
        w.digitsZeroFilled(CPFCNPJ, 14);
        w.digitsBlankFilled(IE, 14);
        w.date(DataDoc);
        w.text(UF, 2);
        w.text(Serie, 3);
        w.documentNumber(Numero);
        w.digitsBlankFilled(CFOP, 4);
        w.value2(ValorContabil, 13);
        w.value2(ValorIPI, 13);
        w.value2(Isentas, 13);
        w.value2(Outras, 13);
        w.blanks(20);
        w.text(Situacao, 1);
    });
}

QString FmtReg53(QStringView CPFCNPJ, QStringView IE, QStringView UF, QStringView Modelo,
                 QStringView Serie, QStringView Numero, QStringView CFOP, QStringView Emitente,
                 QDate DataDoc, double BaseST, double ICMSRetido, double Despesas,
                 QStringView Situacao, QStringView CodAntecipacao) {
    return record([&](FieldWriter& w) {
        w.fixed(u"53");
        // Only here is the series trimmed before it is cut.
        documentHead(w, CPFCNPJ, IE, DataDoc, UF, Modelo, trimmedText(Serie), Numero, CFOP);
        w.text(Emitente, 1);
        w.value2(BaseST, 13);
        w.value2(ICMSRetido, 13);
        w.value2(Despesas, 13);
        w.text(Situacao, 1);
        w.text(CodAntecipacao, 1);
        w.blanks(29);
    });
}

QString FmtReg54(QStringView CPFCNPJ, QStringView Modelo, QStringView Serie, QStringView Numero,
                 QStringView CFOP, QStringView CST, QStringView CSOSN, QStringView NumItem,
                 QStringView Codigo, double Qtd, double Valor, double DescDesp, double Base,
                 double BaseST, double ValorIPI, double Aliquota) {
    return record([&](FieldWriter& w) {
        w.fixed(u"54");
        w.digitsZeroFilled(CPFCNPJ, 14);
        w.digitsZeroFilled(Modelo, 2);
        w.text(Serie, 3);
        w.documentNumber(Numero);
        w.digitsBlankFilled(CFOP, 4);
        w.text(codePointCount(trimmedText(CSOSN)) == 3 ? CSOSN : CST, 3);
        const ItemNumber item = itemNumber(NumItem);
        w.digitsZeroFilled(QStringView(item.digits, std::min(item.count, 3)), 3);
        if (item.above990)
            w.blanks(14);
        else
            w.text(Codigo, 14);
        w.quantity3(Qtd, 11);
        w.value2(Valor, 12);
        w.value2(DescDesp, 12);
        w.value2(Base, 12);
        w.value2(BaseST, 12);
        w.value2(ValorIPI, 12);
        w.value2(Aliquota, 4);
    });
}

QString FmtReg60M(QDate Emissao, QStringView NumSerie, QStringView NumOrdem, QStringView ModeloDoc,
                  int COOIni, int COOFin, int NumCRZ, int NumCRO, double VendaBruta,
                  double ValorGT) {
    return record([&](FieldWriter& w) {
        w.fixed(u"60M");
        w.date(Emissao);
        w.text(NumSerie, 20);
        w.text(NumOrdem, 3);
        w.text(ModeloDoc, 2);
        w.integerZeroFilled(COOIni, 6);
        w.integerZeroFilled(COOFin, 6);
        w.integerZeroFilled(NumCRZ, 6);
        w.integerZeroFilled(NumCRO, 3);
        w.value2(VendaBruta, 16);
        w.value2(ValorGT, 16);
        w.blanks(37);
    });
}

QString FmtReg60D(QDate Emissao, QStringView NumSerie, QStringView CodItem, QStringView CodTotalP,
                  double Qtd, double ValorItem, double Base, double ValorICMS) {
    return record([&](FieldWriter& w) {
        w.fixed(u"60D");
        w.date(Emissao);
        w.text(NumSerie, 20);
        w.text(CodItem, 14);
        w.quantity3(Qtd, 13);
        w.value2(ValorItem, 16);
        w.value2(Base, 16);
        w.text(CodTotalP, 4);
        w.value2(ValorICMS, 13);
        w.blanks(19);
    });
}

QString FmtReg60R(QStringView MesAno, QStringView CodItem, QStringView CodTotalP, double Qtd,
                  double Valor, double Base) {
    return record([&](FieldWriter& w) {
        w.fixed(u"60R");
        monthTotals(w, MesAno, CodItem, Qtd, Valor, Base);
        w.text(CodTotalP, 4);
        w.blanks(54);
    });
}

QString FmtReg61(QDate Emissao, QStringView Modelo, QStringView Serie, QStringView SubSerie,
                 int NumIni, int NumFin, double Valor, double Base, double ValorICMS,
                 double Isentas, double Outras, double Aliquota) {
    return record([&](FieldWriter& w) {
        w.fixed(u"61");
        w.blanks(28);
        w.date(Emissao);
        w.digitsZeroFilled(Modelo, 2);
        w.text(Serie, 3);
        w.text(SubSerie, 2);
        w.integerZeroFilled(NumIni, 6);
        w.integerZeroFilled(NumFin, 6);
        w.value2(Valor, 13);
        w.value2(Base, 13);
        w.value2(ValorICMS, 12);
        w.value2(Isentas, 13);
        w.value2(Outras, 13);
        w.value2(Aliquota, 4);
        w.blanks(1);
    });
}

QString FmtReg61R(QStringView MesAno, QStringView Codigo, double Qtd, double Valor, double Base,
                  double Aliquota) {
    return record([&](FieldWriter& w) {
        w.fixed(u"61R");
        monthTotals(w, MesAno, Codigo, Qtd, Valor, Base);
        w.value2(Aliquota, 4);
        w.blanks(54);
    });
}

QString FmtReg70(QStringView CPFCNPJ, QStringView IE, QStringView UF, QStringView Modelo,
                 QStringView Serie, QStringView Numero, QStringView CFOP,
                 QStringView ModalidadeFrete, QStringView Situacao, QDate DataDoc,
                 double ValorContabil, double Base, double ICMS, double Isentas, double Outras) {
    // Convênio ICMS 57/95, register 70: the document has no issuer field; the total takes
    // positions 56 to 68 and the freight mode position 125.
    return record([&](FieldWriter& w) {
        w.fixed(u"70");
        documentHead(w, CPFCNPJ, IE, DataDoc, UF, Modelo, Serie, Numero, CFOP);
        w.value2(ValorContabil, 13);
        w.value2(Base, 14);
        w.value2(ICMS, 14);
        w.value2(Isentas, 14);
        w.value2(Outras, 14);
        w.text(ModalidadeFrete, 1);
        w.text(Situacao, 1);
    });
}

QString FmtReg74(QDate Data, QStringView Codigo, double Qtd, double Valor, QStringView CodPosse,
                 QStringView CNPJPoss, QStringView IEPoss, QStringView UFPoss) {
    return record([&](FieldWriter& w) {
        w.fixed(u"74");
        w.date(Data);
        w.text(Codigo, 14);
        w.quantity3(Qtd, 13);
        w.value2(Valor, 13);
        w.text(CodPosse, 1);
        w.digitsZeroFilled(CNPJPoss, 14);
        w.digitsBlankFilled(IEPoss, 14);
        w.text(UFPoss, 2);
        w.blanks(45);
    });
}

QString FmtReg75(QDate DataIni, QDate DataFin, QStringView Codigo, QStringView NCM,
                 QStringView Descricao, QStringView Unidade, double AliqIPI, double AliqICMS,
                 double Reducao, double BaseST) {
    return record([&](FieldWriter& w) {
        w.fixed(u"75");
        w.date(DataIni);
        w.date(DataFin);
        w.text(Codigo, 14);
        w.digitsBlankFilled(NCM, 8);
        w.trimmed(Descricao, 53);
        w.text(Unidade, 6);
        w.value2(AliqIPI, 5);
        w.value2(AliqICMS, 4);
        w.value2(Reducao, 5);
        w.value2(BaseST, 13);
    });
}

QString FmtReg88DV(QStringView CNPJ, QStringView Fabricacao, QDate DataCupom, int COO, int NumItem,
                   QStringView CodProduto, double Qtd, double VlrUnit, double Base, double ICMS,
                   QDate DataCompra, QStringView Serie, int NumeroNF) {
    return record([&](FieldWriter& w) {
        w.fixed(u"88DV");
        w.digitsZeroFilled(CNPJ, 14);
        w.date(DataCupom);
        w.text(Fabricacao, 20);
        w.integerZeroFilled(COO, 6);
        w.integerZeroFilled(NumItem, 3);
        w.text(CodProduto, 14);
        w.quantity3(Qtd, 10);
        w.value2(VlrUnit, 10);
        w.value2(Base, 10);
        w.value2(ICMS, 10);
        w.date(DataCompra);
        w.text(Serie, 3);
        w.integerZeroFilled(NumeroNF, 6);
    });
}

QString FmtReg90Linha(QStringView CNPJ, QStringView IE, QStringView Totais, int Sequencia) {
    return record([&](FieldWriter& w) {
        w.fixed(u"90");
        w.digitsZeroFilled(CNPJ, 14);
        w.digitsBlankFilled(IE, 14);
        w.text(Totais, 95);
        w.integerZeroFilled(Sequencia, 1);
    });
}
