#pragma once

// glad first: it must replace the system GL headers that Qt's OpenGL classes pull in.
#include <glad/gl.h>

#include "viewport/Camera.h"

#include <QOpenGLDebugMessage>
#include <QOpenGLWidget>

#include <memory>
#include <string>
#include <vector>

class ModelImport;
class QKeyEvent;
class Renderer;
class QMouseEvent;

// The OpenGL viewport of the "3D View" tab: loads the entry points, repaints as fast as the event
// loop allows, feeds input into Input and drives the camera and the renderer.
class GLWidget : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit GLWidget(QWidget *parent = nullptr);
    ~GLWidget() override;

    // Files that replace environments 0 and 1 (in that order) for this run; before the first show.
    void setEnvironmentFiles(const std::vector<std::string> &files) { environmentFiles = files; }

    // A model read already, drawn in the ray pistol's place; before the first show.
    void setModel(std::shared_ptr<ModelImport> imported) { model = std::move(imported); }

    const Camera &viewCamera() const { return camera; }
    // Null before initializeGL, and after a failed entry-point load.
    Renderer *sceneRenderer() const { return renderer.get(); }

protected slots:
    void messageLogged(QOpenGLDebugMessage msg);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    // Modal critical box, then the viewport closes; the main window stays.
    void reportAndClose(const char *title, const char *text);

    Camera camera;
    std::unique_ptr<Renderer> renderer;
    std::vector<std::string> environmentFiles;
    std::shared_ptr<ModelImport> model;
    // False when the entry points or a required extension are missing: no GL call may follow.
    bool glReady = false;
};
