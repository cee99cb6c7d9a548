#pragma once

#include <QString>
#include <cstdint>
#include <random>
#include <span>

// What the demo products are made of: categories of a Brazilian supermarket with their
// names, brands, sizes and fiscal profile, and the number helpers of Brazilian documents.
namespace DemoData {

struct FiscalProfile {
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

struct Category {
    std::span<const char* const> names;
    std::span<const char* const> brands;
    std::span<const char* const> sizes;
    const char* unit;
    const char* ncm;
    const char* cest; // nullptr: no CEST
    const FiscalProfile* profile;
    double minCost;
    double maxCost;
};

std::span<const Category> categories();
std::span<const char* const> supplierNames();

// mt19937_64 gives the same sequence on every platform; the helpers below use only it.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_engine(seed) {}
    int below(int n) { return n <= 0 ? 0 : int(m_engine() % std::uint64_t(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }
    // A value between low and high with `decimals` decimals.
    double amount(double low, double high, int decimals);
    template <typename T> const T& pick(std::span<const T> items) {
        return items[std::size_t(below(int(items.size())))];
    }
    std::uint64_t raw() { return m_engine(); }

private:
    std::mt19937_64 m_engine;
};

// The random numbers of one kind of row (products, purchases ...): independent streams, so
// that asking for more rows of one kind changes none of another.
inline Random randomStream(std::uint64_t seed, std::uint64_t stream) {
    return Random(seed * 0x9E3779B97F4A7C15ULL + stream);
}

// Check digit of a GTIN (EAN-13, DUN-14) body.
int gtinCheckDigit(const QString& body);
// A CNPJ with its check digits, formatted "00.000.000/0000-00", from its first 12 digits.
QString cnpjFromBase(const QString& twelveDigits);
// Check digit (module 11) of an NF-e access key body of 43 digits.
int accessKeyCheckDigit(const QString& body);
// The state's code in access keys (35 for SP).
int stateCode(const QString& uf);

} // namespace DemoData
