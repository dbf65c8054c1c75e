// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the start-up measurement: the barest Qt 6 window of the same kind as the main window,
// a main window with a menu bar, a list and a status bar, and nothing else.

#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Start-up floor"));
    window.menuBar()
        ->addMenu(QStringLiteral("&File"))
        ->addAction(QStringLiteral("&Quit"), &application, &QApplication::quit);
    window.setCentralWidget(new QListWidget(&window));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(454, 329);
    window.show();
    return QApplication::exec();
}
