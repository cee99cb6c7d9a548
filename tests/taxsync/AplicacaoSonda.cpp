// A manual apply run as a process of its own, for the tests that kill it in the middle: it
// applies the cloud rows of the test server's database named by its second argument to the
// ERP database file named by its first, and prints each progress line as soon as it comes.
// The server is the one the QUARVEL_TEST_MYSQL_* variables name; the reseller is the tests'.
#include "BancosTeste.h"
#include "ErroAplicacao.h"
#include "Sincronizar.h"

#include <QCoreApplication>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

class SaidaImpressa : public SaidaTributos {
public:
    void limparMemo(Memo) override {}
    void linhaMemo(Memo, const QString&) override {}
    void lbqt(const QString&) override {}
    void lbstatus(const QString& texto) override {
        std::printf("%s\n", texto.toUtf8().constData());
        std::fflush(stdout);
    }
    void tributosBaixados(const TributosNuvem&) override {}
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList argumentos = app.arguments();
    if (argumentos.size() != 3) {
        std::fprintf(stderr, "uso: aplicacao_sonda BANCO_ERP BANCO_NUVEM\n");
        return 2;
    }
    DadosTarefa dados;
    dados.erp = {argumentos[1], ApoioTeste::BancoErp::usuario(), ApoioTeste::BancoErp::senha()};
    dados.nuvem = {ApoioTeste::BancoNuvem::servidor(), ApoioTeste::BancoNuvem::porta(),
                   argumentos[2], ApoioTeste::BancoNuvem::usuario(),
                   ApoioTeste::BancoNuvem::senha()};
    dados.cnpjRevenda = u"11444777000161"_s;
    dados.simples = u"S"_s;
    SaidaImpressa saida;
    bool verificado = true;
    try {
        Sincronizar(0, dados, verificado, saida);
    } catch (const ErroAplicacao& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
