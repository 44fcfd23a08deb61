#include "app/MainWindow.h"

#include <QApplication>
#include <QShortcut>

#include <cstdlib>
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
    // A connection of our own: a window's id is the same on every connection to its server.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        xConnection.reset(xcb_connect(nullptr, nullptr));
        if (xcb_connection_has_error(xConnection.get()))
            xConnection.reset();
    }
    connect(ui.openGLWidget, &GLWidget::frameRendered, this, [this] {
        if (windowGone())
            closeGoneWindow();
    });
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
    closeGoneWindow();
    return false;
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::UpdateRequest && windowGone()) {
        closeGoneWindow();
        return true;
    }
    return QMainWindow::event(event);
}

bool MainWindow::windowGone() const
{
    if (!xConnection || internalWinId() == 0)
        return false;
    xcb_connection_t *connection = xConnection.get();
    xcb_generic_error_t *error = nullptr;
    xcb_get_geometry_reply_t *reply =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xcb_window_t(internalWinId())), &error);
    // GetGeometry takes any drawable: a window that is gone is a bad drawable.
    const bool gone = reply == nullptr && error != nullptr && error->error_code == XCB_DRAWABLE;
    std::free(reply);
    std::free(error);
    return gone;
}

void MainWindow::closeGoneWindow()
{
    if (testAttribute(Qt::WA_DontShowOnScreen))
        return;
    qDebug("The window was destroyed from outside: closing");
    // Nothing more is composed into it; the event loop ends and everything is deleted in order.
    setAttribute(Qt::WA_DontShowOnScreen);
    QCoreApplication::quit();
}
