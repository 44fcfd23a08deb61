#pragma once

#include "ui_mainwindow.h"

#include <QMainWindow>

// The one main window: menu, empty tool bar and status bar, and the "3D View" tab holding the
// viewport. All its parts come from the designer form.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    const Ui::MainWindowClass &form() const { return ui; }

private:
    Ui::MainWindowClass ui;
};
