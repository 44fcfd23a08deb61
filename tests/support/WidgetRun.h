#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include "viewport/ViewportOptions.h"

class GLWidget;
class QWidget;

namespace vantorel::test {

// Runs the event loop until `done` or the time is up; returns `done()`.
template <typename Done>
bool spin(Done done, int milliseconds = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Closes any modal message box from the event loop the box runs, keeping its texts: a box that
// nobody closes would hang the test.
class ModalCloser {
public:
    ModalCloser();

    QString title, text;

private:
    QTimer timer;
};

// A viewport of the given size with `options` in a shown top-level window (which owns it); the
// toolkit then initialises it.
GLWidget *showViewport(QWidget &window, int width, int height, ViewportOptions options = {});

// Runs the event loop until the widget has drawn `count` more frames (30 s at most).
void waitFrames(GLWidget &widget, int count = 1);

// A key event sent straight to the widget, as the toolkit delivers one to the focus widget.
void sendKey(QWidget &widget, int type, int code, int modifiers = 0);

} // namespace vantorel::test
