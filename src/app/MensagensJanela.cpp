#include "MensagensJanela.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

void MensagensJanela::erro(const QString& texto) {
    QMessageBox caixa(QMessageBox::NoIcon, QApplication::applicationName(), texto, QMessageBox::Ok,
                      m_dono);
    caixa.exec();
}

void MensagensJanela::falha(const QString& titulo, const QString& texto) {
    QMessageBox caixa(QMessageBox::Critical, titulo, texto, QMessageBox::Ok, m_dono);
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

bool MensagensJanela::perguntar(const QString& titulo, const QString& texto) {
    QMessageBox caixa(QMessageBox::Warning, titulo, texto, QMessageBox::Yes | QMessageBox::No,
                      m_dono);
    return caixa.exec() == QMessageBox::Yes;
}

QString MensagensJanela::pedirTexto(const QString& titulo, const QString& rotulo,
                                    const QString& padrao) {
    bool ok = false;
    const QString texto =
        QInputDialog::getText(m_dono, titulo, rotulo, QLineEdit::Normal, padrao, &ok);
    return ok ? texto : QString();
}

QString MensagensJanela::escolherArquivo(const QString& titulo, const QString& filtro,
                                         const QString& pasta) {
    return QFileDialog::getOpenFileName(m_dono, titulo, pasta, filtro);
}
