// The renderer driven by the real viewport widget: the failed set-up report and the environment keys.
#include "viewport/GLWidget.h"

#include "PanoramaFiles.h"
#include "gpu/TextureReadback.h"
#include "renderer/Renderer.h"
#include "support/LogCapture.h"
#include "support/ScratchDataDir.h"
#include "viewport/Input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

using vantorel::test::LogCapture;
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

// A panorama of one colour everywhere.
std::string writeSky(const QTemporaryDir &dir, const char *name, glm::vec3 colour, vantorel::test::PanoramaFile kind)
{
    envmap::Panorama sky{32, 16};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            std::copy(&colour.x, &colour.x + 3, sky.pixel(x, y));
    const std::string path = dir.filePath(name).toStdString();
    EXPECT_TRUE(vantorel::test::writePanorama(sky, path, kind));
    return path;
}

// The HDR target's top-left pixel (sky in the start view) and the diffuse light at the centre
// (the grid), after the next frame.
struct Readings {
    glm::vec3 sky, diffuse;
};

Readings nextFrame(GLWidget &widget, Renderer &renderer)
{
    widget.repaint();
    widget.makeCurrent();
    const int w = renderer.size.width(), h = renderer.size.height();
    const std::vector<float> hdr = readTextureFloats(renderer.hdrColor, texcontainer::FORMAT_RGBA32_SFLOAT_PACK32);
    const std::vector<float> diffuse = readTextureFloats(renderer.lightBuffer.diffuse, texcontainer::FORMAT_RGB32_SFLOAT_PACK32);
    const std::size_t top = std::size_t(h - 1) * std::size_t(w) * 4, centre = (std::size_t(h / 2) * std::size_t(w) + std::size_t(w / 2)) * 3;
    widget.doneCurrent();
    return {{hdr[top], hdr[top + 1], hdr[top + 2]}, {diffuse[centre], diffuse[centre + 1], diffuse[centre + 2]}};
}

TEST(ViewportHooks, EnvironmentFilesReplaceTheBuiltInOnesAndKeysSwitchBetweenThem)
{
    QTemporaryDir dir;
    const std::string red = writeSky(dir, "red.hdr", {0.5f, 0.02f, 0.02f}, vantorel::test::PanoramaFile::Radiance);
    const std::string blue = writeSky(dir, "blue.exr", {0.02f, 0.02f, 0.5f}, vantorel::test::PanoramaFile::ExrHalf);
    Input::reset();
    ModalCloser box;
    QWidget window;
    window.resize(96, 64);
    auto *widget = new GLWidget(&window);
    widget->resize(96, 64);
    widget->setEnvironmentFiles({red, blue});
    window.show();
    ASSERT_TRUE(spin([&] { return widget->sceneRenderer() != nullptr; }));
    ASSERT_TRUE(box.title.isEmpty()) << "scene setup failed: " << box.text.toStdString();
    Renderer &renderer = *widget->sceneRenderer();
    EXPECT_EQ(renderer.environmentMaps[0].name, red);
    EXPECT_EQ(renderer.environmentMaps[1].name, blue);

    // The sky box shows the file's radiance; the grid's diffuse light (the white directional light
    // plus the sky's) is tinted by it.
    const Readings day = nextFrame(*widget, renderer);
    EXPECT_NEAR(day.sky.r, 0.5f, 0.01f);
    EXPECT_NEAR(day.sky.b, 0.02f, 0.01f);
    EXPECT_GT(day.diffuse.r, day.diffuse.b + 0.2f);

    key(*widget, QEvent::KeyPress, Qt::Key_2);
    EXPECT_TRUE(spin([&] { return renderer.environmentIndex == 1; }));
    key(*widget, QEvent::KeyRelease, Qt::Key_2);
    const Readings night = nextFrame(*widget, renderer);
    EXPECT_NEAR(night.sky.b, 0.5f, 0.01f);
    EXPECT_NEAR(night.sky.r, 0.02f, 0.01f);
    EXPECT_GT(night.diffuse.b, night.diffuse.r + 0.2f);

    key(*widget, QEvent::KeyPress, Qt::Key_1);
    EXPECT_TRUE(spin([&] { return renderer.environmentIndex == 0; }));
    key(*widget, QEvent::KeyRelease, Qt::Key_1);
    EXPECT_NEAR(nextFrame(*widget, renderer).sky.r, 0.5f, 0.01f);
    spin([&] { return Input::keyState(Qt::Key_1) == InputUntracked; }, 5000);
    Input::reset();
}

TEST(ViewportHooks, UnreadableEnvironmentFileTakesTheFailedSetupPath)
{
    QTemporaryDir dir;
    const std::string missing = dir.filePath("missing.hdr").toStdString();
    const std::string cut = dir.filePath("cut.hdr").toStdString();
    {
        const std::string whole = writeSky(dir, "whole.hdr", {1, 1, 1}, vantorel::test::PanoramaFile::Radiance);
        std::ifstream in(whole, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 20);
    }
    for (const std::string &file : {missing, cut}) {
        SCOPED_TRACE(file);
        Input::reset();
        LogCapture log;
        ModalCloser box;
        QWidget window;
        window.resize(96, 64);
        auto *widget = new GLWidget(&window);
        widget->resize(96, 64);
        widget->setEnvironmentFiles({file});
        window.show();
        ASSERT_TRUE(spin([&] { return widget->sceneRenderer() != nullptr && !box.title.isEmpty(); }));
        EXPECT_EQ(box.title, "Scene setup");
        EXPECT_EQ(box.text, "Scene setup failed");
        const std::string entry = "Failed to load texture:  " + file;
        EXPECT_EQ(std::count(log.entries().begin(), log.entries().end(), entry), 1);
    }
}

} // namespace
