#include "MensagensJanela.h"

#include <QApplication>
#include <QMessageBox>

void MensagensJanela::erro(const QString& texto) {
    QMessageBox caixa(QMessageBox::NoIcon, QApplication::applicationName(), texto, QMessageBox::Ok,
                      m_dono);
    caixa.exec();
}

void MensagensJanela::aviso(const QString& titulo, const QString& texto) {
    QMessageBox caixa(QMessageBox::Warning, titulo, texto, QMessageBox::Ok, m_dono);
    caixa.exec();
}

void MensagensJanela::informacao(const QString& titulo, const QString& texto) {
    QMessageBox caixa(QMessageBox::Information, titulo, texto, QMessageBox::Ok, m_dono);
    caixa.exec();
}
