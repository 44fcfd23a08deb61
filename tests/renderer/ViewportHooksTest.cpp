// The renderer driven by the real viewport widget: the failed set-up report and the environment keys.
#include "viewport/GLWidget.h"

#include "PanoramaFiles.h"
#include "gpu/Fbo.h"
#include "gpu/TextureReadback.h"
#include "renderer/Environment.h"
#include "renderer/Renderer.h"
#include "support/LogCapture.h"
#include "support/ScratchDataDir.h"
#include "support/WidgetRun.h"
#include "viewport/Input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using vantorel::test::LogCapture;
using vantorel::test::ModalCloser;
using vantorel::test::ScratchDataDir;
using vantorel::test::sendKey;
using vantorel::test::showViewport;
using vantorel::test::spin;
using vantorel::test::waitFrames;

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

// A 96 x 64 viewport whose scene is set up.
class ViewportScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        Input::reset();
        widget = showViewport(window, 96, 64);
        ASSERT_TRUE(spin([&] { return widget->sceneRenderer() != nullptr; }));
        ASSERT_TRUE(box.title.isEmpty()) << "scene setup failed: " << box.text.toStdString();
        ASSERT_EQ(widget->sceneRenderer()->size, QSize(96, 64));
    }

    ModalCloser box;
    QWidget window;
    GLWidget *widget = nullptr;
};

TEST_F(ViewportScene, EnvironmentKeysSwitchOnEveryHeldFrame)
{
    Renderer &renderer = *widget->sceneRenderer();

    sendKey(*widget, QEvent::KeyPress, Qt::Key_2);
    EXPECT_TRUE(spin([&] { return renderer.environmentIndex == 1; }));
    sendKey(*widget, QEvent::KeyRelease, Qt::Key_2);

    // Both held: key 1 wins.
    sendKey(*widget, QEvent::KeyPress, Qt::Key_2);
    sendKey(*widget, QEvent::KeyPress, Qt::Key_1);
    EXPECT_TRUE(spin([&] { return renderer.environmentIndex == 0 && Input::keyState(Qt::Key_1) == InputPressed; }));
    sendKey(*widget, QEvent::KeyRelease, Qt::Key_1);
    sendKey(*widget, QEvent::KeyRelease, Qt::Key_2);
    spin([&] { return Input::keyState(Qt::Key_1) == InputUntracked; }, 5000);
    EXPECT_EQ(renderer.environmentIndex, 0);
    Input::reset();
}

// A view wider than OpenGL's limit draws at the largest size that fits and says so once; its
// targets, and the widget's own framebuffer, were incomplete: a dozen "Fbo is not complete" per resize.
TEST_F(ViewportScene, AViewPastTheLimitDrawsAtTheLargestSizeThatFits)
{
    Renderer &renderer = *widget->sceneRenderer();
    widget->makeCurrent();
    const int limit = maxFramebufferSide();
    widget->doneCurrent();

    LogCapture log;
    window.resize(limit + 40, 48);
    widget->resize(limit + 40, 48);
    ASSERT_TRUE(spin([&] { return renderer.size != QSize(96, 64); }));
    EXPECT_EQ(renderer.size, QSize(limit, 48));
    // A few frames at that size.
    int frames = 0;
    QObject::connect(widget, &QOpenGLWidget::frameSwapped, [&frames] { ++frames; });
    spin([&] { return frames >= 3; }, 20000);
    // A second resize past the limit says nothing more.
    window.resize(limit + 80, 48);
    widget->resize(limit + 80, 48);
    frames = 0;
    spin([&] { return frames >= 2; }, 20000);
    EXPECT_EQ(renderer.size, QSize(limit, 48));
    EXPECT_EQ(log.entries(), std::vector<std::string>{"The room for the view, " + std::to_string(limit + 40)
                                                      + "x48 pixels, is larger than this OpenGL's limit of "
                                                      + std::to_string(limit)
                                                      + " a side: the view is drawn at most that large"});
    widget->makeCurrent();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    widget->doneCurrent();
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

// A red day and a blue night, as panoramas of one colour each.
struct Skies {
    QTemporaryDir dir;
    const std::string red = writeSky(dir, "red.hdr", {0.5f, 0.02f, 0.02f}, vantorel::test::PanoramaFile::Radiance);
    const std::string blue = writeSky(dir, "blue.exr", {0.02f, 0.02f, 0.5f}, vantorel::test::PanoramaFile::ExrHalf);
};

// The options the application gives for --environment FILE...: the files read already.
ViewportOptions environmentsRead(std::initializer_list<std::string> files)
{
    ViewportOptions options;
    for (const std::string &file : files)
        options.environments.push_back(readEnvironment(file));
    return options;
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

// With --samples 16 the viewport averages 16 samples while it rests, then holds the mean; a held
// environment key re-runs the precompute every frame, so every frame is a first sample until it
// is let go. Without the option every frame is drawn on its own.
TEST(ViewportHooks, ARestingViewConvergesAndAnEnvironmentKeyStartsAgain)
{
    Input::reset();
    ModalCloser box;
    QWidget window;
    ViewportOptions options;
    EXPECT_EQ(options.samples, 1u);
    options.samples = 16;
    GLWidget *widget = showViewport(window, 96, 64, std::move(options));
    ASSERT_TRUE(spin([&] { return widget->sceneRenderer() != nullptr; }));
    ASSERT_TRUE(box.title.isEmpty()) << "scene setup failed: " << box.text.toStdString();
    Renderer &renderer = *widget->sceneRenderer();
    EXPECT_EQ(renderer.samples, 16u);
    EXPECT_TRUE(spin([&] { return renderer.sampleCounter.held(); }));
    EXPECT_EQ(renderer.sampleCounter.sample, 16u);

    sendKey(*widget, QEvent::KeyPress, Qt::Key_2);
    EXPECT_TRUE(spin([&] { return renderer.environmentIndex == 1; }));
    widget->repaint();
    EXPECT_EQ(renderer.sampleCounter.sample, 1u) << "the key is held";
    sendKey(*widget, QEvent::KeyRelease, Qt::Key_2);
    EXPECT_TRUE(spin([&] { return renderer.sampleCounter.held(); }));
    spin([&] { return Input::keyState(Qt::Key_2) == InputUntracked; }, 5000);
    Input::reset();
}

TEST(ViewportHooks, EnvironmentFilesReplaceTheBuiltInOnesAndKeysSwitchBetweenThem)
{
    const Skies skies;
    const std::string &red = skies.red, &blue = skies.blue;
    Input::reset();
    ModalCloser box;
    QWidget window;
    GLWidget *widget = showViewport(window, 96, 64, environmentsRead({red, blue}));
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

    sendKey(*widget, QEvent::KeyPress, Qt::Key_2);
    EXPECT_TRUE(spin([&] { return renderer.environmentIndex == 1; }));
    sendKey(*widget, QEvent::KeyRelease, Qt::Key_2);
    const Readings night = nextFrame(*widget, renderer);
    EXPECT_NEAR(night.sky.b, 0.5f, 0.01f);
    EXPECT_NEAR(night.sky.r, 0.02f, 0.01f);
    EXPECT_GT(night.diffuse.b, night.diffuse.r + 0.2f);

    sendKey(*widget, QEvent::KeyPress, Qt::Key_1);
    EXPECT_TRUE(spin([&] { return renderer.environmentIndex == 0; }));
    sendKey(*widget, QEvent::KeyRelease, Qt::Key_1);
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
        GLWidget *widget = showViewport(window, 96, 64, environmentsRead({file}));
        ASSERT_TRUE(spin([&] { return widget->sceneRenderer() != nullptr && !box.title.isEmpty(); }));
        EXPECT_EQ(box.title, "Scene setup");
        EXPECT_EQ(box.text, "Scene setup failed");
        const std::string entry = "Failed to load texture:  " + file;
        EXPECT_EQ(std::count(log.entries().begin(), log.entries().end(), entry), 1);
    }
}


// A local file dragged onto the viewport and dropped there, as the toolkit delivers it.
void drop(GLWidget &widget, const std::string &path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
}

TEST(ViewportHooks, DroppedFilesReplaceTheEnvironmentShownOrTheModelAndABadOneChangesNothing)
{
    const Skies skies;
    const std::string &red = skies.red, &blue = skies.blue;
    const QTemporaryDir &dir = skies.dir;
    Input::reset();
    ModalCloser box;
    QWidget window;
    GLWidget *widget = showViewport(window, 96, 64);
    ASSERT_TRUE(spin([&] { return widget->sceneRenderer() != nullptr; }));
    ASSERT_TRUE(box.title.isEmpty()) << "scene setup failed: " << box.text.toStdString();
    Renderer &renderer = *widget->sceneRenderer();

    // Day is shown: the drop replaces environment 0 and re-runs the precompute (the grid's light).
    testing::internal::CaptureStdout();
    drop(*widget, red);
    waitFrames(*widget, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "environment 0 (day): " + red + "\n");
    EXPECT_EQ(renderer.environmentMaps[0].name, red);
    EXPECT_EQ(renderer.environmentFiles[0], red);
    const Readings day = nextFrame(*widget, renderer);
    EXPECT_NEAR(day.sky.r, 0.5f, 0.01f);
    EXPECT_GT(day.diffuse.r, day.diffuse.b + 0.2f);

    // After key 2 the drop replaces the night; the day keeps its file.
    sendKey(*widget, QEvent::KeyPress, Qt::Key_2);
    ASSERT_TRUE(spin([&] { return renderer.environmentIndex == 1; }));
    sendKey(*widget, QEvent::KeyRelease, Qt::Key_2);
    spin([&] { return Input::keyState(Qt::Key_2) == InputUntracked; }, 5000);
    testing::internal::CaptureStdout();
    drop(*widget, blue);
    waitFrames(*widget, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "environment 1 (night): " + blue + "\n");
    EXPECT_EQ(renderer.environmentMaps[1].name, blue);
    EXPECT_EQ(renderer.environmentMaps[0].name, red);
    const Readings night = nextFrame(*widget, renderer);
    EXPECT_NEAR(night.sky.b, 0.5f, 0.01f);
    EXPECT_GT(night.diffuse.b, night.diffuse.r + 0.2f);

    // Any other file is a model in the ray pistol's place, as --model puts it there.
    const std::string ball = QFileInfo("data/meshes/sphere.glb").absoluteFilePath().toStdString();
    ASSERT_EQ(renderer.userModel, nullptr);
    testing::internal::CaptureStdout();
    drop(*widget, ball);
    waitFrames(*widget, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "model: " + ball + "\n");
    ASSERT_NE(renderer.userModel, nullptr);
    EXPECT_EQ(renderer.userModel->path, ball);
    EXPECT_GT(renderer.userModel->drawCount(), 0u);

    // Files that cannot be used: the reason in the log, and the night, its light, its file and the
    // model stay.
    const std::string missing = dir.filePath("missing.hdr").toStdString();
    const std::string junk = dir.filePath("junk.ktx").toStdString();
    const std::string flat = dir.filePath("flat.ktx").toStdString();
    const std::string picture = dir.filePath("picture.png").toStdString();
    std::ofstream(junk) << "not a texture";
    std::ofstream(picture) << "\x89PNG";
    ASSERT_TRUE(QFile::copy("data/textures/gold_albedo.ktx", QString::fromStdString(flat)));
    const struct {
        std::string file;
        std::vector<std::string> entries;
    } bad[] = {
        {missing, {"Failed to load texture:  " + missing, "Dropped file not used:  " + missing + " cannot open file"}},
        {junk, {"Failed to load texture:  " + junk, "Dropped file not used:  " + junk + " not a DDS, KMG or KTX 1 file"}},
        {flat,
         {"Failed to load texture:  " + flat,
          "Dropped file not used:  " + flat + " holds a TARGET_2D texture, not a TARGET_CUBE"}},
        // Any other file is taken as a model: the import's reason.
        {picture,
         {"Dropped file not used:  " + picture + " No suitable reader found for the file format of file \"" + picture
          + "\"."}},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        testing::internal::CaptureStdout();
        drop(*widget, c.file);
        waitFrames(*widget, 2);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(log.entries(), c.entries);
        EXPECT_EQ(renderer.environmentIndex, 1);
        EXPECT_EQ(renderer.environmentMaps[1].name, blue);
        EXPECT_EQ(renderer.environmentFiles[1], blue);
        ASSERT_NE(renderer.userModel, nullptr);
        EXPECT_EQ(renderer.userModel->path, ball);
        const Readings after = nextFrame(*widget, renderer);
        EXPECT_NEAR(after.sky.b, 0.5f, 0.01f);
        EXPECT_GT(after.diffuse.b, after.diffuse.r + 0.2f);
    }
    Input::reset();
}

} // namespace
