#include "Inicializacao.h"

int main(int argc, char** argv) {
    return ExecutarQuarvel(argc, argv);
}
