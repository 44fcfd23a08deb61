#pragma once

#include "ui_mainwindow.h"

#include <QAbstractNativeEventFilter>
#include <QMainWindow>

class ModelImport;

#include <memory>
#include <string>
#include <vector>

// The one main window: menu, empty tool bar and status bar, and the "3D View" tab holding the
// viewport. All its parts come from the designer form.
class MainWindow : public QMainWindow, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // `environmentFiles` replace the viewport's environments 0 and 1, in that order; `model`, read
    // already, stands in the ray pistol's place.
    explicit MainWindow(QWidget *parent = nullptr, const std::vector<std::string> &environmentFiles = {},
                        std::shared_ptr<ModelImport> model = nullptr);
    ~MainWindow() override;

    const Ui::MainWindowClass &form() const { return ui; }

private:
    // Its X window destroyed from outside (a window manager's or another client's XDestroyWindow):
    // Qt is not told, and would go on drawing into a window that is gone.
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

    Ui::MainWindowClass ui;
};
