#pragma once

// glad first: it must replace the system GL headers that Qt's OpenGL classes pull in.
#include <glad/gl.h>

#include "viewport/Camera.h"
#include "viewport/FrameStats.h"
#include "viewport/ViewportOptions.h"

#include <QElapsedTimer>
#include <QOpenGLDebugMessage>
#include <QOpenGLWidget>

#include <array>
#include <memory>
#include <string>
#include <utility>

class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QMouseEvent;

// The OpenGL viewport of the "3D View" tab: loads the entry points, repaints as fast as the event
// loop allows, feeds input into Input and drives the camera and the renderer. Keys of its own,
// apart from the camera's and the environments', act after the next frame: F12 saves it, C
// prints the view as vantorel-render's options, F1 prints the controls; a file dropped on it
// replaces the environment or the model.
class GLWidget : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit GLWidget(QWidget *parent = nullptr);
    ~GLWidget() override;

    // What the command line changed; before the first show.
    void setOptions(ViewportOptions changed) { options = std::move(changed); }

    const Camera &viewCamera() const { return camera; }
    // Null before initializeGL, and after a failed entry-point load.
    Renderer *sceneRenderer() const { return renderer.get(); }

    // The extensions a dropped file is taken as an environment by (lower case).
    static const std::array<const char *, 5> kEnvironmentSuffixes;

signals:
    // With the stats option: FrameStats::text of the frames so far, at most four times a second.
    void statsChanged(const QString &text);
    // A frame is in the widget's framebuffer; the window composes it next, in the same paint.
    void frameRendered();

protected slots:
    void messageLogged(QOpenGLDebugMessage msg);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Modal critical box, then the viewport closes; the main window stays.
    void reportAndClose(const char *title, const char *text);
    void measureFrame();
    // The dropped file in place of the environment shown (an environment's suffix) or of the ray
    // pistol (any other file, a model); one log entry with the reason when it cannot be used, and
    // nothing changes.
    void useDroppedFile(const QString &path);
    // The frame just drawn as a PNG in the save folder; its path on stdout.
    void saveFrame();
    // Puts the camera exactly on the pose it prints, so the frames from now on are what
    // vantorel-render draws from the printed options.
    void printView();

    Camera camera;
    std::unique_ptr<Renderer> renderer;
    ViewportOptions options;
    // Asked for by a key or a drop since the last frame.
    bool saveRequested = false;
    bool viewRequested = false;
    QString droppedFile;
    FrameStats stats;
    QElapsedTimer clock;
    double lastFrameStart = -1.0;
    double lastStatsShown = -1.0e9;
    // False when the entry points or a required extension are missing: no GL call may follow.
    bool glReady = false;
    // The largest side the view is drawn at (maxFramebufferSide), and whether the room the parent
    // gives it is past that.
    int viewLimit = 0;
    bool roomPastLimit = false;
};
