#include "SaidaJanela.h"

#include <QLabel>
#include <QPlainTextEdit>

SaidaJanela::SaidaJanela(QPlainTextEdit* mTributos, QPlainTextEdit* Memo2, QLabel* lbqt,
                         QLabel* lbstatus, std::function<void(const TributosNuvem&)> aoBaixar,
                         QObject* parent)
    : QObject(parent), m_mTributos(mTributos), m_Memo2(Memo2), m_lbqt(lbqt), m_lbstatus(lbstatus),
      m_aoBaixar(std::move(aoBaixar)) {
    m_descarga.setSingleShot(true);
    m_descarga.setInterval(100);
    connect(&m_descarga, &QTimer::timeout, this, &SaidaJanela::descarregar);
}

QPlainTextEdit* SaidaJanela::memoDe(Memo memo) const {
    return memo == Memo::Memo2 ? m_Memo2 : m_mTributos;
}

void SaidaJanela::limparMemo(Memo memo) {
    descarregar();
    memoDe(memo)->clear();
}

void SaidaJanela::linhaMemo(Memo memo, const QString& linha) {
    if (!m_pendentes.isEmpty() && memo != m_memoPendente) descarregar();
    m_memoPendente = memo;
    m_pendentes << linha;
    if (!m_descarga.isActive()) m_descarga.start();
}

void SaidaJanela::lbqt(const QString& texto) {
    m_lbqt->setText(texto);
}

void SaidaJanela::lbstatus(const QString& texto) {
    m_lbstatus->setText(texto);
}

void SaidaJanela::tributosBaixados(const TributosNuvem& tributos) {
    if (m_aoBaixar) m_aoBaixar(tributos);
}

void SaidaJanela::descarregar() {
    m_descarga.stop();
    if (m_pendentes.isEmpty()) return;
    memoDe(m_memoPendente)->appendPlainText(m_pendentes.join(u'\n'));
    m_pendentes.clear();
}
