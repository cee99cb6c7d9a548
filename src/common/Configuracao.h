#pragma once

#include <QString>

// Values that stay out of quarvel.ini: credentials, servers and fixed numbers. They live in
// "quarvel.conf" beside the executable (section [quarvel], readable by its owner only) and
// each can be overridden by an environment variable QUARVEL_ + the key in upper case
// (QUARVEL_ERP_SENHA for erp_senha), so tests and the demo point the program at their own
// servers. None of them is ever logged or shown.
class Configuracao {
public:
    static QString nomeArquivo() { return QStringLiteral("quarvel.conf"); }

    // Reads the file in `pastaPrograma` (a missing file gives the defaults) and the
    // environment. Narrows a file that others may read to its owner.
    static Configuracao carregar(const QString& pastaPrograma);

    QString erpUsuario;
    QString erpSenha;
    QString nuvemServidor;
    QString nuvemPortaTexto;
    QString nuvemBanco;
    QString nuvemUsuario;
    QString nuvemSenha;
    QString cnpjFixo;          // the fourteen-digit company number fixed in the system
    QString copiaDestinatario; // the fixed copy recipient of the package e-mail
    QString gatewayUrl;        // base URL of the WhatsApp gateway
    QString diretoServidor;    // host of the direct gateway server
    QString diretoChaveAdmin;  // its administration key
    QString typebotUrl;        // Typebot viewer URL
    QString caCertificados;    // extra CA certificates (PEM file) trusted besides the system's
    QString chaveSenha;        // key of the stored e-mail password's scrambled form

    // The cloud server's port; raises ErroAplicacao naming the key when it is not a port number.
    int nuvemPorta() const;
};
