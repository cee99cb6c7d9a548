// Takes the program's single-instance lock and reports: exit 0 when it got it (then waits for
// a line on stdin, holding it), exit 3 when another process holds it.
#include "InstanciaUnica.h"

#include <QString>
#include <cstdio>

int main() {
    InstanciaUnica trava(QStringLiteral("Quarvel.exe"));
    if (!trava.adquirir()) return 3;
    std::puts("locked");
    std::fflush(stdout);
    char linha[16];
    if (!std::fgets(linha, sizeof linha, stdin)) return 0;
    return 0;
}
