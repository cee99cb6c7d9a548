#pragma once

#include "ConjuntoLinhas.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// The cloud table `tributos` that the shops of one reseller share: its IBS/CBS columns, the
// upkeep that adds the ones a table lacks, and the comparison of IBS/CBS data.
namespace TabelaTributos {

// The seventeen IBS/CBS columns in table order: the flag `ibs_cbs_sincronizado`, then the
// sixteen values (twelve of NF-e, four of NFC-e).
const QStringList& Nomes();
// Their MySQL definitions, index by index.
const QStringList& Definicoes();
// The sixteen IBS/CBS values (Nomes() without the flag).
const QStringList& Campos();

// Rates and codes are stored as the shop's locale writes them: decimal comma.
inline constexpr QChar separadorDecimal = u',';

} // namespace TabelaTributos

// The decimals that each fixed-point column of the cloud table keeps, as the server's catalogue
// defines the table: DECIMAL(p,s) keeps s, an integer column none. A number with more decimals
// is rounded by the server with only a note, strict mode or not, so such a value is refused
// before it is sent. Floating-point and text columns keep no fixed number of decimals.
class CasasDecimaisNuvem {
public:
    // Reads the table's columns (one catalogue query); `dadosWeb` must be open.
    explicit CasasDecimaisNuvem(const QSqlDatabase& dadosWeb);

    // Throws ErroAplicacao naming `rotulo` when `valor`, a number, has more decimals than column
    // `coluna` keeps (counted in its shortest decimal form, as the server reads a double). Texts,
    // NULLs and columns without a fixed number of decimals pass.
    void conferir(const QString& coluna, const QVariant& valor, const QString& rotulo) const;

private:
    QHash<QString, int> m_casas; // by column name in lower case
};

// Makes sure the cloud table has the seventeen IBS/CBS columns, adding the missing ones in
// order, each at the end of the table. Runs once per run of the program: a set
// `FSchemaIBSCBSVerificado` returns at once; it is set only after the seventeenth column was
// checked. An error of any statement escapes with the flag unset; columns added before it
// stay. `dadosWeb` must be open.
void GarantirSchemaIBSCBSNuvem(const QSqlDatabase& dadosWeb, bool& FSchemaIBSCBSVerificado);

// The IBS/CBS columns a result carries, in table order: those of its rows that a dataset with
// a fixed field list gains besides its own fields.
QStringList ConfigurarCamposIBSCBS(const ConjuntoLinhas& ADataSet);

// The IBS/CBS columns of a pair of row sets, the ERP's and the cloud's, found once for
// comparing many rows: the sixteen values in both and the cloud's flag. A missing one throws
// ErroAplicacao naming it.
class ColunasIBSCBS {
public:
    ColunasIBSCBS(const ConjuntoLinhas& local, const ConjuntoLinhas& nuvem);

    // The cloud row's flag `ibs_cbs_sincronizado` read as a Boolean (any number but 0 is true).
    bool sincronizado(int linhaNuvem) const;
    // ConfiguracaoIBSCBSDiferente of two rows of these row sets.
    bool diferente(int linhaLocal, int linhaNuvem) const;

private:
    const ConjuntoLinhas& m_local;
    const ConjuntoLinhas& m_nuvem;
    int m_marca;
    QList<int> m_colunasLocal; // the sixteen values, in table order
    QList<int> m_colunasNuvem;
};

// True when the cloud row is flagged as carrying IBS/CBS data and one of the sixteen values
// differs from the ERP row's (texts compared exactly after trimming both ends; NULL reads as
// the empty text). An unflagged cloud row never differs. A row without one of the fields
// (or the cloud row without the flag) throws ErroAplicacao.
bool ConfiguracaoIBSCBSDiferente(const RefLinha& Local, const RefLinha& Nuvem);

// The flag `ibs_cbs_sincronizado` of a cloud row read as a Boolean (any number but 0 is true).
bool IBSCBSSincronizado(const RefLinha& Nuvem);
