// A generated month read back as the public layout of the Sintegra file (Convênio ICMS 57/95
// and its manual) reads it: every line field by field, a register 75 for every product code,
// the register types in ascending order and the totals of register 90.
#include "SintegraErpFixture.h"
#include "SintegraFmt.h"

#include <QMap>
#include <QSet>

using namespace Qt::StringLiterals;
using namespace SintegraTeste;

namespace {

// How the layout fills a field.
enum class Forma {
    Tipo,      // the register type code
    Numero,    // digits only, zero-filled
    Data,      // a date, yyyymmdd
    Inscricao, // digits on the left, blank-filled (state registrations, NCM)
    Texto,     // any text
    Brancos,   // blanks only
};

// One field of a register: its name, its first column counted from 1, its width in characters and
// how the layout fills it. lerCampos turns inicio into a 0-based offset, so a field at 3 with
// width 14 reads the characters at offsets 2 to 15.
struct Campo {
    QString nome;
    int inicio; // from 1
    int tamanho;
    Forma forma;
};

// The public layout of the registers the generator writes, field by field.
const QMap<QString, QList<Campo>>& leiaute() {
    using F = Forma;
    // Built on the first call as a function-local static, and every caller shares the same table.
    // Keys are the register type codes, including three-character ones such as 60M and 61R. Each
    // list is in column order, and the first test checks that it runs contiguously from column 1
    // to 126.
    static const QMap<QString, QList<Campo>> registros{
        {u"10"_s,
         {{u"Tipo"_s, 1, 2, F::Tipo},
          {u"CNPJ"_s, 3, 14, F::Numero},
          {u"Inscrição estadual"_s, 17, 14, F::Inscricao},
          {u"Nome do contribuinte"_s, 31, 35, F::Texto},
          {u"Município"_s, 66, 30, F::Texto},
          {u"UF"_s, 96, 2, F::Texto},
          {u"Fax"_s, 98, 10, F::Numero},
          {u"Data inicial"_s, 108, 8, F::Data},
          {u"Data final"_s, 116, 8, F::Data},
          {u"Estrutura do arquivo"_s, 124, 1, F::Numero},
          {u"Natureza das operações"_s, 125, 1, F::Numero},
          {u"Finalidade"_s, 126, 1, F::Numero}}},
        {u"11"_s,
         {{u"Tipo"_s, 1, 2, F::Tipo},
          {u"Logradouro"_s, 3, 34, F::Texto},
          {u"Número"_s, 37, 5, F::Numero},
          {u"Complemento"_s, 42, 22, F::Texto},
          {u"Bairro"_s, 64, 15, F::Texto},
          {u"CEP"_s, 79, 8, F::Numero},
          {u"Contato"_s, 87, 28, F::Texto},
          {u"Telefone"_s, 115, 12, F::Numero}}},
        {u"50"_s,
         {{u"Tipo"_s, 1, 2, F::Tipo},
          {u"CNPJ"_s, 3, 14, F::Numero},
          {u"Inscrição estadual"_s, 17, 14, F::Inscricao},
          {u"Data"_s, 31, 8, F::Data},
          {u"UF"_s, 39, 2, F::Texto},
          {u"Modelo"_s, 41, 2, F::Numero},
          {u"Série"_s, 43, 3, F::Texto},
          {u"Número"_s, 46, 6, F::Numero},
          {u"CFOP"_s, 52, 4, F::Numero},
          {u"Emitente"_s, 56, 1, F::Texto},
          {u"Valor total"_s, 57, 13, F::Numero},
          {u"Base de cálculo do ICMS"_s, 70, 13, F::Numero},
          {u"Valor do ICMS"_s, 83, 13, F::Numero},
          {u"Isenta ou não tributada"_s, 96, 13, F::Numero},
          {u"Outras"_s, 109, 13, F::Numero},
          {u"Alíquota"_s, 122, 4, F::Numero},
          {u"Situação"_s, 126, 1, F::Texto}}},
        {u"51"_s,
         {{u"Tipo"_s, 1, 2, F::Tipo},
          {u"CNPJ"_s, 3, 14, F::Numero},
          {u"Inscrição estadual"_s, 17, 14, F::Inscricao},
          {u"Data"_s, 31, 8, F::Data},
          {u"UF"_s, 39, 2, F::Texto},
          {u"Série"_s, 41, 3, F::Texto},
          {u"Número"_s, 44, 6, F::Numero},
          {u"CFOP"_s, 50, 4, F::Numero},
          {u"Valor total"_s, 54, 13, F::Numero},
          {u"Valor do IPI"_s, 67, 13, F::Numero},
          {u"Isenta ou não tributada"_s, 80, 13, F::Numero},
          {u"Outras"_s, 93, 13, F::Numero},
          {u"Brancos"_s, 106, 20, F::Brancos},
          {u"Situação"_s, 126, 1, F::Texto}}},
        {u"53"_s,
         {{u"Tipo"_s, 1, 2, F::Tipo},
          {u"CNPJ"_s, 3, 14, F::Numero},
          {u"Inscrição estadual"_s, 17, 14, F::Inscricao},
          {u"Data"_s, 31, 8, F::Data},
          {u"UF"_s, 39, 2, F::Texto},
          {u"Modelo"_s, 41, 2, F::Numero},
          {u"Série"_s, 43, 3, F::Texto},
          {u"Número"_s, 46, 6, F::Numero},
          {u"CFOP"_s, 52, 4, F::Numero},
          {u"Emitente"_s, 56, 1, F::Texto},
          {u"Base de cálculo do ICMS ST"_s, 57, 13, F::Numero},
          {u"ICMS retido"_s, 70, 13, F::Numero},
          {u"Despesas acessórias"_s, 83, 13, F::Numero},
          {u"Situação"_s, 96, 1, F::Texto},
          {u"Código da antecipação"_s, 97, 1, F::Texto},
          {u"Brancos"_s, 98, 29, F::Brancos}}},
        {u"54"_s,
         {{u"Tipo"_s, 1, 2, F::Tipo},
          {u"CNPJ"_s, 3, 14, F::Numero},
          {u"Modelo"_s, 17, 2, F::Numero},
          {u"Série"_s, 19, 3, F::Texto},
          {u"Número"_s, 22, 6, F::Numero},
          {u"CFOP"_s, 28, 4, F::Numero},
          {u"CST"_s, 32, 3, F::Texto},
          {u"Número do item"_s, 35, 3, F::Numero},
          {u"Código do produto"_s, 38, 14, F::Texto},
          {u"Quantidade"_s, 52, 11, F::Numero},
          {u"Valor do produto"_s, 63, 12, F::Numero},
          {u"Desconto ou despesa acessória"_s, 75, 12, F::Numero},
          {u"Base de cálculo do ICMS"_s, 87, 12, F::Numero},
          {u"Base de cálculo do ICMS ST"_s, 99, 12, F::Numero},
          {u"Valor do IPI"_s, 111, 12, F::Numero},
          {u"Alíquota"_s, 123, 4, F::Numero}}},
        {u"60M"_s,
         {{u"Tipo"_s, 1, 3, F::Tipo},
          {u"Data de emissão"_s, 4, 8, F::Data},
          {u"Número de série de fabricação"_s, 12, 20, F::Texto},
          {u"Número de ordem do equipamento"_s, 32, 3, F::Numero},
          {u"Modelo do documento fiscal"_s, 35, 2, F::Texto},
          {u"COO inicial"_s, 37, 6, F::Numero},
          {u"COO final"_s, 43, 6, F::Numero},
          {u"Contador de redução Z"_s, 49, 6, F::Numero},
          {u"Contador de reinício de operação"_s, 55, 3, F::Numero},
          {u"Venda bruta"_s, 58, 16, F::Numero},
          {u"Totalizador geral"_s, 74, 16, F::Numero},
          {u"Brancos"_s, 90, 37, F::Brancos}}},
        {u"60D"_s,
         {{u"Tipo"_s, 1, 3, F::Tipo},
          {u"Data de emissão"_s, 4, 8, F::Data},
          {u"Número de série de fabricação"_s, 12, 20, F::Texto},
          {u"Código do produto"_s, 32, 14, F::Texto},
          {u"Quantidade"_s, 46, 13, F::Numero},
          {u"Valor"_s, 59, 16, F::Numero},
          {u"Base de cálculo do ICMS"_s, 75, 16, F::Numero},
          {u"Situação tributária"_s, 91, 4, F::Texto},
          {u"Valor do ICMS"_s, 95, 13, F::Numero},
          {u"Brancos"_s, 108, 19, F::Brancos}}},
        {u"60R"_s,
         {{u"Tipo"_s, 1, 3, F::Tipo},
          {u"Mês e ano"_s, 4, 6, F::Numero},
          {u"Código do produto"_s, 10, 14, F::Texto},
          {u"Quantidade"_s, 24, 13, F::Numero},
          {u"Valor"_s, 37, 16, F::Numero},
          {u"Base de cálculo do ICMS"_s, 53, 16, F::Numero},
          {u"Situação tributária"_s, 69, 4, F::Texto},
          {u"Brancos"_s, 73, 54, F::Brancos}}},
        {u"61"_s,
         {{u"Tipo"_s, 1, 2, F::Tipo},
          {u"Brancos"_s, 3, 28, F::Brancos},
          {u"Data de emissão"_s, 31, 8, F::Data},
          {u"Modelo"_s, 39, 2, F::Numero},
          {u"Série"_s, 41, 3, F::Texto},
          {u"Subsérie"_s, 44, 2, F::Texto},
          {u"Número inicial"_s, 46, 6, F::Numero},
          {u"Número final"_s, 52, 6, F::Numero},
          {u"Valor total"_s, 58, 13, F::Numero},
          {u"Base de cálculo do ICMS"_s, 71, 13, F::Numero},
          {u"Valor do ICMS"_s, 84, 12, F::Numero},
          {u"Isenta ou não tributada"_s, 96, 13, F::Numero},
          {u"Outras"_s, 109, 13, F::Numero},
          {u"Alíquota"_s, 122, 4, F::Numero},
          {u"Branco"_s, 126, 1, F::Brancos}}},
        {u"61R"_s,
         {{u"Tipo"_s, 1, 3, F::Tipo},
          {u"Mês e ano"_s, 4, 6, F::Numero},
          {u"Código do produto"_s, 10, 14, F::Texto},
          {u"Quantidade"_s, 24, 13, F::Numero},
          {u"Valor bruto"_s, 37, 16, F::Numero},
          {u"Base de cálculo do ICMS"_s, 53, 16, F::Numero},
          {u"Alíquota"_s, 69, 4, F::Numero},
          {u"Brancos"_s, 73, 54, F::Brancos}}},
        {u"70"_s,
         {{u"Tipo"_s, 1, 2, F::Tipo},
          {u"CNPJ"_s, 3, 14, F::Numero},
          {u"Inscrição estadual"_s, 17, 14, F::Inscricao},
          {u"Data"_s, 31, 8, F::Data},
          {u"UF"_s, 39, 2, F::Texto},
          {u"Modelo"_s, 41, 2, F::Numero},
          {u"Série"_s, 43, 1, F::Texto},
          {u"Subsérie"_s, 44, 2, F::Texto},
          {u"Número"_s, 46, 6, F::Numero},
          {u"CFOP"_s, 52, 4, F::Numero},
          {u"Valor total"_s, 56, 13, F::Numero},
          {u"Base de cálculo do ICMS"_s, 69, 14, F::Numero},
          {u"Valor do ICMS"_s, 83, 14, F::Numero},
          {u"Isenta ou não tributada"_s, 97, 14, F::Numero},
          {u"Outras"_s, 111, 14, F::Numero},
          {u"Modalidade do frete"_s, 125, 1, F::Numero},
          {u"Situação"_s, 126, 1, F::Texto}}},
        {u"74"_s,
         {{u"Tipo"_s, 1, 2, F::Tipo},
          {u"Data do inventário"_s, 3, 8, F::Data},
          {u"Código do produto"_s, 11, 14, F::Texto},
          {u"Quantidade"_s, 25, 13, F::Numero},
          {u"Valor do produto"_s, 38, 13, F::Numero},
          {u"Código de posse"_s, 51, 1, F::Numero},
          {u"CNPJ do possuidor"_s, 52, 14, F::Numero},
          {u"Inscrição estadual do possuidor"_s, 66, 14, F::Inscricao},
          {u"UF do possuidor"_s, 80, 2, F::Texto},
          {u"Brancos"_s, 82, 45, F::Brancos}}},
        {u"75"_s,
         {{u"Tipo"_s, 1, 2, F::Tipo},
          {u"Data inicial"_s, 3, 8, F::Data},
          {u"Data final"_s, 11, 8, F::Data},
          {u"Código do produto"_s, 19, 14, F::Texto},
          {u"NCM"_s, 33, 8, F::Inscricao},
          {u"Descrição"_s, 41, 53, F::Texto},
          {u"Unidade"_s, 94, 6, F::Texto},
          {u"Alíquota do IPI"_s, 100, 5, F::Numero},
          {u"Alíquota do ICMS"_s, 105, 4, F::Numero},
          {u"Redução da base de cálculo"_s, 109, 5, F::Numero},
          {u"Base de cálculo do ICMS ST"_s, 114, 13, F::Numero}}},
        {u"90"_s,
         {{u"Tipo"_s, 1, 2, F::Tipo},
          {u"CNPJ"_s, 3, 14, F::Numero},
          {u"Inscrição estadual"_s, 17, 14, F::Inscricao},
          {u"Totalizadores"_s, 31, 95, F::Texto},
          {u"Registros tipo 90"_s, 126, 1, F::Numero}}},
    };
    return registros;
}

// The register types in the order the layout lists them.
const QStringList ordemDosTipos{u"10"_s,  u"11"_s,  u"50"_s,   u"51"_s, u"53"_s,  u"54"_s,
                                u"60M"_s, u"60D"_s, u"60R"_s,  u"61"_s, u"61R"_s, u"70"_s,
                                u"74"_s,  u"75"_s,  u"88DV"_s, u"90"_s};

// True when every character is an ASCII digit from 0 to 9. std::all_of is true on an empty range,
// so an empty view passes. A blank counts as a non-digit.
bool soDigitos(QStringView s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Reads a line field by field; every field must have its form. Empty when the type has no
// layout here.
QMap<QString, QString> lerCampos(const QString& linha) {
    QMap<QString, QString> campos;
    // The line's key picks the field list. A key with no entry, such as 88DV, returns an empty map
    // without any expectation, so callers use an empty result to tell unlisted types apart.
    const auto it = leiaute().constFind(chave(linha));
    if (it == leiaute().constEnd()) return campos;
    for (const Campo& c : *it) {
        // Converts the 1-based column to QString's 0-based offset. For the 54 product code at
        // column 38 with width 14, this reads offsets 37 through 50.
        const QString valor = linha.mid(c.inicio - 1, c.tamanho);
        bool ok = true;
        switch (c.forma) {
        case Forma::Tipo:
            // The type field must spell the map key itself, so a 60D line whose first three
            // characters read anything else fails here.
            ok = valor == it.key();
            break;
        case Forma::Numero:
            ok = soDigitos(valor);
            break;
        case Forma::Data:
            // QDate rejects impossible dates, so 20240230 fails while 20240312 passes. Any
            // non-digit also makes the date invalid.
            ok = QDate::fromString(valor, u"yyyyMMdd"_s).isValid();
            break;
        case Forma::Inscricao:
            // Digits must be left-aligned with trailing blanks: the trimmed value must be all
            // digits and the first character must not be a blank. So "123456789     " passes, "
            // 123456789" fails on its leading blank, and "12 34" fails because the inner blank
            // survives trimming.
            ok = soDigitos(QStringView(valor).trimmed()) && !valor.startsWith(u' ');
            // A field made entirely of blanks is also accepted, as when product 60 has no NCM and
            // its 75 writes eight blanks.
            ok = ok || valor.trimmed().isEmpty();
            break;
        case Forma::Brancos:
            ok = valor.trimmed().isEmpty();
            break;
        // Free text is taken as it is. Only its position and width are checked, through the
        // caller's line-length assertion.
        case Forma::Texto:
            break;
        }
        // A non-fatal expectation reports a bad field with its type, name and quoted value.
        // Reading goes on, so the value is still stored and later comparisons still run.
        EXPECT_TRUE(ok) << it.key().toStdString() << ", " << c.nome.toStdString() << ": \""
                        << valor.toStdString() << '"';
        campos.insert(c.nome, valor);
    }
    // Returns each field's raw, untrimmed value by name; trimming is left to the callers.
    return campos;
}

// Every code of the product fields of registers 54, 60D, 60R, 61R and 74, once each, in the
// order of the file.
QStringList codigosQuePedem75(const QStringList& linhas) {
    // Appending only codes not yet seen keeps the order in which each code first appears in the
    // file.
    QStringList codigos;
    for (const QString& l : linhas) {
        // Register 75 is left out here, since its codes are the ones being checked against this
        // list.
        if (!QStringList{u"54"_s, u"60D"_s, u"60R"_s, u"61R"_s, u"74"_s}.contains(chave(l)))
            continue;
        // The code is right-padded to 14 characters, so trimming gives the bare code. A blank code
        // trims to empty and is dropped on the next line.
        const QString codigo = lerCampos(l).value(u"Código do produto"_s).trimmed();
        if (!codigo.isEmpty() && !codigos.contains(codigo)) codigos << codigo;
    }
    return codigos;
}

// March 2024 with every register the generator writes: the invoices and coupon of
// notasDeMarco, the fiscal printer's day, whose coupon also sells a product that no invoice
// describes, a service and a product the ERP does not know, four CT-e with different service
// takers, and the inventory of December with a product sold nowhere.
class SintegraLeiauteTest : public ErpSintegraTest {
protected:
    void SetUp() override {
        // notasDeMarco comes first, so the products, fiscal printer day, transport documents and
        // inventory below are added on top of its invoices.
        notasDeMarco();
        // Sold on the fiscal printer only; its rate code for consumer documents is T18.
        produto(40, u"CAFE TORRADO 500G"_s, u"09012100"_s);
        // Gives product 40 the unit PCT and two rate codes. The 75 test expects the
        // consumer-document code T18 to be used, giving an ICMS rate of 1800, rather than the
        // general T12.
        executar(u"update tb_estoque set unidade = 'PCT', id_cti = 'T12', id_cti_cfe = 'T18' "
                 u"where id_estoque = 40"_s);
        // A service on the fiscal printer: a rate of ISS.
        produto(60, u"RECARGA CELULAR"_s, u""_s);
        // Product 60 has an empty NCM and an ISS code. Its 75 is expected with a blank NCM and an
        // ICMS rate of 0000.
        executar(
            u"update tb_estoque set id_cti = 'S05', id_cti_cfe = 'S05' where id_estoque = 60"_s);
        // In the inventory only; no code for consumer documents.
        produto(50, u"SABAO EM PO 1KG"_s, u"34022000"_s);
        // Product 50 gets only the general code F00. With no consumer-document code, its 75 is
        // expected to use the general code and carry a rate of 0000.
        executar(u"update tb_estoque set id_cti = 'F00' where id_estoque = 50"_s);
        clientePF(2, u"123.456.789-09"_s, u"12.345.678-9"_s, 12);

        // One Z reduction on 12 March, whose values the 60M check expects as fixed-width digits.
        // tot_bruto 87.5 becomes 8750 in 16 places and vlr_totalf 123456.78 becomes 12345678. COOs
        // 50 and 60 become 000050 and 000060, crz 7 becomes 000007 and cro 1 becomes 001.
        executar(u"insert into tb_ecf_reducaoz (id_reducaoz, fabricacao, caixa, dt_movto, "
                 u"coo_inicial, coo_final, crz, cro, tot_bruto, vlr_totalf) values (1, "
                 u"'BE091010100011211111', '001', '2024-03-12', 50, 60, 7, 1, 87.5, 123456.78)"_s);
        itemCupom(2, 1, 2, 40, 2, 15, u"1800"_s, 18, 5.4);
        itemCupom(3, 1, 3, 60, 1, 20, u"S05"_s, 0, 0);
        // Code 99 is the product the ERP does not know. The 75 test expects it to be reported in
        // the log and left without a 75.
        itemCupom(4, 1, 4, 99, 1, 2.5, u"F"_s, 0, 0);

        // Takers: the sender, the recipient, someone else, none recorded.
        cte(1, 101, dia(15), u"N"_s, {}, {}, 1, 0);
        // Together with the first CT-e, these differ only in their taker arguments. The first test
        // expects freight modes 1, 2, 0 and 0 for them, and situation S only for the third.
        cte(2, 102, dia(16), u"N"_s, {}, 2, 1, 3);
        cte(3, 103, dia(17), u"C"_s, 1, 2, {}, 4);
        cte(4, 104, dia(18), {}, {}, 2, {}, {});

        // Two December 2023 inventory rows, for identifiers 10 and 50, each of 5 units at a cost
        // of 2.5.
        for (const auto& [id, ident] : {std::pair{1, 10}, std::pair{2, 50}}) {
            executar(u"insert into tb_inventario (id_inventario, id_identificador, data_base, "
                     u"qtd_atual, prc_custo) values (:id, :ident, '2023-12-31', 5, 2.5)"_s,
                     {{u"id"_s, id}, {u"ident"_s, ident}});
        }
    }

    // Generates the month with 60M, 60D, 61R and 74 switched on. The inventory mode defaults to
    // simPadrao, and one test varies it.
    Gerado mes(TSintegraInventarioModo inventario = TSintegraInventarioModo::simPadrao) {
        TSintegraOpcoes op;
        op.Tipo60M = op.Tipo60D = op.Tipo61R = op.Tipo74 = true;
        op.InventarioModo = inventario;
        return gerar(op);
    }
};

TEST_F(SintegraLeiauteTest, TodaLinhaSeLeCampoACampoComoOLeiautePublico) {
    const Gerado g = mes();
    // The layout table itself: contiguous fields from 1 to 126.
    for (auto it = leiaute().cbegin(); it != leiaute().cend(); ++it) {
        int proximo = 1;
        for (const Campo& c : *it) {
            EXPECT_EQ(c.inicio, proximo) << it.key().toStdString() << ", " << c.nome.toStdString();
            proximo = c.inicio + c.tamanho;
        }
        EXPECT_EQ(proximo, 127) << it.key().toStdString();
    }

    QSet<QString> lidos;
    for (const QString& l : g.linhas) {
        // A fatal assertion, because positional reads on a line of the wrong length would be
        // meaningless; the test stops at the first such line.
        ASSERT_EQ(l.size(), 126) << l.toStdString();
        // Only types with a layout entry give a non-empty map. 88DV lines are read but not
        // collected, which the set difference below accounts for.
        if (!lerCampos(l).isEmpty()) lidos.insert(chave(l));
    }
    // Every type the generator wrote but the returned items (88DV, a state's own register).
    EXPECT_EQ(lidos,
              QSet<QString>(ordemDosTipos.begin(), ordemDosTipos.end()) - QSet<QString>{u"88DV"_s});

    // The fiscal printer's day: a coupon of a fiscal printer is model "2D".
    const QStringList r60M = comChave(g.linhas, u"60M"_s);
    // Exactly one Z reduction was inserted, so exactly one 60M is expected.
    ASSERT_EQ(r60M.size(), 1);
    const QMap<QString, QString> m = lerCampos(r60M[0]);
    EXPECT_EQ(m[u"Data de emissão"_s], u"20240312"_s);
    EXPECT_EQ(m[u"Número de série de fabricação"_s], u"BE091010100011211111"_s);
    EXPECT_EQ(m[u"Número de ordem do equipamento"_s], u"001"_s);
    EXPECT_EQ(m[u"Modelo do documento fiscal"_s], u"2D"_s);
    // Adjacent fields are concatenated so both widths are checked at once: 000050 and 000060 are
    // six digits each.
    EXPECT_EQ(m[u"COO inicial"_s] + m[u"COO final"_s], u"000050000060"_s);
    EXPECT_EQ(m[u"Contador de redução Z"_s] + m[u"Contador de reinício de operação"_s],
              u"000007001"_s);
    EXPECT_EQ(m[u"Venda bruta"_s], u"0000000000008750"_s);
    EXPECT_EQ(m[u"Totalizador geral"_s], u"0000000012345678"_s);

    // Transport documents: the amounts right after the CFOP, the freight mode from the taker.
    struct Cte {
        QString numero, parte, ie, uf, frete, situacao;
    };
    // Expected values are keyed by document number. Lines are matched by number, not by position,
    // so the order of the 70 lines does not matter here.
    const Cte esperados[] = {
        {u"000101"_s, u"22333444000105"_s, u"110042490114  "_s, u"RJ"_s, u"1"_s, u"N"_s},
        {u"000102"_s, u"00012345678909"_s, u"123456789     "_s, u"RS"_s, u"2"_s, u"N"_s},
        {u"000103"_s, u"22333444000105"_s, u"110042490114  "_s, u"RJ"_s, u"0"_s, u"S"_s},
        {u"000104"_s, u"00012345678909"_s, u"123456789     "_s, u"RS"_s, u"0"_s, u"N"_s},
    };
    const QStringList r70 = comChave(g.linhas, u"70"_s);
    ASSERT_EQ(r70.size(), qsizetype(std::size(esperados)));
    for (const QString& l : r70) {
        const QMap<QString, QString> c = lerCampos(l);
        const auto e = std::find_if(std::begin(esperados), std::end(esperados),
                                    [&](const Cte& x) { return x.numero == c[u"Número"_s]; });
        ASSERT_NE(e, std::end(esperados)) << l.toStdString();
        EXPECT_EQ(c[u"CNPJ"_s], e->parte) << e->numero.toStdString();
        EXPECT_EQ(c[u"Inscrição estadual"_s], e->ie) << e->numero.toStdString();
        EXPECT_EQ(c[u"UF"_s], e->uf) << e->numero.toStdString();
        // Model 57, series 1 and a two-blank subseries, concatenated into five characters.
        EXPECT_EQ(c[u"Modelo"_s] + c[u"Série"_s] + c[u"Subsérie"_s], u"571  "_s);
        EXPECT_EQ(c[u"CFOP"_s], u"1353"_s);
        // Every CT-e carries the same amounts: a total and base of 120.00 and ICMS of 14.40, which
        // is 12% of the base. The total is 13 digits wide while the base and ICMS are 14.
        EXPECT_EQ(c[u"Valor total"_s], u"0000000012000"_s);
        EXPECT_EQ(c[u"Base de cálculo do ICMS"_s], u"00000000012000"_s);
        EXPECT_EQ(c[u"Valor do ICMS"_s], u"00000000001440"_s);
        // The exempt and other amounts are both zero: 14 zeros each, 28 together.
        EXPECT_EQ(c[u"Isenta ou não tributada"_s] + c[u"Outras"_s], QString(28, u'0'));
        EXPECT_EQ(c[u"Modalidade do frete"_s], e->frete) << e->numero.toStdString();
        EXPECT_EQ(c[u"Situação"_s], e->situacao) << e->numero.toStdString();
    }
}

TEST_F(SintegraLeiauteTest, TodoCodigoDeProdutoTemExatamenteUm75) {
    const Gerado g = mes();
    // Each 75 is keyed by its trimmed code. A repeated code fails the expectation, and its later
    // line replaces the earlier one.
    QMap<QString, QMap<QString, QString>> r75;
    for (const QString& l : comChave(g.linhas, u"75"_s)) {
        const QMap<QString, QString> c = lerCampos(l);
        const QString codigo = c[u"Código do produto"_s].trimmed();
        EXPECT_FALSE(r75.contains(codigo)) << "a second 75 for " << codigo.toStdString();
        r75.insert(codigo, c);
    }
    const QStringList codigos = codigosQuePedem75(g.linhas);
    // Codes come in order of first appearance in the file, which is why 99, 30 and 50 follow 60.
    EXPECT_EQ(codigos,
              (QStringList{u"10"_s, u"20"_s, u"40"_s, u"60"_s, u"99"_s, u"30"_s, u"50"_s}));
    for (const QString& codigo : codigos) {
        // Code 99 is skipped because it has no product in the ERP.
        if (codigo != u"99"_s) {
            EXPECT_TRUE(r75.contains(codigo)) << codigo.toStdString();
        }
    }
    // The ERP does not know 99: no 75, and the user is told.
    EXPECT_FALSE(r75.contains(u"99"_s));
    // The log must hold exactly one line mentioning missing registration, and that line names code
    // 99.
    EXPECT_EQ(
        g.registro.filter(u"sem cadastro"_s),
        QStringList{u"Tipo 75: código(s) sem cadastro de produto no ERP, sem registro 75: 99"_s});
    // QMap returns its keys in string order, so this lists the six 75 codes sorted, with 99
    // absent.
    EXPECT_EQ(r75.keys(), (QStringList{u"10"_s, u"20"_s, u"30"_s, u"40"_s, u"50"_s, u"60"_s}));

    // Products no invoice item described get the ERP's product data: description, NCM, unit
    // and the rate of their code for consumer documents, else of their general code; no IPI.
    struct Produto {
        QString codigo, ncm, descricao, unidade, aliquotaIcms;
    };
    // Product 60 has no NCM, so eight blanks are expected, which the Inscricao check accepts.
    // Product 40's rate of 1800 comes from its consumer-document code T18. Products 50 and 60 get
    // 0000.
    const Produto produtos[] = {
        {u"40"_s, u"09012100"_s, u"CAFE TORRADO 500G"_s, u"PCT"_s, u"1800"_s},
        {u"60"_s, QString(8, u' '), u"RECARGA CELULAR"_s, u"UN"_s, u"0000"_s},
        {u"50"_s, u"34022000"_s, u"SABAO EM PO 1KG"_s, u"UN"_s, u"0000"_s},
    };
    for (const Produto& p : produtos) {
        const QMap<QString, QString> c = r75.value(p.codigo);
        EXPECT_EQ(c[u"NCM"_s], p.ncm) << p.codigo.toStdString();
        EXPECT_EQ(c[u"Descrição"_s].trimmed(), p.descricao) << p.codigo.toStdString();
        EXPECT_EQ(c[u"Unidade"_s].trimmed(), p.unidade) << p.codigo.toStdString();
        EXPECT_EQ(c[u"Alíquota do IPI"_s], u"00000"_s) << p.codigo.toStdString();
        EXPECT_EQ(c[u"Alíquota do ICMS"_s], p.aliquotaIcms) << p.codigo.toStdString();
        // Every 75 spans the whole month, from 1 to 31 March 2024.
        EXPECT_EQ(c[u"Data inicial"_s] + c[u"Data final"_s], u"2024030120240331"_s);
    }
    // A product an invoice item described keeps that item's data.
    EXPECT_EQ(r75[u"10"_s][u"Alíquota do IPI"_s] + r75[u"10"_s][u"Alíquota do ICMS"_s],
              u"010001200"_s);
}

TEST_F(SintegraLeiauteTest, TiposNuncaDescemAoLongoDoArquivo) {
    const Gerado g = mes();
    ASSERT_FALSE(g.linhas.isEmpty());
    // Register 10 must open the file and register 90 must close it.
    EXPECT_EQ(chave(g.linhas.first()), u"10"_s);
    EXPECT_EQ(chave(g.linhas.last()), u"90"_s);
    // anterior starts at 0, the index of type 10. A key missing from ordemDosTipos gives index -1,
    // so it fails the assertion just as a step backwards does.
    qsizetype anterior = 0;
    QStringList mudancas; // each type once, where it begins
    for (const QString& l : g.linhas) {
        const qsizetype ordem = ordemDosTipos.indexOf(chave(l));
        ASSERT_GE(ordem, anterior)
            << chave(l).toStdString() << " after " << ordemDosTipos[anterior].toStdString();
        // An entry is added only when the type changes, so a type split into two runs would appear
        // twice and break the comparison below. Equality also requires every listed type, 88DV
        // included, to appear.
        if (mudancas.isEmpty() || mudancas.last() != chave(l)) mudancas << chave(l);
        anterior = ordem;
    }
    EXPECT_EQ(mudancas, ordemDosTipos);

    // Within a type the lines keep the order of their step: the items by document and item,
    // the products' table as their codes first came.
    QStringList itens;
    for (const QString& l : comChave(g.linhas, u"54"_s))
        itens << l.mid(21, 6) + u'/' + l.mid(34, 3);
    EXPECT_EQ(itens, (QStringList{u"000123/001"_s, u"000123/002"_s, u"004567/001"_s}));
    QStringList produtos;
    for (const QString& l : comChave(g.linhas, u"75"_s))
        produtos << l.mid(18, 14).trimmed();
    // Product code of register 75 (column 19, offset 18, width 14). This order differs from the
    // first-appearance order codigosQuePedem75 gives (10, 20, 40, 60, 99, 30, 50), so it pins the
    // 75 step's own ordering.
    EXPECT_EQ(produtos, (QStringList{u"10"_s, u"20"_s, u"30"_s, u"40"_s, u"60"_s, u"50"_s}));
}

TEST_F(SintegraLeiauteTest, Registro90TemAsContagensReais) {
    const Gerado g = mes();
    // The lines of each type as register 90 groups them.
    QMap<QString, int> contadas;
    for (const QString& l : g.linhas) {
        const QString k = chave(l);
        // Register 90 counts by two-character group, so 60M, 60D and 60R all add to 60, 61R adds
        // to 61 and 88DV to 88. Registers 10, 11 and 90 get no per-type count.
        if (k != u"10"_s && k != u"11"_s && k != u"90"_s) ++contadas[k.left(2)];
    }
    const QStringList r90 = comChave(g.linhas, u"90"_s);
    ASSERT_FALSE(r90.isEmpty());
    QMap<QString, int> declaradas;
    // -1 marks that no 99 block was seen, so a missing grand total fails the comparison with the
    // line count.
    int total = -1;
    for (const QString& l : r90) {
        const QMap<QString, QString> c = lerCampos(l);
        // The last field of each 90 line, one character wide, holds the number of 90 lines.
        EXPECT_EQ(c[u"Registros tipo 90"_s], QString::number(r90.size()));
        const QString blocos = c[u"Totalizadores"_s].trimmed();
        // Totals come in 10-character blocks: two characters of type and eight digits of count, so
        // a block reading 5000000003 means three lines of type 50. Trimming removes the blank
        // padding first, so any remainder means a broken block.
        ASSERT_EQ(blocos.size() % 10, 0) << blocos.toStdString();
        for (qsizetype i = 0; i < blocos.size(); i += 10) {
            const QString tipo = blocos.mid(i, 2);
            const int qtd = blocos.mid(i + 2, 8).toInt();
            // Type 99 carries the grand total of all lines in the file, including 10, 11 and 90.
            // Other counts are summed, so a type listed in more than one block or 90 line adds up.
            if (tipo == u"99"_s)
                total = qtd;
            else
                declaradas[tipo] += qtd;
        }
    }
    EXPECT_EQ(declaradas, contadas);
    EXPECT_EQ(total, g.linhas.size());
}

TEST_F(SintegraLeiauteTest, CadaCodigoDoInventarioTemO75DoSeuProprioProduto) {
    // Product 90 has identifiers 911 and 912 and stock in two places; product 95's only
    // identifier is 90, the other's stock id, and an invoice of the month sells it; product 97
    // has stock but no identifier.
    produtoDeEstoque(90, {912, 911}, u"AZEITE 500ML"_s, u"15091000"_s, 25);
    // Stock of 3 here and 1 in the next location. In current-stock mode the 74 expects
    // 0000000004000, their sum written with three decimals.
    executar(
        u"insert into tb_estoque_locais (id_estoque, id_local, qtd_atual) values (90, 1, 3)"_s);
    executar(
        u"insert into tb_estoque_locais (id_estoque, id_local, qtd_atual) values (90, 2, 1)"_s);
    produtoDeEstoque(95, {90}, u"VINAGRE 750ML"_s, u"22090000"_s, 3, 2);
    venda(7, u"55"_s, u"1"_s, 130, dia(8), QDateTime(dia(8), QTime(9, 0)), 100, 1);
    // The invoice sells identifier 90, which is product 95's only identifier. The expected
    // description VINAGRE shows the code is resolved as an identifier.
    itemVenda({.id = 20, .documento = 7, .ident = 90, .num = 1, .total = 6});
    produtoDeEstoque(97, {}, u"GELO 5KG"_s, u"22019000"_s, 1, 5);
    // Inventories of the month for the other two sources.
    for (const auto& [id, ident] : {std::pair{3, 911}, std::pair{4, 90}}) {
        // Inventory rows dated 31 March, one unit each, for identifiers 911 and 90. The other two
        // modes expect them written as 0000000001000, which confirms the three decimal places.
        executar(u"insert into tb_inventario (id_inventario, id_identificador, data_base, "
                 u"qtd_atual, prc_custo) values (:id, :ident, '2024-03-31', 1, 1)"_s,
                 {{u"id"_s, id}, {u"ident"_s, ident}});
    }

    // Each register 74 as its code, its quantity and the description of its code's 75.
    const QString azeite = u"AZEITE 500ML"_s, vinagre = u"VINAGRE 750ML"_s;
    struct Caso {
        TSintegraInventarioModo modo;
        QMap<QString, QString> linhas;
    };
    // Each case maps a 74 code to its quantity, a blank and its 75's description. The maps must be
    // equal, so no other code may have a 74 in any of the three modes.
    const Caso casos[] = {
        // The lowest identifier names a product of several; a product without any is named
        // nowhere.
        {TSintegraInventarioModo::simEstoqueAtual,
         {{u"911"_s, u"0000000004000 "_s + azeite}, {u"90"_s, u"0000000002000 "_s + vinagre}}},
        {TSintegraInventarioModo::simPadrao,
         {{u"911"_s, u"0000000001000 "_s + azeite}, {u"90"_s, u"0000000001000 "_s + vinagre}}},
        {TSintegraInventarioModo::simTabelaInterna,
         {{u"911"_s, u"0000000001000 "_s + azeite}, {u"90"_s, u"0000000001000 "_s + vinagre}}},
    };
    for (const Caso& c : casos) {
        // A fresh file is generated for each mode from the same data.
        const Gerado g = mes(c.modo);
        QMap<QString, QString> descricao75;
        for (const QString& l : comChave(g.linhas, u"75"_s)) {
            const QMap<QString, QString> campos = lerCampos(l);
            descricao75.insert(campos[u"Código do produto"_s].trimmed(),
                               campos[u"Descrição"_s].trimmed());
        }
        QMap<QString, QString> linhas;
        for (const QString& l : comChave(g.linhas, u"74"_s)) {
            const QMap<QString, QString> campos = lerCampos(l);
            const QString codigo = campos[u"Código do produto"_s].trimmed();
            // A code without a 75 would show an empty description here and fail the comparison.
            linhas.insert(codigo, campos[u"Quantidade"_s] + u' ' + descricao75.value(codigo));
        }
        EXPECT_EQ(linhas, c.linhas) << "mode " << int(c.modo);
        // The written file must also pass SintegraValidarArquivo in every mode.
        EXPECT_TRUE(SintegraValidarArquivo(g.caminho).Ok) << "mode " << int(c.modo);
        // Only current-stock mode's log is checked. It must name product 97 as left out for lack
        // of an identifier and count two 74 lines.
        if (c.modo == TSintegraInventarioModo::simEstoqueAtual) {
            EXPECT_EQ(g.registro.filter(u"sem identificador"_s),
                      QStringList{u"Tipo 74: produto(s) do estoque sem identificador no ERP, fora "
                                  u"do inventário: 97"_s});
            EXPECT_TRUE(g.registro.contains(u"Tipo 74: 2 registro(s)."_s)) << g.registro;
        }
    }
}

TEST_F(SintegraLeiauteTest, EstoqueAtualEhDescritoPorProduto) {
    // Product 70 has two identifiers; only the second carries the NCM. The current stock
    // lists products under their lowest identifier, and the 75 describes the product.
    executar(u"insert into tb_estoque (id_estoque, descricao, unidade, qtd_atual, id_cti) values "
             u"(70, 'LEITE 1L', 'UN', 12, 'T07')"_s);
    executar(u"insert into tb_est_identificador (id_identificador, id_estoque) values (701, 70)"_s);
    executar(u"insert into tb_est_identificador (id_identificador, id_estoque) values (702, 70)"_s);
    executar(u"insert into tb_est_produto (id_identificador, cod_ncm) values (701, null)"_s);
    executar(u"insert into tb_est_produto (id_identificador, cod_ncm) values (702, '04012010')"_s);
    TSintegraOpcoes op;
    // Switches off the types listed here and turns 74 on in current-stock mode.
    op.Tipo50 = op.Tipo51 = op.Tipo53 = op.Tipo54 = op.Tipo60R = op.Tipo61 = false;
    op.Tipo70 = op.Tipo88DV = false;
    op.Tipo74 = true;
    op.InventarioModo = TSintegraInventarioModo::simEstoqueAtual;
    const Gerado g = gerar(op);

    const QStringList r74 = comChave(g.linhas, u"74"_s);
    // Exactly one 74 is expected, under 701, the lower of product 70's identifiers. r74 is printed
    // if the count differs.
    ASSERT_EQ(r74.size(), 1) << r74;
    EXPECT_EQ(lerCampos(r74[0])[u"Código do produto"_s].trimmed(), u"701"_s);
    // The single 75 must equal what FmtReg75 builds for code 701 with NCM 04012010, which belongs
    // to identifier 702. So the line describes the product, not just the identifier its code came
    // from, and spans the 1st to the 31st of the month.
    EXPECT_EQ(comChave(g.linhas, u"75"_s),
              QStringList{
                  FmtReg75(dia(1), dia(31), u"701", u"04012010", u"LEITE 1L", u"UN", 0, 7, 0, 0)});
}

} // namespace
