#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <stdexcept>

// The window's controls as the tests reach them: by the object names the window gives them,
// which are the names the shop's users and the system know. A control that is not there
// fails the test.
template <class T = QWidget> T* controle(const QObject& janela, const QString& nome) {
    T* achado = janela.findChild<T*>(nome);
    if (!achado) throw std::runtime_error("a janela não tem o controle " + nome.toStdString());
    return achado;
}

inline QLineEdit* campo(const QObject& janela, const QString& nome) {
    return controle<QLineEdit>(janela, nome);
}
inline QCheckBox* caixa(const QObject& janela, const QString& nome) {
    return controle<QCheckBox>(janela, nome);
}
inline QPushButton* botao(const QObject& janela, const QString& nome) {
    return controle<QPushButton>(janela, nome);
}
inline QPlainTextEdit* memo(const QObject& janela, const QString& nome) {
    return controle<QPlainTextEdit>(janela, nome);
}
inline QLabel* rotulo(const QObject& janela, const QString& nome) {
    return controle<QLabel>(janela, nome);
}

// Chooses an item of one of the window's menus, as a click on it does.
inline void escolherMenu(const QObject& janela, const QString& item) {
    controle<QAction>(janela, item)->trigger();
}
