#include "CadeiaConfiguracao.h"

#include "ArquivoIni.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

void escrever(const QString& caminho, const char* conteudo) {
    if (!conteudo) return; // no such file
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

QByteArray ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

struct Caso {
    const char* nome;
    const char* quarvel; // nullptr: the file does not exist
    const char* brelta;
    const char* lodrin;
    const char* caminhoEsperado;
    const char* quarvelDepois;
};

const Caso kCasos[] = {
    {"own path wins and is written back", "[FB]\nDatabase= /erp/a.fdb \n[config]\ncnpj=1\n",
     "[FB]\nDatabase=/erp/b.fdb\n", "[FB]\nDatabase=/erp/c.fdb\n", "/erp/a.fdb",
     "[FB]\nDatabase=/erp/a.fdb\n[config]\ncnpj=1\n"},
    {"brelta fills a missing path", "[config]\ncnpj=1\n", "[fb]\nDATABASE=srv:/erp/b.fdb\n",
     "[FB]\nDatabase=/erp/c.fdb\n", "srv:/erp/b.fdb",
     "[config]\ncnpj=1\n[FB]\nDatabase=srv:/erp/b.fdb\n"},
    {"an empty value counts as missing", "[FB]\nDatabase=\n[config]\ncnpj=1\n", nullptr,
     "[FB]\nDatabase=\"/erp/c.fdb\"\n", "/erp/c.fdb",
     "[FB]\nDatabase=/erp/c.fdb\n[config]\ncnpj=1\n"},
    {"no path anywhere writes nothing", nullptr, "[FB]\n", nullptr, "", "<no file>"},
    {"cnpj set: lodrin is not read for the migration", "[config]\ncnpj=99\n", nullptr,
     "[config]\ncnpj=1\nempresa=Velha\nremetente=r@x\n", "", "[config]\ncnpj=99\n"},
    {"lodrin with empresa only: empty cnpj and remetente are written",
     "[FB]\nDatabase=/erp/a.fdb\n", nullptr, "[config]\nempresa=Loja Velha\n", "/erp/a.fdb",
     "[FB]\nDatabase=/erp/a.fdb\n[config]\ncnpj=\nempresa=Loja Velha\nremetente=\n"},
    {"a filled empresa is kept", "[config]\nempresa=Minha\n", nullptr,
     "[config]\ncnpj=12.345\nempresa=Velha\nremetente=r@x\n", "",
     "[config]\nempresa=Minha\ncnpj=12.345\nremetente=r@x\n"},
};

} // namespace

TEST(CadeiaConfiguracao, CadeiaDeCaminhosEMigracao) {
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir pasta;
        const QDir d(pasta.path());
        escrever(d.filePath(u"quarvel.ini"_s), c.quarvel);
        escrever(d.filePath(u"brelta.ini"_s), c.brelta);
        escrever(d.filePath(u"lodrin.ini"_s), c.lodrin);

        ArquivoIni ini(d.filePath(u"quarvel.ini"_s));
        const ArquivoIni brelta(d.filePath(u"brelta.ini"_s));
        EXPECT_EQ(LocalizarBancoErp(ini, brelta, pasta.path()),
                  QString::fromUtf8(c.caminhoEsperado));
        MigrarConfiguracaoAntiga(ini, pasta.path());
        EXPECT_EQ(ler(d.filePath(u"quarvel.ini"_s)), QByteArray(c.quarvelDepois));
    }
}

TEST(CadeiaConfiguracao, MigracaoRodaDeNovoEnquantoOCnpjFicaVazio) {
    QTemporaryDir pasta;
    const QDir d(pasta.path());
    escrever(d.filePath(u"lodrin.ini"_s), "[config]\nempresa=Loja\n");
    ArquivoIni ini(d.filePath(u"quarvel.ini"_s));
    MigrarConfiguracaoAntiga(ini, pasta.path());
    escrever(d.filePath(u"lodrin.ini"_s), "[config]\ncnpj=7\nempresa=Outra\n");
    MigrarConfiguracaoAntiga(ini, pasta.path());
    EXPECT_EQ(ini.lerTexto(u"config"_s, u"cnpj"_s), u"7"_s);
    EXPECT_EQ(ini.lerTexto(u"config"_s, u"empresa"_s), u"Loja"_s);
}
