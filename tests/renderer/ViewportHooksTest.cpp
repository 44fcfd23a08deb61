// The renderer driven by the real viewport widget: the failed set-up report and the environment keys.
#include "viewport/GLWidget.h"

#include "renderer/Renderer.h"
#include "support/ScratchDataDir.h"
#include "viewport/Input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

namespace {

using vantorel::test::ScratchDataDir;

// Runs the event loop until `done` or the time is up.
template <typename Done>
bool spin(Done done, int milliseconds = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

void key(QWidget &widget, QEvent::Type type, int code)
{
    QKeyEvent event(type, code, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Closes any modal message box from the event loop the box runs, keeping its texts: a box that
// nobody closes would hang the test.
class ModalCloser {
public:
    ModalCloser()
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

    QString title, text;

private:
    QTimer timer;
};

// A viewport of the given size in a shown top-level window; the toolkit then initialises it.
GLWidget *showViewport(QWidget &window, int width, int height)
{
    window.resize(width, height);
    auto *widget = new GLWidget(&window); // owned by the window
    widget->resize(width, height);
    window.show();
    return widget;
}

TEST(ViewportHooks, FailedSetupReportsHidesTheViewportAndKeepsTheTimer)
{
    ScratchDataDir data({"textures/park_cubemap.ktx"});
    Input::reset();
    ModalCloser box;

    QWidget window;
    GLWidget *widget = showViewport(window, 160, 120);
    ASSERT_TRUE(spin([&] { return widget->sceneRenderer() != nullptr && !box.title.isEmpty(); }));
    spin([&] { return !widget->isVisible(); }, 5000);

    EXPECT_EQ(box.title, "Scene setup");
    EXPECT_EQ(box.text, "Scene setup failed");
    EXPECT_FALSE(widget->isVisible());
    const QList<QTimer *> timers = widget->findChildren<QTimer *>();
    ASSERT_EQ(timers.size(), 1);
    EXPECT_TRUE(timers[0]->isActive());
    EXPECT_EQ(timers[0]->interval(), 0);
}

TEST(ViewportHooks, EnvironmentKeysSwitchOnEveryHeldFrame)
{
    Input::reset();
    ModalCloser box;
    QWidget window;
    GLWidget *widget = showViewport(window, 96, 64);
    ASSERT_TRUE(spin([&] { return widget->sceneRenderer() != nullptr; }));
    ASSERT_TRUE(box.title.isEmpty()) << "scene setup failed: " << box.text.toStdString();
    Renderer &renderer = *widget->sceneRenderer();
    ASSERT_EQ(renderer.size, QSize(96, 64));

    key(*widget, QEvent::KeyPress, Qt::Key_2);
    EXPECT_TRUE(spin([&] { return renderer.environmentIndex == 1; }));
    key(*widget, QEvent::KeyRelease, Qt::Key_2);

    // Both held: key 1 wins.
    key(*widget, QEvent::KeyPress, Qt::Key_2);
    key(*widget, QEvent::KeyPress, Qt::Key_1);
    EXPECT_TRUE(spin([&] { return renderer.environmentIndex == 0 && Input::keyState(Qt::Key_1) == InputPressed; }));
    key(*widget, QEvent::KeyRelease, Qt::Key_1);
    key(*widget, QEvent::KeyRelease, Qt::Key_2);
    spin([&] { return Input::keyState(Qt::Key_1) == InputUntracked; }, 5000);
    EXPECT_EQ(renderer.environmentIndex, 0);
    Input::reset();
}

} // namespace
