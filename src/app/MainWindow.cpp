#include "app/MainWindow.h"

#include <QApplication>

#include <xcb/xcb.h>

MainWindow::MainWindow(QWidget *parent, const std::vector<std::string> &environmentFiles,
                       std::shared_ptr<ModelImport> model)
    : QMainWindow(parent)
{
    ui.setupUi(this);
    ui.openGLWidget->setEnvironmentFiles(environmentFiles);
    ui.openGLWidget->setModel(std::move(model));
    qApp->installNativeEventFilter(this);
    showMaximized();
}

MainWindow::~MainWindow() { qApp->removeNativeEventFilter(this); }

bool MainWindow::nativeEventFilter(const QByteArray &eventType, void *message, long *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
        return false;
    const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
    if (internalWinId() == 0 || destroyed->window != xcb_window_t(internalWinId()))
        return false;
    qDebug("The window was destroyed from outside: closing");
    QCoreApplication::quit();
    return false;
}
