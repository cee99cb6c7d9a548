#include "SintegraFmt.h"

#include "Windows1252.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kLarguraLinha = 126;

// Reads one code point at `i` and moves `i` past it; a lone surrogate is returned as is.
char32_t proximoPontoCodigo(QStringView s, qsizetype& i) {
    const char16_t c = s[i++].unicode();
    if (QChar::isHighSurrogate(c) && i < s.size() && QChar::isLowSurrogate(s[i].unicode()))
        return QChar::surrogateToUcs4(c, s[i++].unicode());
    return c;
}

qsizetype contarPontosCodigo(QStringView s) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++n)
        proximoPontoCodigo(s, i);
    return n;
}

bool ehControle(char32_t ponto) {
    return ponto < 0x20 || ponto == 0x7F || (ponto >= 0x80 && ponto < 0xA0);
}

// The character the file holds for `ponto`: one with a Windows-1252 byte of its own.
QChar caractereArquivo(char32_t ponto) {
    if (ponto >= 0x20 && ponto < 0x7F) return QChar(char16_t(ponto));
    if (ehControle(ponto)) return QChar(u' ');
    // An accented letter the code page lacks falls back to its base letter ("ő" -> "o").
    for (int profundidade = 0; profundidade < 4; ++profundidade) {
        if (Windows1252::byteDe(ponto) >= 0 && !ehControle(ponto)) return QChar(char16_t(ponto));
        if (QChar::decompositionTag(ponto) != QChar::Canonical) break;
        const QString partes = QChar::decomposition(ponto);
        qsizetype pos = 0;
        ponto = proximoPontoCodigo(partes, pos);
    }
    return QChar(u'?');
}

// Blanks and control characters at both ends removed.
QStringView textoAparado(QStringView s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.sliced(b, e - b);
}

bool ehDigito(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

qsizetype contarDigitos(QStringView s) {
    qsizetype n = 0;
    for (const QChar c : s)
        n += ehDigito(c);
    return n;
}

// Largest digit string an amount can produce: 309 integer digits of the largest double, three
// decimals and a carry.
constexpr int kMaxDigitosValor = 320;
using DigitosValor = std::array<char, kMaxDigitosValor>;

// Decimal digits of the magnitude of `valor` times 10^`decimais`, rounded half away from zero
// on the shortest decimal text that reads back as `valor`, with at least `decimais` + 1 digits
// (one before the point). Returns the number of digits written; NaN and infinities give none.
int digitosValor(double valor, int decimais, DigitosValor& saida) {
    if (!std::isfinite(valor)) return 0;
    const double magnitude = std::fabs(valor);
    const double escala = decimais == 3 ? 1000.0 : 100.0;

    char* const primeiro = saida.data();
    char* ultimo = primeiro;

    // Most amounts have no more decimals than the field: when an integer of at most 15 digits
    // divided by the scale gives back the same double, that quotient is the value as written.
    const double escalado = std::nearbyint(magnitude * escala);
    if (escalado < 1e15 && escalado / escala == magnitude) {
        ultimo = std::to_chars(primeiro, primeiro + kMaxDigitosValor, std::uint64_t(escalado)).ptr;
    } else {
        // Shortest round-trip digits: d[.ddd]e±x, i.e. 0.d1d2...dn times 10^(x + 1).
        char sci[40];
        const char* const fim =
            std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific).ptr;
        char mantissa[20];
        int n = 0;
        const char* p = sci;
        for (; p < fim && *p != 'e'; ++p)
            if (*p != '.') mantissa[n++] = *p;
        int expoente = 0;
        std::from_chars(p + (*(p + 1) == '+' ? 2 : 1), fim, expoente);
        const int inteiros = expoente + 1 + decimais; // digits before the point once scaled

        if (inteiros <= 0) {
            *ultimo++ = inteiros == 0 && mantissa[0] >= '5' ? '1' : '0';
        } else if (inteiros >= n) {
            ultimo = std::copy(mantissa, mantissa + n, ultimo);
            ultimo = std::fill_n(ultimo, inteiros - n, '0');
        } else {
            ultimo = std::copy(mantissa, mantissa + inteiros, ultimo);
            if (mantissa[inteiros] >= '5') {
                char* d = ultimo;
                while (d != primeiro && *(d - 1) == '9')
                    *--d = '0';
                if (d == primeiro) {
                    std::copy_backward(primeiro, ultimo, ultimo + 1);
                    *primeiro = '1';
                    ++ultimo;
                } else {
                    ++*(d - 1);
                }
            }
        }
    }

    const int tamanho = int(ultimo - primeiro);
    if (tamanho > decimais) return tamanho;
    std::copy_backward(primeiro, ultimo, primeiro + decimais + 1);
    std::fill_n(primeiro, decimais + 1 - tamanho, '0');
    return decimais + 1;
}

// Writes the fields of one fixed-width text, left to right, into storage sized by the caller.
class EscritorCampos {
public:
    explicit EscritorCampos(QChar* saida) : m_saida(saida) {}

    QChar* posicao() const { return m_saida; }

    // ASCII text of the record layout itself, such as a record type code.
    void fixo(QStringView s) {
        for (const QChar c : s)
            *m_saida++ = c;
    }

    void brancos(int largura) { preencher(u' ', largura); }

    // Cut to `largura` characters or blank-filled on the right.
    void texto(QStringView s, int largura) {
        int escritos = 0;
        for (qsizetype i = 0; i < s.size() && escritos < largura; ++escritos)
            *m_saida++ = caractereArquivo(proximoPontoCodigo(s, i));
        brancos(largura - escritos);
    }

    void aparado(QStringView s, int largura) { texto(textoAparado(s), largura); }

    // Cut to `largura` characters or filled on the left with `preenchimento`.
    void completarEsquerda(QStringView s, int largura, QChar preenchimento) {
        const qsizetype n = contarPontosCodigo(s);
        if (n < largura) preencher(preenchimento, int(largura - n));
        texto(s, int(std::min<qsizetype>(n, largura)));
    }

    void digitosComBrancos(QStringView s, int largura) {
        int escritos = 0;
        for (qsizetype i = 0; i < s.size() && escritos < largura; ++i) {
            if (!ehDigito(s[i])) continue;
            *m_saida++ = s[i];
            ++escritos;
        }
        brancos(largura - escritos);
    }

    // The leftmost `largura` digits of `s`, zero-filled on the left.
    void digitosComZeros(QStringView s, int largura) { digitosDesde(s, 0, largura); }

    // The last six digits of a document number, zero-filled.
    void numeroDocumento(QStringView s) {
        constexpr int largura = 6;
        const qsizetype n = contarDigitos(s);
        digitosDesde(s, std::max<qsizetype>(0, n - largura), largura);
    }

    void inteiroComZeros(int valor, int largura) {
        char memoria[16];
        const char* fim = std::to_chars(memoria, memoria + sizeof memoria, valor).ptr;
        latinoCompletarEsquerda(memoria, int(fim - memoria), largura, u'0');
    }

    void montante(double valor, int decimais, int largura) {
        DigitosValor digitos;
        const int tamanho = digitosValor(valor, decimais, digitos);
        latinoCompletarEsquerda(digitos.data(), tamanho, largura, u'0');
    }

    void valor2(double valor, int largura) { montante(valor, 2, largura); }
    void quantidade3(double valor, int largura) { montante(valor, 3, largura); }

    // yyyymmdd; a date the file cannot hold is written as the date origin.
    void data(QDate d) {
        int y = 0, m = 0, dia = 0;
        d.getDate(&y, &m, &dia);
        if (!d.isValid() || y < 1 || y > 9999) y = 1899, m = 12, dia = 30;
        doisDigitos(y / 100);
        doisDigitos(y % 100);
        doisDigitos(m);
        doisDigitos(dia);
    }

private:
    void preencher(QChar c, int quantidade) {
        for (int i = 0; i < quantidade; ++i)
            *m_saida++ = c;
    }

    void latino(const char* s, int tamanho) {
        for (int i = 0; i < tamanho; ++i)
            *m_saida++ = QChar(char16_t(s[i]));
    }

    void latinoCompletarEsquerda(const char* s, int tamanho, int largura, QChar preenchimento) {
        if (largura <= 0) return;
        if (tamanho < largura) preencher(preenchimento, largura - tamanho);
        latino(s, std::min(tamanho, largura));
    }

    void doisDigitos(int v) {
        *m_saida++ = QChar(char16_t(u'0' + v / 10));
        *m_saida++ = QChar(char16_t(u'0' + v % 10));
    }

    // Digits of `s` from the `pular`-th on, the leftmost `largura` of them, zero-filled on the
    // left.
    void digitosDesde(QStringView s, qsizetype pular, int largura) {
        if (largura <= 0) return;
        const qsizetype n = contarDigitos(s) - pular;
        if (n < largura) preencher(u'0', int(largura - n));
        qsizetype vistos = 0;
        int restantes = int(std::min<qsizetype>(n, largura));
        for (qsizetype i = 0; i < s.size() && restantes > 0; ++i) {
            if (!ehDigito(s[i]) || vistos++ < pular) continue;
            *m_saida++ = s[i];
            --restantes;
        }
    }

    QChar* m_saida;
};

// A field function's result: `largura` characters written by `escrever`.
template <typename Escrita> QString campo(int largura, Escrita escrever) {
    if (largura <= 0) return {};
    QString resultado(largura, Qt::Uninitialized);
    EscritorCampos w(resultado.data());
    escrever(w);
    return resultado;
}

// One record line: 126 characters written by `escrever`.
template <typename Escrita> QString registro(Escrita escrever) {
    QString linha(kLarguraLinha, Qt::Uninitialized);
    EscritorCampos w(linha.data());
    escrever(w);
    Q_ASSERT(w.posicao() == linha.constData() + kLarguraLinha);
    return linha;
}

// Item number of a register 54: the integer its digits make, and whether it is above 990.
struct NumeroItem {
    char16_t digitos[3] = {u'0', u'0', u'0'}; // its first three significant digits
    int quantidade = 0;                       // number of significant digits
    bool acima990 = false;
};

NumeroItem numeroItem(QStringView s) {
    NumeroItem item;
    for (const QChar c : s) {
        if (!ehDigito(c) || (item.quantidade == 0 && c == u'0')) continue;
        if (item.quantidade < 3) item.digitos[item.quantidade] = c.unicode();
        ++item.quantidade;
    }
    const int tresPrimeiros =
        (item.digitos[0] - u'0') * 100 + (item.digitos[1] - u'0') * 10 + (item.digitos[2] - u'0');
    item.acima990 = item.quantidade > 3 || (item.quantidade == 3 && tresPrimeiros > 990);
    return item;
}

// Positions 3 to 55 of registers 50, 53 and 70: party, date and document.
void cabecalhoDocumento(EscritorCampos& w, QStringView CPFCNPJ, QStringView IE, QDate DataDoc,
                        QStringView UF, QStringView Modelo, QStringView Serie, QStringView Numero,
                        QStringView CFOP) {
    w.digitosComZeros(CPFCNPJ, 14);
    w.digitosComBrancos(IE, 14);
    w.data(DataDoc);
    w.texto(UF, 2);
    w.digitosComZeros(Modelo, 2);
    w.texto(Serie, 3);
    w.numeroDocumento(Numero);
    w.digitosComBrancos(CFOP, 4);
}

// Positions 4 to 68 of registers 60R and 61R: month, product and its month totals.
void totaisMes(EscritorCampos& w, QStringView MesAno, QStringView Codigo, double Qtd, double Valor,
               double Base) {
    w.digitosComZeros(MesAno, 6);
    w.texto(Codigo, 14);
    w.quantidade3(Qtd, 13);
    w.valor2(Valor, 16);
    w.valor2(Base, 16);
}

} // namespace

QString SintegraSoDigitos(QStringView S) {
    const qsizetype n = contarDigitos(S);
    return campo(int(n), [&](EscritorCampos& w) { w.digitosComBrancos(S, int(n)); });
}

QString SintegraPadRight(QStringView S, int Tam) {
    return campo(Tam, [&](EscritorCampos& w) { w.texto(S, Tam); });
}

QString SintegraPadLeft(QStringView S, int Tam, QChar Ch) {
    return campo(Tam, [&](EscritorCampos& w) {
        w.completarEsquerda(S, Tam, caractereArquivo(Ch.unicode()));
    });
}

QString SintegraStrZero(QStringView S, int Tam) {
    return campo(Tam, [&](EscritorCampos& w) { w.digitosComZeros(S, Tam); });
}

QString SintegraIntZero(int Valor, int Tam) {
    return campo(Tam, [&](EscritorCampos& w) { w.inteiroComZeros(Valor, Tam); });
}

QString SintegraValor(double Valor, int Dec, int Tam) {
    return campo(Tam, [&](EscritorCampos& w) { w.montante(Valor, Dec == 3 ? 3 : 2, Tam); });
}

QString FmtReg10(QStringView CNPJ, QStringView IE, QStringView Razao, QStringView Cidade,
                 QStringView UF, QStringView Fone, QStringView CodConvenio, QStringView Natureza,
                 QStringView Finalidade, QDate DataIni, QDate DataFin) {
    return registro([&](EscritorCampos& w) {
        w.fixo(u"10");
        w.digitosComZeros(CNPJ, 14);
        w.digitosComBrancos(IE, 14);
        w.texto(Razao, 35);
        w.texto(Cidade, 30);
        w.texto(UF, 2);
        w.digitosComZeros(Fone, 10);
        w.data(DataIni);
        w.data(DataFin);
        w.texto(CodConvenio, 1);
        w.texto(Natureza, 1);
        w.texto(Finalidade, 1);
    });
}

QString FmtReg11(QStringView Endereco, QStringView Numero, QStringView Complemento,
                 QStringView Bairro, QStringView CEP, QStringView Responsavel,
                 QStringView Telefone) {
    return registro([&](EscritorCampos& w) {
        w.fixo(u"11");
        w.texto(Endereco, 34);
        w.digitosComZeros(Numero, 5);
        w.texto(Complemento, 22);
        w.texto(Bairro, 15);
        w.digitosComZeros(CEP, 8);
        w.texto(Responsavel, 28);
        w.digitosComZeros(Telefone, 12);
    });
}

QString FmtReg50(QStringView CPFCNPJ, QStringView IE, QStringView UF, QStringView Modelo,
                 QStringView Serie, QStringView Numero, QStringView CFOP, QStringView Emissor,
                 QDate DataDoc, double ValorContabil, double Base, double ICMS, double Isentas,
                 double Outras, double Aliquota, QStringView Situacao) {
    return registro([&](EscritorCampos& w) {
        w.fixo(u"50");
        cabecalhoDocumento(w, CPFCNPJ, IE, DataDoc, UF, Modelo, Serie, Numero, CFOP);
        w.texto(Emissor, 1);
        w.valor2(ValorContabil, 13);
        w.valor2(Base, 13);
        w.valor2(ICMS, 13);
        w.valor2(Isentas, 13);
        w.valor2(Outras, 13);
        w.valor2(Aliquota, 4);
        w.texto(Situacao, 1);
    });
}

QString FmtReg51(QStringView CPFCNPJ, QStringView IE, QStringView UF, QStringView Serie,
                 QStringView Numero, QStringView CFOP, QDate DataDoc, double ValorContabil,
                 double ValorIPI, double Isentas, double Outras, QStringView Situacao) {
    return registro([&](EscritorCampos& w) {
        w.fixo(u"51");
        w.digitosComZeros(CPFCNPJ, 14);
        w.digitosComBrancos(IE, 14);
        w.data(DataDoc);
        w.texto(UF, 2);
        w.texto(Serie, 3);
        w.numeroDocumento(Numero);
        w.digitosComBrancos(CFOP, 4);
        w.valor2(ValorContabil, 13);
        w.valor2(ValorIPI, 13);
        w.valor2(Isentas, 13);
        w.valor2(Outras, 13);
        w.brancos(20);
        w.texto(Situacao, 1);
    });
}

QString FmtReg53(QStringView CPFCNPJ, QStringView IE, QStringView UF, QStringView Modelo,
                 QStringView Serie, QStringView Numero, QStringView CFOP, QStringView Emitente,
                 QDate DataDoc, double BaseST, double ICMSRetido, double Despesas,
                 QStringView Situacao, QStringView CodAntecipacao) {
    return registro([&](EscritorCampos& w) {
        w.fixo(u"53");
        // Only here is the series trimmed before it is cut.
        cabecalhoDocumento(w, CPFCNPJ, IE, DataDoc, UF, Modelo, textoAparado(Serie), Numero, CFOP);
        w.texto(Emitente, 1);
        w.valor2(BaseST, 13);
        w.valor2(ICMSRetido, 13);
        w.valor2(Despesas, 13);
        w.texto(Situacao, 1);
        w.texto(CodAntecipacao, 1);
        w.brancos(29);
    });
}

QString FmtReg54(QStringView CPFCNPJ, QStringView Modelo, QStringView Serie, QStringView Numero,
                 QStringView CFOP, QStringView CST, QStringView CSOSN, QStringView NumItem,
                 QStringView Codigo, double Qtd, double Valor, double DescDesp, double Base,
                 double BaseST, double ValorIPI, double Aliquota) {
    return registro([&](EscritorCampos& w) {
        w.fixo(u"54");
        w.digitosComZeros(CPFCNPJ, 14);
        w.digitosComZeros(Modelo, 2);
        w.texto(Serie, 3);
        w.numeroDocumento(Numero);
        w.digitosComBrancos(CFOP, 4);
        w.texto(contarPontosCodigo(textoAparado(CSOSN)) == 3 ? CSOSN : CST, 3);
        const NumeroItem item = numeroItem(NumItem);
        w.digitosComZeros(QStringView(item.digitos, std::min(item.quantidade, 3)), 3);
        if (item.acima990)
            w.brancos(14);
        else
            w.texto(Codigo, 14);
        w.quantidade3(Qtd, 11);
        w.valor2(Valor, 12);
        w.valor2(DescDesp, 12);
        w.valor2(Base, 12);
        w.valor2(BaseST, 12);
        w.valor2(ValorIPI, 12);
        w.valor2(Aliquota, 4);
    });
}

QString FmtReg60M(QDate Emissao, QStringView NumSerie, QStringView NumOrdem, QStringView ModeloDoc,
                  int COOIni, int COOFin, int NumCRZ, int NumCRO, double VendaBruta,
                  double ValorGT) {
    return registro([&](EscritorCampos& w) {
        w.fixo(u"60M");
        w.data(Emissao);
        w.texto(NumSerie, 20);
        w.texto(NumOrdem, 3);
        w.texto(ModeloDoc, 2);
        w.inteiroComZeros(COOIni, 6);
        w.inteiroComZeros(COOFin, 6);
        w.inteiroComZeros(NumCRZ, 6);
        w.inteiroComZeros(NumCRO, 3);
        w.valor2(VendaBruta, 16);
        w.valor2(ValorGT, 16);
        w.brancos(37);
    });
}

QString FmtReg60D(QDate Emissao, QStringView NumSerie, QStringView CodItem, QStringView CodTotalP,
                  double Qtd, double ValorItem, double Base, double ValorICMS) {
    return registro([&](EscritorCampos& w) {
        w.fixo(u"60D");
        w.data(Emissao);
        w.texto(NumSerie, 20);
        w.texto(CodItem, 14);
        w.quantidade3(Qtd, 13);
        w.valor2(ValorItem, 16);
        w.valor2(Base, 16);
        w.texto(CodTotalP, 4);
        w.valor2(ValorICMS, 13);
        w.brancos(19);
    });
}

QString FmtReg60R(QStringView MesAno, QStringView CodItem, QStringView CodTotalP, double Qtd,
                  double Valor, double Base) {
    return registro([&](EscritorCampos& w) {
        w.fixo(u"60R");
        totaisMes(w, MesAno, CodItem, Qtd, Valor, Base);
        w.texto(CodTotalP, 4);
        w.brancos(54);
    });
}

QString FmtReg61(QDate Emissao, QStringView Modelo, QStringView Serie, QStringView SubSerie,
                 int NumIni, int NumFin, double Valor, double Base, double ValorICMS,
                 double Isentas, double Outras, double Aliquota) {
    return registro([&](EscritorCampos& w) {
        w.fixo(u"61");
        w.brancos(28);
        w.data(Emissao);
        w.digitosComZeros(Modelo, 2);
        w.texto(Serie, 3);
        w.texto(SubSerie, 2);
        w.inteiroComZeros(NumIni, 6);
        w.inteiroComZeros(NumFin, 6);
        w.valor2(Valor, 13);
        w.valor2(Base, 13);
        w.valor2(ValorICMS, 12);
        w.valor2(Isentas, 13);
        w.valor2(Outras, 13);
        w.valor2(Aliquota, 4);
        w.brancos(1);
    });
}

QString FmtReg61R(QStringView MesAno, QStringView Codigo, double Qtd, double Valor, double Base,
                  double Aliquota) {
    return registro([&](EscritorCampos& w) {
        w.fixo(u"61R");
        totaisMes(w, MesAno, Codigo, Qtd, Valor, Base);
        w.valor2(Aliquota, 4);
        w.brancos(54);
    });
}

QString FmtReg70(QStringView CPFCNPJ, QStringView IE, QStringView UF, QStringView Modelo,
                 QStringView Serie, QStringView Numero, QStringView CFOP,
                 QStringView ModalidadeFrete, QStringView Situacao, QDate DataDoc,
                 double ValorContabil, double Base, double ICMS, double Isentas, double Outras) {
    // Convênio ICMS 57/95, register 70: the document has no issuer field; the total takes
    // positions 56 to 68 and the freight mode position 125.
    return registro([&](EscritorCampos& w) {
        w.fixo(u"70");
        cabecalhoDocumento(w, CPFCNPJ, IE, DataDoc, UF, Modelo, Serie, Numero, CFOP);
        w.valor2(ValorContabil, 13);
        w.valor2(Base, 14);
        w.valor2(ICMS, 14);
        w.valor2(Isentas, 14);
        w.valor2(Outras, 14);
        w.texto(ModalidadeFrete, 1);
        w.texto(Situacao, 1);
    });
}

QString FmtReg74(QDate Data, QStringView Codigo, double Qtd, double Valor, QStringView CodPosse,
                 QStringView CNPJPoss, QStringView IEPoss, QStringView UFPoss) {
    return registro([&](EscritorCampos& w) {
        w.fixo(u"74");
        w.data(Data);
        w.texto(Codigo, 14);
        w.quantidade3(Qtd, 13);
        w.valor2(Valor, 13);
        w.texto(CodPosse, 1);
        w.digitosComZeros(CNPJPoss, 14);
        w.digitosComBrancos(IEPoss, 14);
        w.texto(UFPoss, 2);
        w.brancos(45);
    });
}

QString FmtReg75(QDate DataIni, QDate DataFin, QStringView Codigo, QStringView NCM,
                 QStringView Descricao, QStringView Unidade, double AliqIPI, double AliqICMS,
                 double Reducao, double BaseST) {
    return registro([&](EscritorCampos& w) {
        w.fixo(u"75");
        w.data(DataIni);
        w.data(DataFin);
        w.texto(Codigo, 14);
        w.digitosComBrancos(NCM, 8);
        w.aparado(Descricao, 53);
        w.texto(Unidade, 6);
        w.valor2(AliqIPI, 5);
        w.valor2(AliqICMS, 4);
        w.valor2(Reducao, 5);
        w.valor2(BaseST, 13);
    });
}

QString FmtReg88DV(QStringView CNPJ, QStringView Fabricacao, QDate DataCupom, int COO, int NumItem,
                   QStringView CodProduto, double Qtd, double VlrUnit, double Base, double ICMS,
                   QDate DataCompra, QStringView Serie, int NumeroNF) {
    return registro([&](EscritorCampos& w) {
        w.fixo(u"88DV");
        w.digitosComZeros(CNPJ, 14);
        w.data(DataCupom);
        w.texto(Fabricacao, 20);
        w.inteiroComZeros(COO, 6);
        w.inteiroComZeros(NumItem, 3);
        w.texto(CodProduto, 14);
        w.quantidade3(Qtd, 10);
        w.valor2(VlrUnit, 10);
        w.valor2(Base, 10);
        w.valor2(ICMS, 10);
        w.data(DataCompra);
        w.texto(Serie, 3);
        w.inteiroComZeros(NumeroNF, 6);
    });
}

QString FmtReg90Linha(QStringView CNPJ, QStringView IE, QStringView Totais, int Sequencia) {
    return registro([&](EscritorCampos& w) {
        w.fixo(u"90");
        w.digitosComZeros(CNPJ, 14);
        w.digitosComBrancos(IE, 14);
        w.texto(Totais, 95);
        w.inteiroComZeros(Sequencia, 1);
    });
}
