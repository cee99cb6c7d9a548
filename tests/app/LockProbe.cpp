// Takes the program's single-instance lock and reports: exit 0 when it got it (then waits for
// a line on stdin, holding it), exit 3 when another process holds it.
#include "SingleInstance.h"

#include <QString>
#include <cstdio>

int main() {
    SingleInstance lock(QStringLiteral("Quarvel.exe"));
    if (!lock.acquire()) return 3;
    std::puts("locked");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin)) return 0;
    return 0;
}
