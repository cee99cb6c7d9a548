// Watches the end signals as the program does and reports: prints "pronto" once they are
// watched, then the number of the signal that asked it to end, and ends normally. With the
// argument "teimoso" it reports but does not end, as a program that cannot end at once.
#include "SinaisEncerramento.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication aplicativo(argc, argv);
    const bool teimoso = argc > 1 && std::strcmp(argv[1], "teimoso") == 0;
    SinaisEncerramento sinais;
    QObject::connect(&sinais, &SinaisEncerramento::encerramentoPedido, [teimoso](int sinal) {
        std::printf("%d\n", sinal);
        std::fflush(stdout);
        if (!teimoso) QCoreApplication::quit();
    });
    if (!sinais.instalar()) return 2;
    std::puts("pronto");
    std::fflush(stdout);
    return aplicativo.exec();
}
