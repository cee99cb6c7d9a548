#pragma once

#include <QString>
#include <cstdint>
#include <random>
#include <span>

// What the demo products are made of: categories of a Brazilian supermarket with their
// names, brands, sizes and fiscal profile, and the number helpers of Brazilian documents.
namespace DadosDemo {

struct PerfilFiscal {
    const char* idCti;  // ICMS/ISS rate code (NF-e and consumer documents alike)
    const char* cst;    // CST of ICMS with its origin digit
    const char* csosn;  // CSOSN (Simples Nacional)
    const char* cfop;   // CFOP of consumer documents
    const char* cfopNf; // CFOP of NF-e
    const char* cstPisCofins;
    double pis;
    double cofins;
    const char* classTrib; // IBS/CBS classification code
};

struct Categoria {
    std::span<const char* const> nomes;
    std::span<const char* const> marcas;
    std::span<const char* const> tamanhos;
    const char* unidade;
    const char* ncm;
    const char* cest; // nullptr: no CEST
    const PerfilFiscal* perfil;
    double custoMinimo;
    double custoMaximo;
};

std::span<const Categoria> categorias();
std::span<const char* const> nomesFornecedores();

// mt19937_64 gives the same sequence on every platform; the helpers below use only it.
class Aleatorio {
public:
    explicit Aleatorio(std::uint64_t semente) : m_motor(semente) {}
    int abaixoDe(int n) { return n <= 0 ? 0 : int(m_motor() % std::uint64_t(n)); }
    int entre(int baixo, int alto) { return baixo + abaixoDe(alto - baixo + 1); }
    bool chance(int percentual) { return abaixoDe(100) < percentual; }
    // A value between low and high with `decimais` decimals.
    double valor(double baixo, double alto, int decimais);
    template <typename T> const T& escolher(std::span<const T> itens) {
        return itens[std::size_t(abaixoDe(int(itens.size())))];
    }
    std::uint64_t bruto() { return m_motor(); }

private:
    std::mt19937_64 m_motor;
};

// The random numbers of one kind of row (products, purchases ...): independent streams, so
// that asking for more rows of one kind changes none of another.
inline Aleatorio fluxoAleatorio(std::uint64_t semente, std::uint64_t fluxo) {
    return Aleatorio(semente * 0x9E3779B97F4A7C15ULL + fluxo);
}

// Check digit of a GTIN (EAN-13, DUN-14) body.
int digitoVerificadorGtin(const QString& corpo);
// A CNPJ with its check digits, formatted "00.000.000/0000-00", from its first 12 digits.
QString cnpjDaBase(const QString& dozeDigitos);
// Check digit (module 11) of an NF-e access key body of 43 digits.
int digitoVerificadorChaveAcesso(const QString& corpo);
// The state's code in access keys (35 for SP).
int codigoUf(const QString& uf);

} // namespace DadosDemo
