#include "viewport/GLWidget.h"

#include "viewport/Input.h"

#include "renderer/Renderer.h"
#include "renderer/SceneLayout.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>

GLWidget::GLWidget(QWidget *parent)
    : QOpenGLWidget(parent, Qt::WindowFlags())
{
    setFocusPolicy(Qt::WheelFocus);
    setAttribute(Qt::WA_MouseTracking);
}

GLWidget::~GLWidget()
{
    // The renderer deletes OpenGL names, so the context must be current.
    makeCurrent();
    renderer.reset();
    doneCurrent();
}

void GLWidget::initializeGL()
{
    if (!gladLoaderLoadGL()) {
        reportAndClose("OpenGL Init", "GLAD failed to init");
        return; // nothing was loaded, so no OpenGL call may follow
    }
    if (!GLAD_GL_ARB_texture_storage) {
        reportAndClose("OpenGL Init", "GL_ARB_texture_storage is required");
        return;
    }
    glReady = true;

    camera.fieldOfView = SceneLayout::kFieldOfView;
    camera.setPerspective(width(), height(), SceneLayout::kNearPlane, SceneLayout::kFarPlane);
    camera.setPosition(SceneLayout::kStartPosition);
    camera.rotate(QQuaternion::fromAxisAndAngle(QVector3D(0, 1, 0), 0.0f));

    renderer = std::make_unique<Renderer>();
    for (std::size_t i = 0; i < environmentFiles.size() && i < renderer->environmentFiles.size(); ++i)
        renderer->environmentFiles[i] = environmentFiles[i];
    if (model) // the renderer releases its arrays once they are on the GPU
        renderer->modelImport = std::make_unique<ModelImport>(std::move(*model));
    model.reset();
    if (!renderer->setup(size(), defaultFramebufferObject()))
        reportAndClose("Scene setup", "Scene setup failed"); // the renderer keeps what it made and draws nothing


    auto *timer = new QTimer(this); // owned by this widget through the parent tree
    connect(timer, &QTimer::timeout, this, QOverload<>::of(&QWidget::update));
    timer->start(0);
}

void GLWidget::reportAndClose(const char *title, const char *text)
{
    QMessageBox::critical(this, title, text, QMessageBox::Ok, QMessageBox::NoButton);
    // initializeGL runs while the widget is being shown; a close() from inside it is undone by the
    // rest of the show, so the viewport would stay on screen. Close once the show has finished.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void GLWidget::resizeGL(int width, int height)
{
    if (!glReady)
        return;
    glViewport(0, 0, width, height);
    camera.setPerspective(width, height, SceneLayout::kNearPlane, SceneLayout::kFarPlane);
    // The widget's framebuffer name can change on every resize.
    renderer->resize(width, height, defaultFramebufferObject());
}

void GLWidget::paintGL()
{
    if (!glReady)
        return;
    camera.frameStep();
    // Held keys re-run the precompute every frame; key 1 wins when both are held.
    if (Input::keyState(Qt::Key_1) == InputPressed)
        renderer->setEnvironment(0);
    else if (Input::keyState(Qt::Key_2) == InputPressed)
        renderer->setEnvironment(1);
    renderer->render(camera);
}

void GLWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    Input::registerKeyPress(event->key());
}

void GLWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    Input::registerKeyRelease(event->key());
}

void GLWidget::mousePressEvent(QMouseEvent *event) { Input::registerMousePress(event->button()); }
void GLWidget::mouseReleaseEvent(QMouseEvent *event) { Input::registerMouseRelease(event->button()); }

namespace {

const char *severityMarker(QOpenGLDebugMessage::Severity severity)
{
    switch (severity) {
    case QOpenGLDebugMessage::HighSeverity: return "!!";
    case QOpenGLDebugMessage::MediumSeverity: return "!~";
    case QOpenGLDebugMessage::LowSeverity: return "~~";
    case QOpenGLDebugMessage::NotificationSeverity: return "--";
    default: return "";
    }
}

const char *sourceName(QOpenGLDebugMessage::Source source)
{
    switch (source) {
    case QOpenGLDebugMessage::InvalidSource: return "InvalidSource";
    case QOpenGLDebugMessage::APISource: return "APISource";
    case QOpenGLDebugMessage::WindowSystemSource: return "WindowSystemSource";
    case QOpenGLDebugMessage::ShaderCompilerSource: return "ShaderCompilerSource";
    case QOpenGLDebugMessage::ThirdPartySource: return "ThirdPartySource";
    case QOpenGLDebugMessage::ApplicationSource: return "ApplicationSource";
    case QOpenGLDebugMessage::OtherSource: return "OtherSource";
    default: return "";
    }
}

const char *typeName(QOpenGLDebugMessage::Type type)
{
    switch (type) {
    case QOpenGLDebugMessage::ErrorType: return "ErrorType";
    case QOpenGLDebugMessage::DeprecatedBehaviorType: return "DeprecatedBehaviorType";
    case QOpenGLDebugMessage::UndefinedBehaviorType: return "UndefinedBehaviorType";
    case QOpenGLDebugMessage::PortabilityType: return "PortabilityType";
    case QOpenGLDebugMessage::PerformanceType: return "PerformanceType";
    case QOpenGLDebugMessage::OtherType: return "OtherType";
    case QOpenGLDebugMessage::MarkerType: return "MarkerType";
    case QOpenGLDebugMessage::GroupPushType: return "GroupPushType";
    case QOpenGLDebugMessage::GroupPopType: return "GroupPopType";
    default: return "";
    }
}

} // namespace

void GLWidget::messageLogged(QOpenGLDebugMessage msg)
{
    QString header = severityMarker(msg.severity());
    header += " (";
    header += sourceName(msg.source());
    header += " : ";
    header += typeName(msg.type());
    header += ")";
    // Plain 8-bit text items, so the log shows them unquoted.
    qDebug() << header.toLocal8Bit().constData() << "\n" << msg.message().toLocal8Bit().constData() << "\n";
}
