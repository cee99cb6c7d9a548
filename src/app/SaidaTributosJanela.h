#pragma once

#include "SaidaTributos.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

class QLabel;
class QPlainTextEdit;

// The tax jobs' output on the window's controls, on the main thread. Memo lines are gathered
// and appended a few times a second: a job over a big catalogue sends hundreds of thousands of
// lines, and one paint per line would stall the window.
class SaidaTributosJanela : public QObject, public SaidaTributos {
    Q_OBJECT
public:
    SaidaTributosJanela(QPlainTextEdit* mTributos, QPlainTextEdit* Memo2, QLabel* lbqt,
                        QLabel* lbstatus, std::function<void(const TributosNuvem&)> aoBaixar,
                        QObject* pai = nullptr);

    void limparMemo(Memo memo) override;
    void linhaMemo(Memo memo, const QString& linha) override;
    void lbqt(const QString& texto) override;
    void lbstatus(const QString& texto) override;
    void tributosBaixados(const TributosNuvem& tributos) override;

    // Appends what is waiting; the end of a job calls it before anything else.
    void descarregar();

private:
    QPlainTextEdit* memoDe(Memo memo) const;

    QPlainTextEdit* m_mTributos;
    QPlainTextEdit* m_Memo2;
    QLabel* m_lbqt;
    QLabel* m_lbstatus;
    std::function<void(const TributosNuvem&)> m_aoBaixar;
    Memo m_memoPendente = Memo::mTributos;
    QStringList m_pendentes;
    QTimer m_descarga;
};
