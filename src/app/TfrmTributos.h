#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>

class Mensagens;
class QComboBox;
class QLineEdit;
class ModeloTributos;

// The editor of one downloaded cloud tax row: the description, barcode and classic values on
// the left, the IBS/CBS data of NF-e and NFC-e on the right, "Salvar" at the bottom. The code
// lists come from the ERP database; Enter moves on as Tab does.
class TfrmTributos : public QDialog {
    Q_OBJECT
public:
    // The row `linha` of `modelo` (a source-model row) is edited; "Salvar" writes it back to the
    // cloud table on `dadosWeb` by its id, with ibs_cbs_sincronizado = 1, and replaces the row
    // in the model; any other close discards the edit. The lists come from `conexao` (ERP).
    // A list that cannot be read is reported through `mensagens` and the dialog opens with the
    // lists read before it.
    TfrmTributos(QWidget* pai, const QSqlDatabase& conexao, const QSqlDatabase& dadosWeb,
                 ModeloTributos& modelo, int linha, Mensagens& mensagens);

    // "Salvar": writes the row and closes; a failure is shown and the dialog stays open with
    // the edit as it was.
    void SpeedButton1Click();

protected:
    // Enter moves the focus to the next control, Esc closes without saving.
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montar();
    void mostrarLinha();
    void prencheCampos(const QSqlDatabase& conexao);
    void ligarTaxa(QLineEdit* codigo, QComboBox* taxa);
    QMap<QString, QString> valores() const;

    QSqlDatabase m_dadosWeb;
    ModeloTributos& m_modelo;
    int m_linha;
    Mensagens& m_mensagens;
    // The controls that hold a field's value, by field name; the rate boxes are not among
    // them (the code edit beside each holds the value).
    QMap<QString, QWidget*> m_controles;
    QList<QWidget*> m_ordemTab;
};
