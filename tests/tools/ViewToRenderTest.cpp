// The application's viewport to vantorel-render and back: C prints the view as the tool's
// options, F12 saves the frame, and the tool draws the same frame from the printed options, byte
// for byte, after the camera was turned and moved by the right-drag path over many frames.
#include "ToolRun.h"

#include "renderer/Renderer.h"
#include "support/LogCapture.h"
#include "support/WidgetRun.h"
#include "viewport/GLWidget.h"
#include "viewport/Input.h"

#include <QCursor>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using vantorel::test::LogCapture;
using vantorel::test::runTool;
using vantorel::test::sendKey;
using vantorel::test::spin;
using vantorel::test::ToolRun;
using vantorel::test::waitFrames;

void mouse(QWidget &widget, QEvent::Type type, Qt::MouseButton button)
{
    QMouseEvent event(type, QPointF(10, 10), button, type == QEvent::MouseButtonPress ? button : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Pixels in which two pictures of one size differ.
int differingPixels(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    int count = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column)
            count += x.pixel(column, row) != y.pixel(column, row);
    return count;
}

// Everything the widget printed on stdout during `work`.
template <typename Work>
std::string printed(Work work)
{
    testing::internal::CaptureStdout();
    work();
    return testing::internal::GetCapturedStdout();
}

// A viewport whose set-up succeeded, with `options`.
GLWidget *show(QWidget &window, ViewportOptions options, int width, int height)
{
    GLWidget *widget = vantorel::test::showViewport(window, width, height, std::move(options));
    EXPECT_TRUE(spin([&] { return widget->sceneRenderer() != nullptr && widget->sceneRenderer()->size == QSize(width, height); }));
    return widget;
}

class ViewToRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        Input::reset();
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { Input::reset(); }

    // A turned and moved camera, through the controls a user has: right button held, the cursor
    // moved between frames, W and D held.
    void fly(GLWidget &widget)
    {
        QCursor::setPos(400, 300);
        mouse(widget, QEvent::MouseButtonPress, Qt::RightButton);
        waitFrames(widget, 3);
        const QPoint steps[] = {{37, 11}, {-5, 23}, {61, -9}};
        for (const QPoint &step : steps) {
            QCursor::setPos(QCursor::pos() + step);
            waitFrames(widget);
        }
        sendKey(widget, QEvent::KeyPress, Qt::Key_W);
        sendKey(widget, QEvent::KeyPress, Qt::Key_D);
        waitFrames(widget, 4);
        sendKey(widget, QEvent::KeyRelease, Qt::Key_W);
        sendKey(widget, QEvent::KeyRelease, Qt::Key_D);
        mouse(widget, QEvent::MouseButtonRelease, Qt::RightButton);
        waitFrames(widget, 3);
    }

    // C, then F12 a frame later: the printed options and the picture's path.
    std::pair<QStringList, QString> printAndSave(GLWidget &widget)
    {
        const std::string view = printed([&] {
            sendKey(widget, QEvent::KeyPress, Qt::Key_C);
            sendKey(widget, QEvent::KeyRelease, Qt::Key_C);
            waitFrames(widget);
        });
        const std::string saved = printed([&] {
            sendKey(widget, QEvent::KeyPress, Qt::Key_F12);
            sendKey(widget, QEvent::KeyRelease, Qt::Key_F12);
            waitFrames(widget);
        });
        EXPECT_EQ(view.rfind("--camera ", 0), 0u) << view;
        EXPECT_EQ(saved.rfind("wrote ", 0), 0u) << saved;
        return {QString::fromStdString(view).trimmed().split(' '),
                QString::fromStdString(saved).trimmed().mid(QString("wrote ").size())};
    }

    // The frame vantorel-render draws from `options`.
    QImage render(QStringList options)
    {
        const QString out = folder.filePath("render.png");
        QFile::remove(out);
        const ToolRun run = runTool("vantorel-render", options << "--out" << out);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return QImage(out);
    }

    QTemporaryDir folder;
};

TEST_F(ViewToRender, PrintedViewRendersTheSavedFrame)
{
    QWidget window;
    ViewportOptions options;
    options.saveFolder = folder.path();
    GLWidget &widget = *show(window, std::move(options), 200, 120);
    ASSERT_NE(widget.sceneRenderer(), nullptr);
    const Camera &camera = widget.viewCamera();
    const QVector3D start = camera.position;
    fly(widget);
    ASSERT_NE(camera.position, start) << "the camera did not move";
    const QQuaternion turned = camera.orientation;
    ASSERT_GT(std::abs(turned.scalar()), 0.0f);

    const auto [view, picture] = printAndSave(widget);
    // The camera is put on what was printed: the same view to within rounding.
    EXPECT_NEAR(std::abs(QQuaternion::dotProduct(turned.normalized(), camera.orientation)), 1.0, 1e-6);
    // The view draws single frames, vantorel-render its default mean unless told.
    ASSERT_EQ(view.size(), 6) << view.join(' ').toStdString();
    EXPECT_EQ(view.mid(4).join(' '), "--samples 1");
    EXPECT_EQ(view[2], "--size");
    EXPECT_EQ(view[3], "200x120");

    // vantorel-<date>-<time>.png in the folder the user started from.
    EXPECT_EQ(QFileInfo(picture).absolutePath(), QDir(folder.path()).absolutePath());
    EXPECT_TRUE(QRegularExpression("^vantorel-\\d{8}-\\d{6}\\.png$").match(QFileInfo(picture).fileName()).hasMatch())
        << picture.toStdString();
    const QImage saved(picture);
    ASSERT_EQ(saved.size(), QSize(200, 120));
    const QImage drawn = render(view);
    ASSERT_EQ(drawn.size(), saved.size());
    EXPECT_EQ(differingPixels(drawn, saved), 0) << view.join(' ').toStdString();

    // A second F12 in the same second does not overwrite the first.
    const auto [again, second] = printAndSave(widget);
    EXPECT_NE(second, picture);
    EXPECT_TRUE(QFileInfo::exists(picture) && QFileInfo::exists(second));
}

TEST_F(ViewToRender, NightModelAndAntiAliasingOffArePrintedToo)
{
    QWidget window;
    ViewportOptions options;
    options.saveFolder = folder.path();
    options.antiAliasing = Renderer::AntiAliasing::None;
    const QString ball = QFileInfo("data/meshes/sphere.glb").absoluteFilePath();
    std::string problem;
    options.model = ModelImport::fromFile(ball.toStdString(), problem);
    ASSERT_NE(options.model, nullptr) << problem;
    GLWidget &widget = *show(window, std::move(options), 160, 90);
    ASSERT_NE(widget.sceneRenderer(), nullptr);
    sendKey(widget, QEvent::KeyPress, Qt::Key_2);
    ASSERT_TRUE(spin([&] { return widget.sceneRenderer()->environmentIndex == 1; }));
    sendKey(widget, QEvent::KeyRelease, Qt::Key_2);
    ASSERT_TRUE(spin([&] { return Input::keyState(Qt::Key_2) == InputUntracked; }));

    const auto [view, picture] = printAndSave(widget);
    EXPECT_EQ(view.mid(2).join(' '), "--size 160x90 --environment 1 --model " + ball + " --aa none --samples 1");
    const QImage drawn = render(view), saved(picture);
    ASSERT_EQ(drawn.size(), saved.size());
    EXPECT_EQ(differingPixels(drawn, saved), 0);
}

TEST_F(ViewToRender, AFrameThatCannotBeWrittenIsLoggedAndNothingIsLeft)
{
    QWidget window;
    ViewportOptions options;
    options.saveFolder = folder.filePath("missing");
    GLWidget &widget = *show(window, std::move(options), 64, 36);
    ASSERT_NE(widget.sceneRenderer(), nullptr);
    LogCapture log;
    const std::string out = printed([&] {
        sendKey(widget, QEvent::KeyPress, Qt::Key_F12);
        waitFrames(widget);
    });
    EXPECT_EQ(out, "");
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].rfind("Failed to save frame:  " + folder.filePath("missing/vantorel-").toStdString(), 0), 0u)
        << log.entries()[0];
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

} // namespace
