#include "DadosDemo.h"

#include "BancoDados.h"
#include "CatalogoDemo.h"
#include "ErroAplicacao.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace DadosDemo {
namespace {

enum Fluxo : std::uint64_t { Produtos = 1, Compras = 2, Vendas = 3, Fornecedores = 5 };

Aleatorio fluxoDe(const Opcoes& opcoes, Fluxo fluxo) {
    return fluxoAleatorio(opcoes.semente, fluxo);
}

double arredondar2(double valor) {
    return std::round(valor * 100.0) / 100.0;
}

int escalar(const QSqlDatabase& banco, const QString& sql) {
    QSqlQuery q = BancoDados::executar(banco, sql);
    return q.next() ? q.value(0).toInt() : 0;
}

QString digitos(Aleatorio& rng, int quantidade) {
    QString texto;
    for (int i = 0; i < quantidade; ++i)
        texto += QChar(u'0' + rng.abaixoDe(10));
    return texto;
}

QString comDigitoVerificador(const QString& corpo) {
    return corpo + QString::number(digitoVerificadorGtin(corpo));
}

QString soDigitos(QString texto) {
    texto.removeIf([](QChar c) { return !c.isDigit(); });
    return texto;
}

// NF-e access key: state, year and month, issuer's CNPJ, model, series, number, emission
// type, random code and check digit.
QString chaveAcesso(Aleatorio& rng, const QString& uf, const QDate& data, const QString& cnpj,
                    const QString& modelo, int serie, int numero) {
    const QString corpo = u"%1%2%3%4%5%6%7%8"_s.arg(codigoUf(uf), 2, 10, QChar(u'0'))
                              .arg(data.toString(u"yyMM"_s), soDigitos(cnpj), modelo)
                              .arg(serie, 3, 10, QChar(u'0'))
                              .arg(numero, 9, 10, QChar(u'0'))
                              .arg(u"1"_s, digitos(rng, 8));
    return corpo + QString::number(digitoVerificadorChaveAcesso(corpo));
}

QByteArray logoPng() {
    QImage imagem(240, 120, QImage::Format_ARGB32);
    imagem.fill(QColor(0x1B, 0x5E, 0x20));
    QPainter pintor(&imagem);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(QColor(0xFF, 0xC1, 0x07));
    pintor.drawEllipse(QPointF(60, 60), 42, 42);
    pintor.setBrush(Qt::white);
    pintor.drawRoundedRect(QRectF(118, 34, 100, 16), 6, 6);
    pintor.drawRoundedRect(QRectF(118, 62, 72, 16), 6, 6);
    pintor.setBrush(QColor(0x1B, 0x5E, 0x20));
    pintor.drawEllipse(QPointF(60, 60), 18, 18);
    pintor.end();
    QByteArray png;
    QBuffer memoria(&png);
    memoria.open(QIODevice::WriteOnly);
    imagem.save(&memoria, "PNG");
    return png;
}

const QString cnpjEmitente = cnpjDaBase(u"114447770001"_s);

void garantirEmitente(const QSqlDatabase& banco) {
    if (escalar(banco, u"select count(*) from tb_emitente"_s) == 0) {
        BancoDados::Instrucao(banco,
                              u"insert into tb_emitente (id_emitente, nome, nome_fanta, cnpj, "
                              u"insc_estad, insc_munic, end_tipo, end_lograd, end_numero, "
                              u"end_comple, end_bairro, end_cep, id_cidade, ddd_comer, "
                              u"fone_comer, ddd_celul, fone_celul, email_cont, logo, simples) "
                              u"values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                              u"?, ?)"_s)
            .executar({1,
                       u"SUPERMERCADO BOA VISTA LTDA"_s,
                       u"MERCADO BOA VISTA"_s,
                       cnpjEmitente,
                       u"244.123.456.119"_s,
                       u"1.234.567-8"_s,
                       u"RUA"_s,
                       u"DAS PALMEIRAS"_s,
                       u"1250"_s,
                       u"LOJA 2"_s,
                       u"CENTRO"_s,
                       u"13010-050"_s,
                       2,
                       u"19"_s,
                       u"3232-4455"_s,
                       u"19"_s,
                       u"99876-5432"_s,
                       u"contato@mercadoboavista.com.br"_s,
                       logoPng(),
                       u"S"_s});
    }
    BancoDados::executar(banco,
                         u"update or insert into tb_parametro (informacao, conteudo) values "
                         u"('Norvask_MSG_RODAPE_PED', :conteudo) matching (informacao)"_s,
                         {{u"conteudo"_s, u"Obrigado pela preferência! Trocas somente com o cupom "
                                          u"fiscal em até 7 dias."_s}});
}

void garantirFornecedores(const QSqlDatabase& banco, const Opcoes& opcoes) {
    if (escalar(banco, u"select count(*) from tb_fornecedor"_s) > 0) return;
    Aleatorio rng = fluxoDe(opcoes, Fornecedores);
    BancoDados::Instrucao insercao(banco,
                                   u"insert into tb_fornecedor (id_fornec, nome, nome_fanta, "
                                   u"cnpj, insc_estad, id_cidade) values (?, ?, ?, ?, ?, ?)"_s);
    const auto nomes = nomesFornecedores();
    for (std::size_t i = 0; i < nomes.size(); ++i) {
        const QString nome = QString::fromUtf8(nomes[i]);
        insercao.executar({int(i + 1), nome, nome.section(u' ', 0, 1),
                           cnpjDaBase(digitos(rng, 8) + u"0001"_s), digitos(rng, 12),
                           rng.entre(1, 27)});
    }
}

struct IdsClasse {
    QHash<QString, int> porCodigo;
    QVariant de(const char* codigo) const {
        const auto it = porCodigo.find(QString::fromLatin1(codigo));
        return it == porCodigo.end() ? QVariant() : QVariant(*it);
    }
};

IdsClasse carregarIdsClasse(const QSqlDatabase& banco) {
    IdsClasse ids;
    QSqlQuery q =
        BancoDados::executar(banco, u"select cod_class_trib, id_class_trib from tb_class_trib"_s);
    while (q.next())
        ids.porCodigo.insert(q.value(0).toString().trimmed(), q.value(1).toInt());
    return ids;
}

// A barcode unique per identifier: "789", nine digits that no two identifiers share, and the
// check digit. The nine digits run through the numbers in an order fixed by the seed.
QString ean13(std::uint64_t semente, int identificador) {
    const std::uint64_t noveDigitos =
        (semente * 104729ULL + std::uint64_t(identificador) * 387420489ULL) % 1000000000ULL;
    return comDigitoVerificador(u"789%1"_s.arg(noveDigitos, 9, 10, QChar(u'0')));
}

QVariant talvez(Aleatorio& rng, int percentual, const QVariant& valor) {
    return rng.chance(percentual) ? valor : QVariant();
}

int adicionarProdutos(const QSqlDatabase& banco, const Opcoes& opcoes, const QDate& hoje,
                      Resumo& resumo) {
    Aleatorio rng = fluxoDe(opcoes, Produtos);
    const IdsClasse classes = carregarIdsClasse(banco);
    int idProduto = escalar(banco, u"select coalesce(max(id_estoque), 0) from tb_estoque"_s);
    int identificador =
        escalar(banco, u"select coalesce(max(id_identificador), 0) from tb_est_identificador"_s);

    BancoDados::Instrucao estoque(
        banco,
        u"insert into tb_estoque (id_estoque, descricao, unidade, id_cti, id_cti_cfe, pis, "
        u"cofins, cst_pis, cst_cofins, cfop, cfop_nf, prc_custo, prc_venda, qtd_atual, ativo, "
        u"dt_cadastro) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    BancoDados::Instrucao ident(banco, u"insert into tb_est_identificador (id_identificador, "
                                       u"id_estoque, cod_barra) values (?, ?, ?)"_s);
    BancoDados::Instrucao produto(banco,
                                  u"insert into tb_est_produto (id_identificador, cst, csosn, "
                                  u"cst_cfe, csosn_cfe, cod_ncm, cod_cest, marca, peso_liq) "
                                  u"values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    BancoDados::Instrucao tributos(
        banco, u"insert into tb_est_tributos (id_estoque, id_class_trib, diferimento_cbs, "
               u"cod_cred_presu_cbs, aliq_cred_presu_cbs, diferimento_ibs_uf, diferimento_ibs_mun, "
               u"cod_cred_presu_ibs, aliq_cred_presu_ibs, id_class_trib_regular, "
               u"deduz_cred_presu_cbs, deduz_cred_presu_ibs, ind_bem_movel_usado) "
               u"values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    BancoDados::Instrucao tributosNfce(
        banco, u"insert into tb_est_tributos_nfce (id_estoque, id_class_trib, diferimento_cbs, "
               u"diferimento_ibs_uf, diferimento_ibs_mun) values (?, ?, ?, ?, ?)"_s);

    const auto catalogo = categorias();
    for (int p = 0; p < opcoes.produtos; ++p) {
        const Categoria& categoria = rng.escolher(catalogo);
        const PerfilFiscal& fiscal = *categoria.perfil;
        const QString marca = QString::fromUtf8(rng.escolher(categoria.marcas));
        const QString descricao =
            u"%1 %2 %3"_s.arg(QString::fromUtf8(rng.escolher(categoria.nomes)), marca,
                              QString::fromUtf8(rng.escolher(categoria.tamanhos)));
        const double custo = rng.valor(categoria.custoMinimo, categoria.custoMaximo, 2);
        const double preco = arredondar2(custo * rng.valor(1.15, 1.9, 2));
        const bool porPeso = QLatin1String(categoria.unidade) == "KG"_L1;
        const double quantidade = porPeso ? rng.valor(0, 250, 3) : rng.entre(0, 400);
        ++idProduto;
        estoque.executar({idProduto, descricao.left(120), QString::fromLatin1(categoria.unidade),
                          QString::fromLatin1(fiscal.idCti), QString::fromLatin1(fiscal.idCti),
                          fiscal.pis, fiscal.cofins, QString::fromLatin1(fiscal.cstPisCofins),
                          QString::fromLatin1(fiscal.cstPisCofins),
                          QString::fromLatin1(fiscal.cfop), QString::fromLatin1(fiscal.cfopNf),
                          custo, preco, quantidade, rng.chance(97) ? u"S"_s : u"N"_s,
                          hoje.addDays(-rng.entre(30, 2000))});
        ++resumo.produtos;

        // Most products carry one EAN-13; some a second (box) code, some an internal
        // scale code shorter than 13 characters, a few none at all.
        QVariantList codigosBarras;
        const int tipo = rng.abaixoDe(100);
        const QString ean = ean13(opcoes.semente, identificador + 1);
        if (tipo < 3)
            codigosBarras = {QVariant()};
        else if (tipo < 6)
            codigosBarras = {u"2%1"_s.arg(digitos(rng, 7))};
        else if (tipo < 12)
            codigosBarras = {ean, comDigitoVerificador(u"1"_s + ean.left(12))};
        else
            codigosBarras = {ean};
        for (const QVariant& codigoBarras : codigosBarras) {
            ++identificador;
            ident.executar({identificador, idProduto, codigoBarras});
            produto.executar(
                {identificador, QString::fromLatin1(fiscal.cst), QString::fromLatin1(fiscal.csosn),
                 QString::fromLatin1(fiscal.cst), QString::fromLatin1(fiscal.csosn),
                 QString::fromLatin1(categoria.ncm),
                 categoria.cest ? QVariant(QString::fromLatin1(categoria.cest)) : QVariant(),
                 marca.left(30), porPeso ? 1.0 : rng.valor(0.05, 5, 3)});
            ++resumo.identificadores;
        }

        if (rng.chance(35)) {
            const bool credito = rng.chance(20);
            tributos.executar({idProduto, classes.de(fiscal.classTrib),
                               rng.chance(15) ? QVariant(rng.valor(0, 100, 2)) : QVariant(0.0),
                               credito ? QVariant(u"CP%1"_s.arg(digitos(rng, 2))) : QVariant(),
                               credito ? QVariant(rng.valor(0.5, 5, 2)) : QVariant(),
                               talvez(rng, 40, 0.0), talvez(rng, 40, 0.0),
                               credito ? QVariant(u"CP%1"_s.arg(digitos(rng, 2))) : QVariant(),
                               credito ? QVariant(rng.valor(0.5, 5, 2)) : QVariant(),
                               rng.chance(10) ? classes.de("000001") : QVariant(),
                               rng.chance(80) ? u"N"_s : u"S"_s, rng.chance(80) ? u"N"_s : u"S"_s,
                               talvez(rng, 50, u"N"_s)});
            if (rng.chance(70)) {
                tributosNfce.executar({idProduto, classes.de(fiscal.classTrib),
                                       talvez(rng, 50, 0.0), talvez(rng, 50, 0.0),
                                       talvez(rng, 50, 0.0)});
            }
        }
    }
    return idProduto;
}

// The identifiers with a barcode that purchases and sales pick from.
struct ItemVendavel {
    int identificador;
    double custo;
    double preco;
    QString cfop;
    QString csosn;
    bool porPeso;
};

std::vector<ItemVendavel> carregarVendaveis(const QSqlDatabase& banco) {
    std::vector<ItemVendavel> itens;
    QSqlQuery q = BancoDados::executar(banco, u"select id_identificador, coalesce(prc_custo, 0), "
                                              u"coalesce(prc_venda, 0), cfop, csosn_cfe, unidade "
                                              u"from v_estoque where cod_barra is not null "
                                              u"order by id_identificador"_s);
    while (q.next()) {
        itens.push_back({q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDouble(),
                         q.value(3).toString(), q.value(4).toString(),
                         q.value(5).toString() == u"KG"_s});
    }
    return itens;
}

void adicionarCompras(const QSqlDatabase& banco, const Opcoes& opcoes, const QDate& hoje,
                      const std::vector<ItemVendavel>& itens, Resumo& resumo) {
    if (opcoes.compras <= 0) return;
    Aleatorio rng = fluxoDe(opcoes, Compras);
    struct Fornecedor {
        int id;
        QString cnpj;
        QString uf;
    };
    std::vector<Fornecedor> fornecedores;
    {
        QSqlQuery q =
            BancoDados::executar(banco, u"select f.id_fornec, f.cnpj, c.sigla_uf from "
                                        u"tb_fornecedor f left join tb_cidade_sis c on "
                                        u"c.id_cidade = f.id_cidade order by f.id_fornec"_s);
        while (q.next()) {
            fornecedores.push_back(
                {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
        }
    }
    int nota = escalar(banco, u"select coalesce(max(id_nfcompra), 0) from tb_nfcompra"_s);
    int idItem = escalar(banco, u"select coalesce(max(id_nfcitem), 0) from tb_nfc_item"_s);
    BancoDados::Instrucao cabecalho(
        banco, u"insert into tb_nfcompra (id_nfcompra, id_fornec, id_natope, nf_numero, nf_serie, "
               u"nf_modelo, dt_emissao, dt_entrada, vlr_total, nfe_origem, status) "
               u"values (?, ?, ?, ?, ?, '55', ?, ?, 0, ?, ?)"_s);
    BancoDados::Instrucao item(
        banco, u"insert into tb_nfc_item (id_nfcitem, id_nfcompra, id_identificador, qtd_item, "
               u"vlr_unit, vlr_total, vlr_frete, vlr_seguro, vlr_despesa, vlr_desc, vlr_icm_deso, "
               u"cfop, consultar_imendes, num_item) values (?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, "
               u"?)"_s);
    BancoDados::Instrucao total(banco,
                                u"update tb_nfcompra set vlr_total = ? where id_nfcompra = ?"_s);

    for (int n = 0; n < opcoes.compras; ++n) {
        // The first invoice and about a quarter of the others were entered in the last ten
        // days: those are the ones the robot looks at.
        const bool recente = n == 0 || rng.chance(25);
        const QDate lancada = hoje.addDays(-(recente ? rng.entre(0, 9) : rng.entre(11, 120)));
        const QDate emitida = lancada.addDays(-rng.entre(0, 5));
        const Fornecedor& fornecedor =
            fornecedores[std::size_t(rng.abaixoDe(int(fornecedores.size())))];
        const bool interestadual = fornecedor.uf != u"SP"_s;
        const int numero = rng.entre(1, 999999);
        const int status = rng.abaixoDe(100);
        ++nota;
        cabecalho.executar(
            {nota, fornecedor.id, interestadual ? 5 : 3, numero, u"1"_s, emitida, lancada,
             chaveAcesso(rng, fornecedor.uf, emitida, fornecedor.cnpj, u"55"_s, 1, numero),
             status < 92   ? u"F"_s
             : status < 96 ? u"A"_s
                           : u"C"_s});
        ++resumo.compras;

        double soma = 0;
        const int linhas = itens.empty() ? 0 : rng.entre(1, 15);
        for (int l = 0; l < linhas; ++l) {
            const ItemVendavel& produto = itens[std::size_t(rng.abaixoDe(int(itens.size())))];
            const double quantidade = produto.porPeso ? rng.valor(1, 60, 3) : rng.entre(1, 48);
            const double totalLinha = arredondar2(quantidade * produto.custo);
            const double frete = rng.chance(20) ? rng.valor(0.5, 15, 2) : 0.0;
            const double desconto = rng.chance(15) ? arredondar2(totalLinha * 0.05) : 0.0;
            const bool st = produto.cfop == u"5405"_s;
            ++idItem;
            item.executar(
                {idItem, nota, produto.identificador, quantidade, produto.custo, totalLinha, frete,
                 desconto, QVariant(),
                 interestadual ? (st ? u"2403"_s : u"2102"_s) : (st ? u"1403"_s : u"1102"_s),
                 rng.chance(60) ? u"S"_s : u"N"_s, l + 1});
            soma += totalLinha + frete - desconto;
            ++resumo.itensCompra;
        }
        total.executar({arredondar2(soma), nota});
    }
}

void adicionarVendas(const QSqlDatabase& banco, const Opcoes& opcoes, const QDate& hoje,
                     const std::vector<ItemVendavel>& itens, Resumo& resumo) {
    if (opcoes.vendas <= 0) return;
    Aleatorio rng = fluxoDe(opcoes, Vendas);
    int venda = escalar(banco, u"select coalesce(max(id_nfvenda), 0) from tb_nfvenda"_s);
    int idItem = escalar(banco, u"select coalesce(max(id_nfvitem), 0) from tb_nfv_item"_s);
    int numero = escalar(
        banco, u"select coalesce(max(nf_numero), 0) from tb_nfvenda where nf_modelo = '65'"_s);
    BancoDados::Instrucao cabecalho(
        banco, u"insert into tb_nfvenda (id_nfvenda, nf_numero, nf_serie, nf_modelo, dt_emissao, "
               u"id_natope, vlr_total, id_nfe, protocolo, status, dt_autorizacao) "
               u"values (?, ?, '1', '65', ?, 1, 0, ?, ?, ?, ?)"_s);
    BancoDados::Instrucao item(
        banco,
        u"insert into tb_nfv_item (id_nfvitem, id_nfvenda, id_identificador, qtd_item, "
        u"vlr_unit, vlr_total, vlr_custo, vlr_medio, vlr_frete, vlr_seguro, vlr_despesa, "
        u"vlr_desc, cfop, csosn, num_item) values (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?, ?, "
        u"?)"_s);
    BancoDados::Instrucao total(banco,
                                u"update tb_nfvenda set vlr_total = ? where id_nfvenda = ?"_s);

    for (int n = 0; n < opcoes.vendas; ++n) {
        const QDate emitida = hoje.addDays(-rng.entre(0, 59));
        const int tipo = rng.abaixoDe(100);
        const int status = tipo < 95 ? 100 : tipo < 98 ? 101 : 102;
        ++venda;
        ++numero;
        const QString chave = chaveAcesso(rng, u"SP"_s, emitida, cnpjEmitente, u"65"_s, 1, numero);
        const QVariant protocolo =
            status == 102 ? QVariant()
                          : QVariant(u"135%1%2"_s.arg(emitida.toString(u"yy"_s), digitos(rng, 10)));
        // A voided number was never authorised.
        const QVariant autorizada =
            status == 102
                ? QVariant()
                : QVariant(QDateTime(emitida, QTime(8, 0).addSecs(rng.abaixoDe(12 * 3600))));
        cabecalho.executar({venda, numero, emitida, chave, protocolo, status, autorizada});
        ++resumo.vendas;

        double soma = 0;
        const int linhas = itens.empty() ? 0 : rng.entre(1, 8);
        for (int l = 0; l < linhas; ++l) {
            const ItemVendavel& produto = itens[std::size_t(rng.abaixoDe(int(itens.size())))];
            const double quantidade = produto.porPeso ? rng.valor(0.2, 3, 3) : rng.entre(1, 5);
            const double totalLinha = arredondar2(quantidade * produto.preco);
            const double desconto = rng.chance(10) ? arredondar2(totalLinha * 0.1) : 0.0;
            ++idItem;
            item.executar({idItem, venda, produto.identificador, quantidade, produto.preco,
                           totalLinha, produto.custo, produto.custo, desconto, produto.cfop,
                           produto.csosn, l + 1});
            soma += totalLinha - desconto;
            ++resumo.itensVenda;
        }
        total.executar({arredondar2(soma), venda});
    }
}

// Moves each generator to the highest id of its table, so the ERP's own inserts go on after.
void avancarGeradores(const QSqlDatabase& banco) {
    const std::pair<const char*, const char*> geradores[] = {
        {"gen_tb_estoque", "select max(id_estoque) from tb_estoque"},
        {"gen_tb_est_identificador", "select max(id_identificador) from tb_est_identificador"},
        {"gen_tb_fornecedor", "select max(id_fornec) from tb_fornecedor"},
        {"gen_tb_nfcompra", "select max(id_nfcompra) from tb_nfcompra"},
        {"gen_tb_nfc_item", "select max(id_nfcitem) from tb_nfc_item"},
        {"gen_tb_nfvenda", "select max(id_nfvenda) from tb_nfvenda"},
        {"gen_tb_nfv_item", "select max(id_nfvitem) from tb_nfv_item"},
        {"gen_tb_parametro", "select max(id_parametro) from tb_parametro"},
        {"gen_tb_class_trib", "select max(id_class_trib) from tb_class_trib"},
    };
    for (const auto& [gerador, maior] : geradores) {
        const int valor = escalar(banco, QString::fromLatin1(maior));
        BancoDados::executar(banco,
                             u"set generator %1 to %2"_s.arg(QLatin1String(gerador)).arg(valor));
    }
}

} // namespace

Resumo preencherErp(const QSqlDatabase& banco, const Opcoes& opcoes) {
    const QDate hoje = opcoes.hoje.isValid() ? opcoes.hoje : QDate::currentDate();
    Resumo resumo;
    BancoDados::emTransacao(banco, [&] {
        garantirEmitente(banco);
        garantirFornecedores(banco, opcoes);
        adicionarProdutos(banco, opcoes, hoje, resumo);
        const std::vector<ItemVendavel> itens = carregarVendaveis(banco);
        adicionarCompras(banco, opcoes, hoje, itens, resumo);
        adicionarVendas(banco, opcoes, hoje, itens, resumo);
        avancarGeradores(banco);
    });
    return resumo;
}

} // namespace DadosDemo
