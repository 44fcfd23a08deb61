#include "app/MainWindow.h"

#include <QApplication>
#include <QShortcut>

#include <utility>

#include <xcb/xcb.h>

MainWindow::MainWindow(QWidget *parent, ViewportOptions options)
    : QMainWindow(parent)
{
    ui.setupUi(this);
    if (options.stats)
        connect(ui.openGLWidget, &GLWidget::statsChanged, ui.statusBar, [bar = ui.statusBar](const QString &text) {
            bar->showMessage(text);
        });
    ui.openGLWidget->setOptions(std::move(options));
    // The tab bar would take the keyboard first, and keys 1 and 2 would do nothing until a click.
    ui.openGLWidget->setFocus(Qt::OtherFocusReason);
    // Owned by the window; the menu keeps its two items as they are.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this, &QWidget::close);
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
