#pragma once

// glad first: it must replace the system GL headers that Qt's OpenGL classes pull in.
#include <glad/gl.h>

#include "viewport/Camera.h"

#include <QOpenGLDebugMessage>
#include <QOpenGLWidget>

class QKeyEvent;
class QMouseEvent;

// The OpenGL viewport of the "3D View" tab: loads the entry points, repaints as fast as the event
// loop allows, feeds input into Input and drives the camera and the renderer.
class GLWidget : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit GLWidget(QWidget *parent = nullptr);
    ~GLWidget() override;

    const Camera &viewCamera() const { return camera; }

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
    Camera camera;
    // False when the entry points or a required extension are missing: no GL call may follow.
    bool glReady = false;
};
