#pragma once

#include "ui_mainwindow.h"

#include "viewport/ViewportOptions.h"

#include <QAbstractNativeEventFilter>
#include <QMainWindow>

#include <memory>

#include <xcb/xcb.h>

// The one main window: menu, empty tool bar and status bar, and the "3D View" tab holding the
// viewport. All its parts come from the designer form. The viewport has the keyboard from the
// start; Ctrl+Q closes the window as File, Exit does.
class MainWindow : public QMainWindow, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // `options` go to the viewport; with their stats on, the status bar shows its times.
    explicit MainWindow(QWidget *parent = nullptr, ViewportOptions options = {});
    ~MainWindow() override;

    const Ui::MainWindowClass &form() const { return ui; }

private:
    // Its X window destroyed from outside (a window manager's or another client's XDestroyWindow):
    // Qt is not told, and would go on drawing into a window that is gone.
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;
    // Asked of the X server after each frame: the destroy notice may still be queued behind the
    // paint, and composing into a window that is gone crashes llvmpipe's rasterizer threads.
    bool windowGone() const;
    // Every repaint of the window (not only the viewport's frames) is asked the same first.
    bool event(QEvent *event) override;
    void closeGoneWindow();

    struct XcbDisconnect {
        void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
    };

    Ui::MainWindowClass ui;
    std::unique_ptr<xcb_connection_t, XcbDisconnect> xConnection;
};
