/*
 * Drives widgets from tests: shows a viewport, counts its swapped frames while spin() runs the
 * event loop, sends keys and dismisses message boxes on a 50 ms timer.
 */
#include "support/WidgetRun.h"

#include "viewport/GLWidget.h"

#include <QKeyEvent>
#include <QMessageBox>

#include <utility>

namespace vantorel::test {

ModalCloser::ModalCloser()
{
    QObject::connect(&timer, &QTimer::timeout, [this] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            box->done(QMessageBox::Ok);
        }
    });
    timer.start(50);
}

GLWidget *showViewport(QWidget &window, int width, int height, ViewportOptions options)
{
    window.resize(width, height);
    auto *widget = new GLWidget(&window);
    widget->resize(width, height);
    // Options go in before show(), because showing the window leads to the widget's
    // initialisation.
    widget->setOptions(std::move(options));
    window.show();
    return widget;
}

void waitFrames(GLWidget &widget, int count)
{
    int drawn = 0;
    const QMetaObject::Connection counting = QObject::connect(&widget, &QOpenGLWidget::frameSwapped, [&] { ++drawn; });
    spin([&] { return drawn >= count; }, 30000);
    // The lambda refers to the local counter, so the connection must end with this call.
    QObject::disconnect(counting);
}

void sendKey(QWidget &widget, int type, int code, int modifiers)
{
    QKeyEvent event(QEvent::Type(type), code, Qt::KeyboardModifiers(modifiers));
    QApplication::sendEvent(&widget, &event);
}

} // namespace vantorel::test
