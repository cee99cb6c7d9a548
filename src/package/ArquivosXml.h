#pragma once

#include "PacoteTipos.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The period's XML files in the package folder: the authorised, cancelled and voided NF-e and
// NFC-e copied from the ERP's XML folders, and the purchase XML files kept in `tb_arquivos`.

// The six members of the copy family.
enum class CopiaXml { NFe, NFCe, NFCeCanc, NFeCanc, NFCeInut, NFeInut };

// The directory part of a folder setting: its text up to and including the last "/" (empty
// when it has none). The ERP keeps the event and voiding files in "Evento/Cancelamento/" and
// "Inu/" beside the folders of the authorised files.
QString ParteDiretorio(const QString& caminho);

// Copies the file of each key (trimmed) from the ERP folder of `tipo` into its subfolder of
// `pasta`, replacing an earlier copy, with one status line "Copiando i de n ..." per key. A
// blank key, a key that is no plain file name, a missing source file, or a source that is no
// regular file inside that ERP folder (a symbolic link leading out of it) is passed over.
void CopiarXmls(CopiaXml tipo, const OpcoesXml& opcoes, const QStringList& chaves,
                const QString& pasta, const StatusPacote& status);

// The ticked XML blocks in order: NF-e, NFC-e, cancelled (NFC-e then NF-e), voided (NFC-e
// then NF-e). Database and file errors escape.
void gerarXML(const QSqlDatabase& conexao, const QDate& inicio, const QDate& fim,
              const OpcoesXml& opcoes, const QString& pasta, const StatusPacote& status);

// The purchase invoices entered in the period (not cancelled) whose XML the ERP keeps in
// `tb_arquivos` are written to pasta/xmlcompra/<key>.xml: UTF-8 with its signature, CR LF line
// ends, a CR LF after the last line.
void BaixarXMLPorChave(const QSqlDatabase& conexao, const QDate& inicio, const QDate& fim,
                       bool chxmlcompras, const QString& pasta, const StatusPacote& status);

// The text of a stored purchase XML as it is written to its file (signature included).
QByteArray TextoXmlCompra(const QByteArray& armazenado);
