// The settings writer under test, as a process of its own that tests kill at random moments.
//   gravador_ini <uid|-> laco <quarvel.ini>   removes stale temporaries, then writes the
//                                            counter key over and over, printing "pronto"
//                                            after the first write;
//   gravador_ini <uid|-> ler <quarvel.ini>    removes stale temporaries and prints the counter,
//                                            as the next start of the program would.
// With a uid and root privileges it first becomes that user, since root ignores the
// permissions that decide how the file is written.
#include "ArquivoIni.h"
#include "ErroAplicacao.h"

#include <cstdio>
#include <cstring>
#include <grp.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    if (std::strcmp(argv[1], "-") != 0 && ::getuid() == 0) {
        const auto uid = static_cast<uid_t>(std::atoi(argv[1]));
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) return 3;
    }
    ArquivoIni ini(QString::fromLocal8Bit(argv[3]));
    ini.definirSoDoDono(true);
    ini.limparTemporarios();
    const QString secao = QStringLiteral("config");
    const QString chave = QStringLiteral("contador");
    if (std::strcmp(argv[2], "ler") == 0) {
        std::printf("%s\n", qPrintable(ini.lerTexto(secao, chave, QStringLiteral("?"))));
        return 0;
    }
    try {
        for (bool primeira = true;; primeira = false) {
            ini.gravarInteiro(secao, chave, ini.lerInteiro(secao, chave, 0) + 1);
            if (primeira) {
                std::puts("pronto");
                std::fflush(stdout);
            }
        }
    } catch (const ErroAplicacao& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.mensagem()));
        return 1;
    }
}
