#include "SintegraGerador.h"

#include "ErroAplicacao.h"
#include "SintegraConsulta.h"
#include "SintegraFmt.h"
#include "SintegraRegras.h"
#include "Windows1252.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

TSintegraGerador::TSintegraGerador(const QSqlDatabase& AConn) : FConn(AConn) {}

QString TSintegraGerador::Gerar(const TSintegraOpcoes& Op, const QDateTime& DataIni,
                                const QDateTime& DataFin, const QString& CaminhoArquivo) {
    if (!DataIni.isValid() || !DataFin.isValid())
        throw ErroAplicacao(u"Informe as datas inicial e final do período."_s);
    if (DataIni > DataFin) throw ErroAplicacao(u"Data final menor que a inicial."_s);
    // A relative path would land wherever the program happens to run.
    if (!QDir::isAbsolutePath(CaminhoArquivo) || QFileInfo(CaminhoArquivo).fileName().isEmpty()) {
        throw ErroAplicacao(u"Informe o caminho completo do arquivo Sintegra, com a pasta: \""_s +
                            CaminhoArquivo + u"\"."_s);
    }

    FOp = Op;
    FDataIni = DataIni.date();
    FDataFin = DataFin.date();
    FLinhas.clear();
    m_linhasPorTipo = QList<QStringList>(SintegraQuantidadeDeTipos());
    FContagem.clear();
    FProdutos75.clear();
    m_codigosSem75.clear();
    m_codigosExigidos.clear();

    try {
        Log(u"Carregando emitente..."_s);
        CarregarEmitente();

        Gerar10_11();
        Gerar50_51_53();
        Gerar54_75Itens();
        Gerar60();
        Gerar61();
        Gerar70();
        Gerar74();
        Gerar75Cadastro();
        Gerar88DV();
        Gerar90();
    } catch (...) {
        JuntarLinhas();
        throw;
    }
    JuntarLinhas();

    GravarArquivo(CaminhoArquivo);
    Log(u"Arquivo gerado: "_s + CaminhoArquivo + u" ("_s + QString::number(FLinhas.size()) +
        u" linhas)"_s);
    return CaminhoArquivo;
}

void TSintegraGerador::Log(const QString& Msg) const {
    if (FOnProgresso) FOnProgresso(Msg);
}

void TSintegraGerador::AddLinha(const QString& Tipo, const QString& Linha) {
    const int ordem = SintegraOrdemDoTipo(Tipo);
    if (ordem < 0)
        throw ErroAplicacao(u"Tipo de registro sem lugar no arquivo Sintegra: "_s + Tipo);
    m_linhasPorTipo[ordem].append(Linha);
    ++FContagem[Tipo];
}

void TSintegraGerador::JuntarLinhas() {
    FLinhas.clear();
    for (const QStringList& linhas : std::as_const(m_linhasPorTipo))
        FLinhas += linhas;
    m_linhasPorTipo.clear();
}

QVariantMap TSintegraGerador::Periodo() const {
    return {{u"di"_s, FDataIni}, {u"df"_s, FDataFin}};
}

QString TSintegraGerador::CampoData() const {
    return FOp.FiltrarPorAutorizacao ? u"DATA_AUTORIZACAO"_s : u"DT_EMISSAO"_s;
}

QString TSintegraGerador::CampoData54() const {
    return FOp.FiltrarPorAutorizacao ? u"DT_AUTORIZACAO"_s : u"DT_EMISSAO"_s;
}

void TSintegraGerador::Exigir75(const QString& Cod) {
    const QString chave = Cod.trimmed();
    if (chave.isEmpty() || FProdutos75.contains(chave) || m_codigosExigidos.contains(chave)) return;
    m_codigosExigidos.insert(chave);
    m_codigosSem75.append(chave);
}

void TSintegraGerador::Acrescentar75(const QString& Cod, const QString& NCM, const QString& Desc,
                                     const QString& Unid, double AliqIPI, double AliqICMS) {
    const QString chave = Cod.trimmed();
    if (chave.isEmpty() || FProdutos75.contains(chave)) return;
    FProdutos75.insert(chave);
    AddLinha(u"75"_s,
             FmtReg75(FDataIni, FDataFin, chave, NCM, Desc, Unid, AliqIPI, AliqICMS, 0, 0));
}

void TSintegraGerador::CarregarEmitente() {
    TSintegraConsulta q(
        FConn,
        u"select emi.nome, emi.nome_fanta, emi.cnpj, emi.insc_estad, emi.end_lograd, "
        u"emi.end_numero, emi.end_comple, emi.end_bairro, emi.end_cep, emi.ddd_comer, "
        u"emi.fone_comer, cid.nome as cidade, cid.sigla_uf from tb_emitente emi left join "
        u"tb_cidade_sis cid on cid.id_cidade = emi.id_cidade"_s,
        {});
    if (!q.proxima()) throw ErroAplicacao(u"Emitente não encontrado em TB_EMITENTE."_s);
    const auto campo = [&](QStringView nome) { return q.texto(q.coluna(nome)); };

    FCNPJ = campo(u"CNPJ");
    FIE = campo(u"INSC_ESTAD").trimmed();
    if (FIE.isEmpty()) FIE = u"ISENTO"_s;
    FRazao = campo(u"NOME");
    if (FRazao.trimmed().isEmpty()) FRazao = campo(u"NOME_FANTA");
    FCidade = campo(u"CIDADE");
    FUF = campo(u"SIGLA_UF");
    FEndereco = campo(u"END_LOGRAD");
    FNumero = campo(u"END_NUMERO");
    FCompl = campo(u"END_COMPLE");
    FBairro = campo(u"END_BAIRRO");
    FCEP = campo(u"END_CEP");
    FFone = campo(u"DDD_COMER").trimmed() + SintegraSoDigitos(campo(u"FONE_COMER"));
    FResponsavel = FRazao;
}

void TSintegraGerador::Gerar10_11() {
    AddLinha(u"10"_s, FmtReg10(FCNPJ, FIE, FRazao, FCidade, FUF, FFone, FOp.Convenio, FOp.Natureza,
                               FOp.Finalidade, FDataIni, FDataFin));
    AddLinha(u"11"_s, FmtReg11(FEndereco, FNumero, FCompl, FBairro, FCEP, FResponsavel, FFone));
}

void TSintegraGerador::Gerar90() {
    qsizetype antes = 0;
    for (const QStringList& doTipo : std::as_const(m_linhasPorTipo))
        antes += doTipo.size();
    const QStringList linhas = SintegraLinhas90(FContagem, antes, FCNPJ, FIE);
    for (const QString& linha : linhas)
        AddLinha(u"90"_s, linha);
}

void TSintegraGerador::GravarArquivo(const QString& Caminho) const {
    const QString pasta = QFileInfo(Caminho).absolutePath();
    if (!QDir().mkpath(pasta))
        throw ErroAplicacao(u"Não foi possível criar a pasta \""_s + pasta + u"\"."_s);

    QByteArray conteudo;
    conteudo.reserve(FLinhas.size() * 128);
    for (const QString& linha : FLinhas) {
        conteudo += Windows1252::codificar(linha);
        conteudo += "\r\n";
    }

    // Written beside the target and renamed over it: a failed write leaves no half file.
    QSaveFile arquivo(Caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) != conteudo.size() ||
        !arquivo.commit()) {
        throw ErroAplicacao(u"Não foi possível gravar o arquivo \""_s + Caminho + u"\": "_s +
                            arquivo.errorString());
    }
}
