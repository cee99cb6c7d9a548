#include "CatalogoDemo.h"

#include <QtGlobal>
#include <array>
#include <cmath>

namespace DadosDemo {
namespace {

// Fiscal profiles: full taxation, tax substitution (ST), single-phase PIS/COFINS, basic food
// basket and exempt fresh produce.
constexpr PerfilFiscal tributado{"T18", "000", "102", "5102", "5102", "01", 1.65, 7.6, "000001"};
constexpr PerfilFiscal tributado12{"T12", "000", "102", "5102", "5102", "01", 1.65, 7.6, "000001"};
constexpr PerfilFiscal substituicao{"F00", "060", "500", "5405", "5405", "01", 1.65, 7.6, "000001"};
constexpr PerfilFiscal monofasico{"F00", "060", "500", "5405", "5405", "04", 0.0, 0.0, "620001"};
constexpr PerfilFiscal cestaBasica{"T07", "020", "102", "5102", "5102", "06", 0.0, 0.0, "200003"};
constexpr PerfilFiscal hortifruti{"I00", "040", "103", "5102", "5102", "06", 0.0, 0.0, "200003"};
constexpr PerfilFiscal higiene{"F00", "060", "500", "5405", "5405", "04", 0.0, 0.0, "200035"};

constexpr std::array arrozNomes{"ARROZ BRANCO TIPO 1", "ARROZ PARBOILIZADO", "ARROZ INTEGRAL"};
constexpr std::array arrozMarcas{"CAMIL", "TIO JOÃO", "PRATO FINO", "BLUE VILLE"};
constexpr std::array arrozTamanhos{"1KG", "2KG", "5KG"};
constexpr std::array feijaoNomes{"FEIJÃO CARIOCA TIPO 1", "FEIJÃO PRETO TIPO 1", "FEIJÃO FRADINHO"};
constexpr std::array feijaoMarcas{"KICALDO", "CAMIL", "BROTO LEGAL", "TIO JOÃO"};
constexpr std::array feijaoTamanhos{"500G", "1KG", "2KG"};
constexpr std::array cafeNomes{"CAFÉ TORRADO E MOÍDO", "CAFÉ EXTRA FORTE", "CAFÉ EM GRÃOS"};
constexpr std::array cafeMarcas{"PILÃO", "MELITTA", "3 CORAÇÕES", "SANTA CLARA", "CABOCLO"};
constexpr std::array cafeTamanhos{"250G", "500G", "1KG"};
constexpr std::array acucarNomes{"AÇÚCAR REFINADO", "AÇÚCAR CRISTAL", "AÇÚCAR MASCAVO"};
constexpr std::array acucarMarcas{"UNIÃO", "DA BARRA", "CARAVELAS", "GUARANI"};
constexpr std::array acucarTamanhos{"1KG", "2KG", "5KG"};
constexpr std::array oleoNomes{"ÓLEO DE SOJA", "ÓLEO DE GIRASSOL", "AZEITE DE OLIVA EXTRA VIRGEM"};
constexpr std::array oleoMarcas{"SOYA", "LIZA", "COCAMAR", "GALLO"};
constexpr std::array oleoTamanhos{"500ML", "900ML"};
constexpr std::array refriNomes{"REFRIGERANTE COLA", "REFRIGERANTE GUARANÁ", "REFRIGERANTE LARANJA",
                                "REFRIGERANTE LIMÃO"};
constexpr std::array refriMarcas{"COCA-COLA", "ANTARCTICA", "FANTA", "DOLLY", "SPRITE"};
constexpr std::array refriTamanhos{"LATA 350ML", "PET 600ML", "PET 2L"};
constexpr std::array cervejaNomes{"CERVEJA PILSEN", "CERVEJA PURO MALTE", "CERVEJA SEM ÁLCOOL"};
constexpr std::array cervejaMarcas{"SKOL", "BRAHMA", "HEINEKEN", "ITAIPAVA", "AMSTEL"};
constexpr std::array cervejaTamanhos{"LATA 350ML", "LONG NECK 355ML", "GARRAFA 600ML"};
constexpr std::array aguaNomes{"ÁGUA MINERAL SEM GÁS", "ÁGUA MINERAL COM GÁS"};
constexpr std::array aguaMarcas{"CRYSTAL", "BONAFONT", "MINALBA", "SÃO LOURENÇO"};
constexpr std::array aguaTamanhos{"500ML", "1,5L", "5L"};
constexpr std::array leiteNomes{"LEITE UHT INTEGRAL", "LEITE UHT DESNATADO",
                                "LEITE UHT SEMIDESNATADO"};
constexpr std::array leiteMarcas{"ITALAC", "PIRACANJUBA", "PARMALAT", "ITAMBÉ"};
constexpr std::array leiteTamanhos{"1L"};
constexpr std::array biscoitoNomes{"BISCOITO RECHEADO CHOCOLATE", "BISCOITO CREAM CRACKER",
                                   "BISCOITO MAISENA", "BISCOITO WAFER MORANGO"};
constexpr std::array biscoitoMarcas{"NESTLÉ", "MARILAN", "VITARELLA", "PIRAQUÊ", "BAUDUCCO"};
constexpr std::array biscoitoTamanhos{"140G", "200G", "400G"};
constexpr std::array massaNomes{"MACARRÃO ESPAGUETE", "MACARRÃO PARAFUSO", "MACARRÃO PENNE",
                                "MACARRÃO INSTANTÂNEO"};
constexpr std::array massaMarcas{"RENATA", "DONA BENTA", "ADRIA", "BARILLA"};
constexpr std::array massaTamanhos{"85G", "500G", "1KG"};
constexpr std::array sabaoNomes{"SABÃO EM PÓ", "LAVA ROUPAS LÍQUIDO", "AMACIANTE DE ROUPAS"};
constexpr std::array sabaoMarcas{"OMO", "ARIEL", "TIXAN YPÊ", "BRILHANTE", "COMFORT"};
constexpr std::array sabaoTamanhos{"800G", "1,6KG", "2L", "3L"};
constexpr std::array detergenteNomes{"DETERGENTE LÍQUIDO NEUTRO", "DESINFETANTE LAVANDA",
                                     "ÁGUA SANITÁRIA"};
constexpr std::array detergenteMarcas{"YPÊ", "LIMPOL", "MINUANO", "PINHO SOL", "QBOA"};
constexpr std::array detergenteTamanhos{"500ML", "1L", "2L"};
constexpr std::array dentalNomes{"CREME DENTAL", "ESCOVA DENTAL MACIA", "ENXAGUANTE BUCAL"};
constexpr std::array dentalMarcas{"COLGATE", "SORRISO", "CLOSE UP", "ORAL-B"};
constexpr std::array dentalTamanhos{"70G", "90G", "250ML"};
constexpr std::array saboneteNomes{"SABONETE EM BARRA", "SABONETE LÍQUIDO", "XAMPU",
                                   "CONDICIONADOR"};
constexpr std::array sabonetesMarcas{"LUX", "DOVE", "PROTEX", "NIVEA", "SEDA"};
constexpr std::array sabonetesTamanhos{"85G", "250ML", "350ML"};
constexpr std::array papelNomes{"PAPEL HIGIÊNICO FOLHA DUPLA", "PAPEL TOALHA",
                                "GUARDANAPO DE PAPEL"};
constexpr std::array papelMarcas{"NEVE", "PERSONAL", "FLORAL", "SCOTT"};
constexpr std::array papelTamanhos{"C/4", "C/12", "C/50"};
constexpr std::array hortiNomes{"TOMATE ITALIANO", "BANANA PRATA", "BATATA INGLESA", "CEBOLA",
                                "MAÇÃ GALA",       "LARANJA PERA", "ALFACE CRESPA"};
constexpr std::array hortiMarcas{"CEASA", "HORTIFRUTI"};
constexpr std::array hortiTamanhos{"KG", "BANDEJA"};
constexpr std::array carneNomes{"CARNE BOVINA ACÉM", "CARNE BOVINA PATINHO",
                                "FRANGO INTEIRO CONGELADO", "LINGUIÇA TOSCANA",
                                "COXA E SOBRECOXA DE FRANGO"};
constexpr std::array carneMarcas{"FRIBOI", "SADIA", "SEARA", "PERDIGÃO", "AURORA"};
constexpr std::array carneTamanhos{"KG", "BANDEJA 1KG"};
constexpr std::array chocolateNomes{"CHOCOLATE AO LEITE", "CHOCOLATE MEIO AMARGO",
                                    "BOMBOM SORTIDO"};
constexpr std::array chocolateMarcas{"LACTA", "GAROTO", "NESTLÉ", "HERSHEY'S"};
constexpr std::array chocolateTamanhos{"90G", "150G", "250G"};
constexpr std::array pilhaNomes{"PILHA ALCALINA AA", "PILHA ALCALINA AAA", "BATERIA 9V",
                                "LÂMPADA LED 9W"};
constexpr std::array pilhaMarcas{"DURACELL", "ENERGIZER", "RAYOVAC", "PHILIPS"};
constexpr std::array pilhaTamanhos{"C/1", "C/2", "C/4"};

const std::array<Categoria, 20> listaCategorias{{
    {arrozNomes, arrozMarcas, arrozTamanhos, "PCT", "10063021", nullptr, &cestaBasica, 3, 30},
    {feijaoNomes, feijaoMarcas, feijaoTamanhos, "PCT", "07133319", nullptr, &cestaBasica, 4, 18},
    {cafeNomes, cafeMarcas, cafeTamanhos, "PCT", "09012100", "1709600", &tributado, 8, 45},
    {acucarNomes, acucarMarcas, acucarTamanhos, "PCT", "17019900", nullptr, &cestaBasica, 3, 20},
    {oleoNomes, oleoMarcas, oleoTamanhos, "UN", "15079011", nullptr, &tributado12, 5, 40},
    {refriNomes, refriMarcas, refriTamanhos, "UN", "22021000", "0300700", &monofasico, 2, 10},
    {cervejaNomes, cervejaMarcas, cervejaTamanhos, "UN", "22030000", "0302100", &monofasico, 2, 9},
    {aguaNomes, aguaMarcas, aguaTamanhos, "UN", "22011000", "0300300", &substituicao, 1, 8},
    {leiteNomes, leiteMarcas, leiteTamanhos, "UN", "04012010", nullptr, &cestaBasica, 3, 7},
    {biscoitoNomes, biscoitoMarcas, biscoitoTamanhos, "PCT", "19053100", "1705000", &substituicao,
     2, 9},
    {massaNomes, massaMarcas, massaTamanhos, "PCT", "19021900", "1704900", &substituicao, 1, 12},
    {sabaoNomes, sabaoMarcas, sabaoTamanhos, "UN", "34022000", "1100400", &substituicao, 6, 40},
    {detergenteNomes, detergenteMarcas, detergenteTamanhos, "UN", "34022000", "1100500", &tributado,
     2, 15},
    {dentalNomes, dentalMarcas, dentalTamanhos, "UN", "33061000", "2002800", &higiene, 3, 25},
    {saboneteNomes, sabonetesMarcas, sabonetesTamanhos, "UN", "34011190", "2003400", &higiene, 2,
     30},
    {papelNomes, papelMarcas, papelTamanhos, "PCT", "48181000", "2004000", &substituicao, 3, 35},
    {hortiNomes, hortiMarcas, hortiTamanhos, "KG", "07020000", nullptr, &hortifruti, 1, 12},
    {carneNomes, carneMarcas, carneTamanhos, "KG", "02013000", nullptr, &cestaBasica, 12, 60},
    {chocolateNomes, chocolateMarcas, chocolateTamanhos, "UN", "18063210", "1700100", &substituicao,
     3, 25},
    {pilhaNomes, pilhaMarcas, pilhaTamanhos, "UN", "85061019", "1001900", &tributado, 4, 40},
}};

constexpr std::array fornecedores{
    "DISTRIBUIDORA ALIANÇA DE ALIMENTOS LTDA",
    "ATACADÃO PAULISTA COMÉRCIO DE ALIMENTOS LTDA",
    "BEBIDAS SERRA AZUL DISTRIBUIDORA LTDA",
    "COMERCIAL HIGIENE & LIMPEZA NORTE LTDA",
    "FRIGORÍFICO VALE DO PARAÍBA S/A",
    "CEREALISTA BOM GRÃO LTDA",
    "LATICÍNIOS MONTE VERDE LTDA",
    "MERCANTIL SÃO JOSÉ DISTRIBUIÇÃO LTDA",
    "HORTIFRUTI CINTURÃO VERDE LTDA",
    "DOCES E BISCOITOS PRIMAVERA LTDA",
    "ELETRO UTILIDADES CENTRAL LTDA",
    "PAPELARIA E DESCARTÁVEIS RIO BRANCO LTDA",
};

int digito(const QString& texto, qsizetype i) {
    return texto.at(i).digitValue();
}

} // namespace

std::span<const Categoria> categorias() {
    return listaCategorias;
}
std::span<const char* const> nomesFornecedores() {
    return fornecedores;
}

double Aleatorio::valor(double baixo, double alto, int decimais) {
    const double escala = std::pow(10.0, decimais);
    const auto unidadesBaixo = std::int64_t(std::llround(baixo * escala));
    const auto unidadesAlto = std::int64_t(std::llround(alto * escala));
    const auto amplitude = std::uint64_t(unidadesAlto - unidadesBaixo + 1);
    return double(unidadesBaixo + std::int64_t(m_motor() % amplitude)) / escala;
}

int digitoVerificadorGtin(const QString& corpo) {
    int soma = 0;
    for (qsizetype i = 0; i < corpo.size(); ++i) {
        const bool pesaTres = (corpo.size() - 1 - i) % 2 == 0;
        soma += digito(corpo, i) * (pesaTres ? 3 : 1);
    }
    return (10 - soma % 10) % 10;
}

QString cnpjDaBase(const QString& dozeDigitos) {
    QString digitos = dozeDigitos;
    for (int rodada = 0; rodada < 2; ++rodada) {
        int soma = 0;
        int peso = 2;
        for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
            soma += digito(digitos, i) * peso;
            peso = peso == 9 ? 2 : peso + 1;
        }
        const int resto = soma % 11;
        digitos += QString::number(resto < 2 ? 0 : 11 - resto);
    }
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(digitos.mid(0, 2), digitos.mid(2, 3), digitos.mid(5, 3), digitos.mid(8, 4),
             digitos.mid(12, 2));
}

int digitoVerificadorChaveAcesso(const QString& corpo) {
    int soma = 0;
    int peso = 2;
    for (qsizetype i = corpo.size() - 1; i >= 0; --i) {
        soma += digito(corpo, i) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int dv = 11 - soma % 11;
    return dv >= 10 ? 0 : dv;
}

int codigoUf(const QString& uf) {
    static const std::array<std::pair<const char*, int>, 27> codigos{{
        {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17},
        {"MA", 21}, {"PI", 22}, {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27},
        {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32}, {"RJ", 33}, {"SP", 35}, {"PR", 41},
        {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53},
    }};
    for (const auto& [codigo, numero] : codigos) {
        if (uf == QLatin1String(codigo)) return numero;
    }
    return 35;
}

} // namespace DadosDemo
