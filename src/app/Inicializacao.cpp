#include "Inicializacao.h"

#include "Configuracao.h"
#include "InstanciaUnica.h"
#include "MensagensJanela.h"
#include "SinaisEncerramento.h"
#include "Tform2.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

bool PedeInicioOculto(const QStringList& argumentos) {
    for (const QString& argumento : argumentos)
        if (argumento.compare(u"/tray"_s, Qt::CaseInsensitive) == 0 ||
            argumento.compare(u"-tray"_s, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QTranslator* InstalarTraducaoQt(QCoreApplication& aplicativo) {
    auto* traducao = new QTranslator(&aplicativo);
    if (traducao->load(u"qtbase_pt_BR"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(traducao))
        return traducao;
    delete traducao;
    return nullptr;
}

int ExecutarQuarvel(int& argc, char** argv) {
    QApplication aplicativo(argc, argv);
    aplicativo.setApplicationName(u"Quarvel"_s);
    InstalarTraducaoQt(aplicativo);

    // Held for the life of the process; the system drops it when the process ends.
    InstanciaUnica instancia(u"Quarvel.exe"_s);
    if (!instancia.adquirir()) {
        MensagensJanela().aviso(u"Aviso"_s, u"O sistema já está aberto!"_s);
        return 0;
    }

    const bool iniciarNaBandeja = PedeInicioOculto(aplicativo.arguments().mid(1));

    const QString pasta = QApplication::applicationDirPath();
    AmbienteJanela ambiente{pasta, Configuracao::carregar(pasta), nullptr,
                            QApplication::applicationFilePath()};
    // Outlives the window, so a second signal still ends the program while the window stops
    // its jobs on the way out.
    SinaisEncerramento sinais;
    Tform2 form2(std::move(ambiente));
    // Logout, shutdown, kill and Ctrl+C end the program as "Sair" does. Installed after the
    // window's creation has tried the ERP database, whose client then put handlers of its own.
    QObject::connect(&sinais, &SinaisEncerramento::encerramentoPedido, &form2, &Tform2::Sair1Click);
    sinais.instalar();
    if (iniciarNaBandeja)
        form2.IrParaBandeja();
    else
        form2.show();
    return aplicativo.exec();
}
