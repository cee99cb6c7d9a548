// The closing steps of the file: transport documents (register 70), the stock inventory
// (register 74) and returned coupon items (register 88DV). Each depends on ERP tables that
// not every shop's database has in the same shape, so a failure of its query ends the step
// with a progress message and the file goes on without it; lines added before the failure
// stay and count in register 90.
#include "ErroAplicacao.h"
#include "SintegraConsulta.h"
#include "SintegraFmt.h"
#include "SintegraGerador.h"
#include "SintegraRegras.h"

#include <exception>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

QString contagem(int tipo, int linhas) {
    return u"Tipo %1: %2 registro(s)."_s.arg(tipo).arg(linhas);
}

} // namespace

bool TSintegraGerador::Protegido(const QString& Prefixo, const std::function<void()>& Passo) {
    QString erro;
    try {
        Passo();
        return true;
    } catch (const ErroAplicacao& e) {
        erro = e.mensagem();
    } catch (const std::exception& e) {
        erro = QString::fromLocal8Bit(e.what());
    }
    Log(Prefixo + erro);
    return false;
}

void TSintegraGerador::Gerar70() {
    if (!FOp.Tipo70) return;
    Log(u"Gerando tipo 70 (CT-e)..."_s);

    int linhas = 0;
    const bool ok = Protegido(u"Tipo 70 ignorado (estrutura CT-e incompatível): "_s, [&] {
        TSintegraConsulta q(
            FConn,
            u"select c.ct_modelo, c.ct_serie, c.ct_numero, c.dt_emissao, c.cfop, "
            u"coalesce(c.vtprest,0) vlr_total, coalesce(c.icms_base,0) vlr_bc, "
            u"coalesce(c.icms_valor,0) vlr_icms, coalesce(c.status,'E') status, "
            u"c.tomador_servico, coalesce(c.id_tomador_servico, "
            u"c.id_destinatario, c.id_remetente) id_part, coalesce(pj.cnpj, pf.cpf, '') cnpj, "
            u"coalesce(pj.insc_estad, pf.identidade, 'ISENTO') ie, coalesce(cid.sigla_uf, '') "
            u"uf from tb_cte c left join tb_cliente cl on cl.id_cliente = "
            u"coalesce(c.id_tomador_servico, c.id_destinatario, c.id_remetente) left join "
            u"tb_cli_pj pj on pj.id_cliente = cl.id_cliente left join tb_cli_pf pf on "
            u"pf.id_cliente = cl.id_cliente left join tb_cidade_sis cid on cid.id_cidade = "
            u"cl.id_cidade where c.dt_emissao between :di and :df"_s,
            Periodo());
        const int cCnpj = q.coluna(u"CNPJ"), cIe = q.coluna(u"IE"), cUf = q.coluna(u"UF"),
                  cModelo = q.coluna(u"CT_MODELO"), cSerie = q.coluna(u"CT_SERIE"),
                  cNumero = q.coluna(u"CT_NUMERO"), cCfop = q.coluna(u"CFOP"),
                  cStatus = q.coluna(u"STATUS"), cEmissao = q.coluna(u"DT_EMISSAO"),
                  cTotal = q.coluna(u"VLR_TOTAL"), cBase = q.coluna(u"VLR_BC"),
                  cIcms = q.coluna(u"VLR_ICMS"), cTomador = q.coluna(u"TOMADOR_SERVICO");
        while (q.proxima()) {
            QString ie = q.texto(cIe).trimmed();
            if (ie.isEmpty()) ie = u"ISENTO"_s;
            AddLinha(u"70"_s, FmtReg70(q.texto(cCnpj), ie, q.texto(cUf), q.texto(cModelo),
                                       q.texto(cSerie), q.texto(cNumero), q.texto(cCfop),
                                       SintegraModalidadeFrete(q.texto(cTomador)),
                                       SintegraSituacaoNF(q.texto(cStatus)), q.data(cEmissao),
                                       q.numero(cTotal), q.numero(cBase), q.numero(cIcms), 0, 0));
            ++linhas;
        }
    });
    if (ok) Log(contagem(70, linhas));
}

void TSintegraGerador::Gerar74() {
    if (!FOp.Tipo74) return;
    Log(u"Gerando tipo 74 (inventário)..."_s);

    const auto modo = FOp.InventarioModo;
    QString sql;
    QVariantMap parametros;
    if (modo == TSintegraInventarioModo::simEstoqueAtual) {
        // The ERP keeps the stock per product, while the other registers name a product by one
        // of its identifiers and the file describes each code once, in its register 75: the
        // stock id may be another product's identifier. A product is named by its lowest
        // identifier, the same in every period; one without identifier has no code (CODIGO
        // null) and is left out, named in the log.
        sql = u"select (select min(i.id_identificador) from tb_est_identificador i where "
              u"i.id_estoque = e.id_estoque) as codigo, e.id_estoque, "
              u"coalesce(sum(l.qtd_atual), e.qtd_atual, 0) qtd, coalesce(e.prc_custo, 0) valor "
              u"from tb_estoque e left join tb_estoque_locais l on l.id_estoque = e.id_estoque "
              u"group by e.id_estoque, e.qtd_atual, e.prc_custo having "
              u"coalesce(sum(l.qtd_atual), e.qtd_atual, 0) <> 0"_s;
    } else if (modo == TSintegraInventarioModo::simTabelaInterna) {
        sql = u"select id_identificador as codigo, coalesce(qtd_atual,0) qtd, "
              u"coalesce(prc_custo, prc_medio, 0) valor from tb_inventario where data_base "
              u"between :di and :df"_s;
        parametros = Periodo();
    } else {
        // Also any stored number that names no source.
        sql = u"select id_identificador as codigo, coalesce(qtd_atual,0) qtd, "
              u"coalesce(prc_custo, prc_medio, 0) valor from tb_inventario where data_base = "
              u"(select max(data_base) from tb_inventario   where data_base <= :df)"_s;
        parametros.insert(u"df"_s, FDataFin);
    }

    int linhas = 0;
    const bool ok = Protegido(u"Tipo 74 ignorado: "_s, [&] {
        QDate dataInventario = FDataFin;
        if (modo == TSintegraInventarioModo::simPadrao) {
            TSintegraConsulta ultima(FConn,
                                     u"select max(data_base) db from tb_inventario where "
                                     u"data_base <= :df"_s,
                                     {{u"df"_s, FDataFin}});
            const int cDb = ultima.coluna(u"DB");
            if (ultima.proxima() && !ultima.nulo(cDb)) dataInventario = ultima.data(cDb);
        }
        TSintegraConsulta q(FConn, sql, parametros);
        const int cCodigo = q.coluna(u"CODIGO"), cQtd = q.coluna(u"QTD"),
                  cCusto = q.coluna(u"VALOR");
        const int cEstoque =
            modo == TSintegraInventarioModo::simEstoqueAtual ? q.coluna(u"ID_ESTOQUE") : -1;
        QStringList semIdentificador;
        while (q.proxima()) {
            if (cEstoque >= 0 && q.nulo(cCodigo)) {
                semIdentificador << q.texto(cEstoque);
                continue;
            }
            const QString codigo = q.texto(cCodigo);
            // The field holds the product's total value in the inventory (Convênio ICMS 57/95),
            // not the unit cost that the query reads.
            const double valor = SintegraValorInventario(q.decimal(cQtd), q.decimal(cCusto));
            AddLinha(u"74"_s, FmtReg74(dataInventario, codigo, q.numero(cQtd), valor, u"1", FCNPJ,
                                       FIE, FUF));
            Exigir75(codigo);
            ++linhas;
        }
        if (!semIdentificador.isEmpty()) {
            Log(u"Tipo 74: produto(s) do estoque sem identificador no ERP, fora do inventário: "_s +
                semIdentificador.join(u", "_s));
        }
    });
    if (ok) Log(contagem(74, linhas));
}

void TSintegraGerador::Gerar88DV() {
    if (!FOp.Tipo88DV) return;
    Log(u"Gerando tipo 88DV..."_s);

    Protegido(u"Tipo 88DV ignorado: "_s, [&] {
        TSintegraConsulta q(
            FConn,
            u"select CNPJ, FABRICACAO, DT_CUPOM, COO, NUM_ITEM, IDENTIFICADOR, "
            u"coalesce(QTD_ITEM,0) QTD_ITEM, coalesce(VLR_UNIT,0) VLR_UNIT, "
            u"coalesce(VLR_BC_ICMS,0) VLR_BC_ICMS, coalesce(VLR_ICMS,0) VLR_ICMS, "
            u"DT_EMISSAO_COMPRA, SERIE, NUMERO from V_SINTEGRA_88DV where DT_CUPOM between "
            u":di and :df"_s,
            Periodo());
        const int cCnpj = q.coluna(u"CNPJ"), cFabricacao = q.coluna(u"FABRICACAO"),
                  cCupom = q.coluna(u"DT_CUPOM"), cCoo = q.coluna(u"COO"),
                  cItem = q.coluna(u"NUM_ITEM"), cCodigo = q.coluna(u"IDENTIFICADOR"),
                  cQtd = q.coluna(u"QTD_ITEM"), cUnit = q.coluna(u"VLR_UNIT"),
                  cBase = q.coluna(u"VLR_BC_ICMS"), cIcms = q.coluna(u"VLR_ICMS"),
                  cCompra = q.coluna(u"DT_EMISSAO_COMPRA"), cSerie = q.coluna(u"SERIE"),
                  cNumero = q.coluna(u"NUMERO");
        while (q.proxima()) {
            AddLinha(u"88DV"_s,
                     FmtReg88DV(q.texto(cCnpj), q.texto(cFabricacao), q.data(cCupom),
                                q.inteiro(cCoo), q.inteiro(cItem), q.texto(cCodigo), q.numero(cQtd),
                                q.numero(cUnit), q.numero(cBase), q.numero(cIcms), q.data(cCompra),
                                q.texto(cSerie), q.inteiro(cNumero)));
        }
    });
}
