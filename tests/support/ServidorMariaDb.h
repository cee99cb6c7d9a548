#pragma once

#include <QTemporaryDir>

// Test support for programs that run outside CTest (the benchmarks).
namespace ApoioTeste {

// A MariaDB server of the program's own, started by scripts/mariadb.sh on a free loopback
// port in a temporary folder, and stopped when the object goes. It sets the
// QUARVEL_TEST_MYSQL_* variables, so BancoNuvem uses it. Throws std::runtime_error when
// the script fails.
class ServidorMariaDbPrivado {
public:
    ServidorMariaDbPrivado();
    ~ServidorMariaDbPrivado();
    ServidorMariaDbPrivado(const ServidorMariaDbPrivado&) = delete;
    ServidorMariaDbPrivado& operator=(const ServidorMariaDbPrivado&) = delete;

private:
    QTemporaryDir m_pasta;
};

} // namespace ApoioTeste
