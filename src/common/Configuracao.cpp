#include "Configuracao.h"

#include "ArquivoIni.h"
#include "ErroAplicacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

struct Chave {
    const char16_t* nome;
    QString Configuracao::*campo;
    const char16_t* padrao;
};

const Chave kChaves[] = {
    {u"erp_usuario", &Configuracao::erpUsuario, u"SYSDBA"},
    {u"erp_senha", &Configuracao::erpSenha, u""},
    {u"nuvem_servidor", &Configuracao::nuvemServidor, u"127.0.0.1"},
    {u"nuvem_porta", &Configuracao::nuvemPortaTexto, u"3306"},
    {u"nuvem_banco", &Configuracao::nuvemBanco, u"quarvel"},
    {u"nuvem_usuario", &Configuracao::nuvemUsuario, u""},
    {u"nuvem_senha", &Configuracao::nuvemSenha, u""},
    {u"cnpj_fixo", &Configuracao::cnpjFixo, u"11222333000181"},
    {u"copia_destinatario", &Configuracao::copiaDestinatario, u""},
    {u"gateway_url", &Configuracao::gatewayUrl, u""},
    {u"direto_servidor", &Configuracao::diretoServidor, u""},
    {u"direto_chave_admin", &Configuracao::diretoChaveAdmin, u""},
    {u"typebot_url", &Configuracao::typebotUrl, u""},
    {u"ca_certificados", &Configuracao::caCertificados, u""},
    {u"chave_senha", &Configuracao::chaveSenha, u"315062948"},
};

void restringirAoDono(const QString& caminho) {
    constexpr auto outros = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions atuais = QFile::permissions(caminho);
    if (atuais & outros) QFile::setPermissions(caminho, atuais & ~outros);
}

} // namespace

Configuracao Configuracao::carregar(const QString& pastaPrograma) {
    const QString caminho = QDir(pastaPrograma).filePath(nomeArquivo());
    if (QFileInfo::exists(caminho)) restringirAoDono(caminho);
    const ArquivoIni arquivo(caminho);

    Configuracao c;
    for (const Chave& chave : kChaves) {
        const QString nome = QString::fromUtf16(chave.nome);
        const QByteArray variavel = "QUARVEL_" + nome.toUpper().toLatin1();
        c.*chave.campo =
            qEnvironmentVariableIsSet(variavel.constData())
                ? qEnvironmentVariable(variavel.constData())
                : arquivo.lerTexto(u"quarvel"_s, nome, QString::fromUtf16(chave.padrao));
    }
    return c;
}

int Configuracao::nuvemPorta() const {
    int porta = 0;
    if (!ArquivoIni::interpretarInteiro(nuvemPortaTexto, porta) || porta <= 0 || porta > 65535)
        throw ErroAplicacao(u"A porta do servidor da nuvem (nuvem_porta em %1) não é um número "
                            u"de porta válido: \"%2\"."_s.arg(nomeArquivo(), nuvemPortaTexto));
    return porta;
}
