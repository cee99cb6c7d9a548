#include "SaidaTributosJanela.h"

#include <QLabel>
#include <QPlainTextEdit>

SaidaTributosJanela::SaidaTributosJanela(QPlainTextEdit* mTributos, QPlainTextEdit* Memo2,
                                         QLabel* lbqt, QLabel* lbstatus,
                                         std::function<void(const TributosNuvem&)> aoBaixar,
                                         QObject* pai)
    : QObject(pai), m_mTributos(mTributos), m_Memo2(Memo2), m_lbqt(lbqt), m_lbstatus(lbstatus),
      m_aoBaixar(std::move(aoBaixar)) {
    m_descarga.setSingleShot(true);
    m_descarga.setInterval(100);
    connect(&m_descarga, &QTimer::timeout, this, &SaidaTributosJanela::descarregar);
}

QPlainTextEdit* SaidaTributosJanela::memoDe(Memo memo) const {
    return memo == Memo::Memo2 ? m_Memo2 : m_mTributos;
}

void SaidaTributosJanela::limparMemo(Memo memo) {
    descarregar();
    memoDe(memo)->clear();
}

void SaidaTributosJanela::linhaMemo(Memo memo, const QString& linha) {
    if (!m_pendentes.isEmpty() && memo != m_memoPendente) descarregar();
    m_memoPendente = memo;
    m_pendentes << linha;
    if (!m_descarga.isActive()) m_descarga.start();
}

void SaidaTributosJanela::lbqt(const QString& texto) {
    m_lbqt->setText(texto);
}

void SaidaTributosJanela::lbstatus(const QString& texto) {
    m_lbstatus->setText(texto);
}

void SaidaTributosJanela::tributosBaixados(const TributosNuvem& tributos) {
    if (m_aoBaixar) m_aoBaixar(tributos);
}

void SaidaTributosJanela::descarregar() {
    m_descarga.stop();
    if (m_pendentes.isEmpty()) return;
    memoDe(m_memoPendente)->appendPlainText(m_pendentes.join(u'\n'));
    m_pendentes.clear();
}
