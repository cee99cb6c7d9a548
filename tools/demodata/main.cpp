// quarvel-demodata: creates or fills an embedded ERP database with deterministic demo data
// and, on request, the cloud table `tributos` of a MariaDB/MySQL server.
#include "BancoDados.h"
#include "CriacaoFirebird.h"
#include "DadosDemo.h"
#include "ErroAplicacao.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

std::optional<qint64> numeroOpcao(const QCommandLineParser& leitor, const QString& opcao) {
    bool ok = false;
    const qint64 valor = leitor.value(opcao).toLongLong(&ok);
    if (!ok || valor < 0) return std::nullopt;
    return valor;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicativo(argc, argv);
    QCoreApplication::setApplicationName(u"quarvel-demodata"_s);
    QTextStream saida(stdout);
    QTextStream erro(stderr);

    QCommandLineParser leitor;
    leitor.setApplicationDescription(
        u"Cria (ou completa) um banco Firebird do ERP com dados de demonstração "
        u"determinísticos: as mesmas opções geram sempre os mesmos dados."_s);
    leitor.addHelpOption();
    const QString senhaNuvemPadrao = qEnvironmentVariableIsSet("QUARVEL_CLOUD_PASSWORD")
                                         ? qEnvironmentVariable("QUARVEL_CLOUD_PASSWORD")
                                         : u"quarvel"_s;
    leitor.addOptions({
        {{u"d"_s, u"database"_s},
         u"Arquivo do banco do ERP (criado quando não existe)."_s,
         u"arquivo"_s},
        {u"products"_s, u"Quantidade de produtos (padrão 500)."_s, u"N"_s, u"500"_s},
        {u"purchases"_s, u"Quantidade de notas de compra (padrão 40)."_s, u"M"_s, u"40"_s},
        {u"sales"_s, u"Quantidade de vendas NFC-e (padrão 200)."_s, u"S"_s, u"200"_s},
        {u"seed"_s, u"Semente dos números aleatórios (padrão 1)."_s, u"semente"_s, u"1"_s},
        {u"today"_s, u"Data de referência AAAA-MM-DD (padrão: hoje)."_s, u"data"_s},
        {u"schema"_s, u"Pasta dos scripts DDL do ERP."_s, u"pasta"_s,
         QStringLiteral(QUARVEL_DB_DIR "/erp")},
        {u"user"_s, u"Usuário do Firebird (padrão SYSDBA)."_s, u"usuario"_s, u"SYSDBA"_s},
        {u"password"_s, u"Senha do Firebird (padrão masterkey)."_s, u"senha"_s, u"masterkey"_s},
        {u"cloud"_s, u"Grava também linhas da revenda na tabela tributos da nuvem."_s},
        {u"cloud-host"_s, u"Servidor MySQL/MariaDB (padrão 127.0.0.1)."_s, u"host"_s,
         u"127.0.0.1"_s},
        {u"cloud-port"_s, u"Porta do servidor (padrão 3306)."_s, u"porta"_s, u"3306"_s},
        {u"cloud-database"_s, u"Banco da nuvem (padrão quarvel)."_s, u"banco"_s, u"quarvel"_s},
        {u"cloud-user"_s, u"Usuário da nuvem (padrão quarvel)."_s, u"usuario"_s, u"quarvel"_s},
        {u"cloud-password"_s, u"Senha da nuvem (padrão: $QUARVEL_CLOUD_PASSWORD ou quarvel)."_s,
         u"senha"_s, senhaNuvemPadrao},
        {u"reseller-cnpj"_s, u"CNPJ da revenda nas linhas da nuvem (padrão 11444777000161)."_s,
         u"cnpj"_s, u"11444777000161"_s},
    });
    leitor.process(aplicativo);

    const QString banco = leitor.value(u"database"_s);
    if (banco.isEmpty()) {
        erro << "Informe o arquivo do banco com --database.\n";
        return 2;
    }
    DadosDemo::Opcoes opcoes;
    const auto produtos = numeroOpcao(leitor, u"products"_s);
    const auto compras = numeroOpcao(leitor, u"purchases"_s);
    const auto vendas = numeroOpcao(leitor, u"sales"_s);
    const auto semente = numeroOpcao(leitor, u"seed"_s);
    const auto porta = numeroOpcao(leitor, u"cloud-port"_s);
    if (!produtos || !compras || !vendas || !semente || !porta || *produtos > 10'000'000 ||
        *compras > 10'000'000 || *vendas > 10'000'000 || *porta > 65535) {
        erro << "Quantidades, semente e porta devem ser números inteiros não negativos.\n";
        return 2;
    }
    opcoes.produtos = int(*produtos);
    opcoes.compras = int(*compras);
    opcoes.vendas = int(*vendas);
    opcoes.semente = quint64(*semente);
    if (leitor.isSet(u"today"_s)) {
        opcoes.hoje = QDate::fromString(leitor.value(u"today"_s), Qt::ISODate);
        if (!opcoes.hoje.isValid()) {
            erro << "Data inválida em --today (use AAAA-MM-DD): " << leitor.value(u"today"_s)
                 << "\n";
            return 2;
        }
    }

    try {
        QElapsedTimer cronometro;
        cronometro.start();
        const QString usuario = leitor.value(u"user"_s);
        const QString senha = leitor.value(u"password"_s);
        // The cloud connection first: a wrong cloud setting must not leave the ERP half done.
        QSqlDatabase nuvem;
        if (leitor.isSet(u"cloud"_s)) {
            nuvem = BancoDados::abrirMySql(u"nuvem"_s, leitor.value(u"cloud-host"_s), int(*porta),
                                           leitor.value(u"cloud-database"_s),
                                           leitor.value(u"cloud-user"_s),
                                           leitor.value(u"cloud-password"_s));
        }
        if (!QFileInfo::exists(banco)) {
            criarBancoFirebird(banco, usuario, senha, {leitor.value(u"schema"_s)});
            saida << "Banco criado: " << banco << "\n";
        }
        const QSqlDatabase erp = BancoDados::abrirFirebird(u"erp"_s, banco, usuario, senha);
        const DadosDemo::Resumo resumo = DadosDemo::preencherErp(erp, opcoes);
        saida << "Produtos: " << resumo.produtos << " (" << resumo.identificadores
              << " identificadores)\n"
              << "Notas de compra: " << resumo.compras << " (" << resumo.itensCompra << " itens)\n"
              << "Vendas NFC-e: " << resumo.vendas << " (" << resumo.itensVenda << " itens)\n";
        if (nuvem.isValid()) {
            const int linhas =
                DadosDemo::preencherNuvem(erp, nuvem, opcoes, leitor.value(u"reseller-cnpj"_s));
            saida << "Linhas na nuvem: " << linhas << "\n";
        }
        saida << "Tempo: " << cronometro.elapsed() / 1000.0 << " s\n";
    } catch (const ErroAplicacao& e) {
        erro << e.mensagem() << "\n";
        return 1;
    }
    return 0;
}
