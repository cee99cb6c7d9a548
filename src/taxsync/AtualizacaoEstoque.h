#pragma once

#include "ConjuntoLinhas.h"
#include "TabelaTributos.h"

#include <QList>
#include <QSqlDatabase>
#include <QVariantMap>
#include <array>
#include <memory>

// The ERP side of the apply: what differs between an ERP product row and its cloud row, the
// statements that write the cloud values into the product, and running them.

// Every ERP statement of one product's write, in the order they run, its parameters set.
struct EscritaProduto {
    enum Instrucao { Estoque, Produto, GravaNfe, ApagaNfe, GravaNfce, ApagaNfce, Quantas };
    struct Passo {
        Instrucao instrucao;
        QVariantMap parametros;
    };
    QList<Passo> passos;
};

// Where the apply finds each value in the ERP product rows (its ERP statement) and in the
// cloud rows, found once per pair of row sets. A missing column throws ErroAplicacao naming it.
class ColunasAplicacao {
public:
    ColunasAplicacao(const ConjuntoLinhas& local, const ConjuntoLinhas& nuvem);

    // The fourteen classic values in the order they are compared: the ERP column (which also
    // names the parameter of the update that writes it) and the cloud column.
    struct ParClassico {
        QString erp;
        QString nuvem;
        EscritaProduto::Instrucao tabela; // the update that writes it
        bool taxa = false;                // a rate: a number written with a decimal comma
    };
    static const std::array<ParClassico, 14>& classicos();

    // The cloud columns the apply reads: the barcode, the classic values and the IBS/CBS
    // columns; the others are left unread.
    static const QStringList& camposNuvem();

    // Columns of the ERP rows.
    int descricao() const { return m_descricao; }
    int idIdentificador() const { return m_idIdentificador; }
    int codBarra() const { return m_codBarra; }

    // True when nothing is to be written: the fourteen classic values equal, exactly (where
    // the ERP column is a CHAR, trailing blanks do not count, as the column compares them)
    // and ConfiguracaoIBSCBSDiferente false.
    bool iguais(int Local, int Nuvem) const;

    // The product's write: its tb_estoque and tb_est_produto updates from the cloud's classic
    // values, then its IBS/CBS rows (AplicarIBSCBSNoEstoque). Every value is checked here,
    // before any statement runs: a rate that is not a number with a decimal comma throws
    // ErroAplicacao naming it, and nothing of the product is written.
    EscritaProduto escrita(int Local, int Nuvem) const;

    // The statements of the cloud row's IBS/CBS data, added to `escrita`, only when the cloud
    // row is flagged as carrying them: per document kind (NF-e, NFC-e) a blank class code
    // deletes the product's row, otherwise it is updated or inserted, the class code looked
    // up in tb_class_trib.
    void AplicarIBSCBSNoEstoque(int Local, int Nuvem, EscritaProduto& escrita) const;

private:
    struct Classico {
        int local;
        int nuvem;
        bool larguraFixa; // the ERP column is a CHAR
    };

    const ConjuntoLinhas& m_local;
    const ConjuntoLinhas& m_nuvem;
    ColunasIBSCBS m_ibscbs;
    std::array<Classico, 14> m_classicos;
    QList<int> m_valoresNfe; // cloud columns of the values that go as they are, per document
    QList<int> m_valoresNfce;
    int m_classeNfe;
    int m_classeNfce;
    int m_descricao;
    int m_idEstoque;
    int m_idIdentificador;
    int m_codBarra;
};

// Runs the apply's ERP statements, each prepared once per transaction. Outside a transaction
// every statement commits on its own; between iniciarTransacao() and confirmarTransacao()
// the statements of many products go in one transaction, which a crash or a kill undoes
// whole. Leaving with a transaction open rolls it back.
class AtualizacaoEstoque {
public:
    explicit AtualizacaoEstoque(const QSqlDatabase& conexao);
    ~AtualizacaoEstoque();
    AtualizacaoEstoque(const AtualizacaoEstoque&) = delete;
    AtualizacaoEstoque& operator=(const AtualizacaoEstoque&) = delete;

    // Throw ErroAplicacao with the driver's text when the transaction cannot start or commit (a
    // failed commit is rolled back).
    void iniciarTransacao();
    void confirmarTransacao();
    bool emTransacao() const { return m_emTransacao; }

    // Runs the product's statements in order. A failed tb_estoque update does not keep the
    // others from running; a failure of any later one ends the product there. What ran
    // stays. Returns the first failure's message; empty when every statement ran.
    QString gravar(const EscritaProduto& escrita);

private:
    void executar(const EscritaProduto::Passo& passo);

    QSqlDatabase m_conexao;
    bool m_emTransacao = false;
    struct Preparadas;
    std::unique_ptr<Preparadas> m_preparadas;
};
