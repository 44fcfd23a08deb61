#include "viewport/GLWidget.h"

#include "viewport/CameraPose.h"
#include "viewport/Controls.h"
#include "viewport/Input.h"

#include "gpu/Fbo.h"
#include "renderer/FrameImage.h"
#include "renderer/Renderer.h"
#include "renderer/SceneLayout.h"
#include "texcontainer/OutputFiles.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>

const std::array<const char *, 5> GLWidget::kEnvironmentSuffixes{"ktx", "dds", "kmg", "hdr", "exr"};

GLWidget::GLWidget(QWidget *parent)
    : QOpenGLWidget(parent, Qt::WindowFlags())
{
    setFocusPolicy(Qt::WheelFocus);
    setAttribute(Qt::WA_MouseTracking);
    setAcceptDrops(true);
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
    // Targets past OpenGL's limit are incomplete (the widget's own framebuffer too: a dozen
    // "Fbo is not complete" per resize, and no picture), so the view grows no larger.
    viewLimit = maxFramebufferSide();
    setMaximumSize(viewLimit, viewLimit);
    if (parentWidget())
        parentWidget()->installEventFilter(this);

    camera.fieldOfView = SceneLayout::kFieldOfView;
    camera.setPerspective(width(), height(), SceneLayout::kNearPlane, SceneLayout::kFarPlane);
    camera.setPosition(SceneLayout::kStartPosition);
    camera.rotate(QQuaternion::fromAxisAndAngle(QVector3D(0, 1, 0), 0.0f));

    renderer = std::make_unique<Renderer>();
    for (std::size_t i = 0; i < options.environments.size() && i < renderer->environmentFiles.size(); ++i) {
        renderer->environmentFiles[i] = options.environments[i].path;
        renderer->environmentReads[i] = std::move(options.environments[i]);
    }
    options.environments.clear();
    renderer->modelImport = std::move(options.model); // released once it is on the GPU
    renderer->antiAliasing = options.antiAliasing;
    renderer->samples = options.samples;
    renderer->skyLight.timePrecompute = options.stats;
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

bool GLWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Said once each time the room for the view grows past the limit.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        const QSize room = static_cast<QResizeEvent *>(event)->size();
        const bool past = room.width() > viewLimit || room.height() > viewLimit;
        if (past && !roomPastLimit)
            qDebug().nospace() << "The room for the view, " << room.width() << "x" << room.height()
                               << " pixels, is larger than this OpenGL's limit of " << viewLimit
                               << " a side: the view is drawn at most that large";
        roomPastLimit = past;
    }
    return QOpenGLWidget::eventFilter(watched, event);
}

void GLWidget::paintGL()
{
    if (!glReady)
        return;
    if (options.stats)
        measureFrame();
    camera.frameStep();
    // Held keys re-run the precompute every frame; key 1 wins when both are held.
    if (Input::keyState(Qt::Key_1) == InputPressed)
        renderer->setEnvironment(0);
    else if (Input::keyState(Qt::Key_2) == InputPressed)
        renderer->setEnvironment(1);
    if (!droppedFile.isEmpty())
        useDroppedFile(std::exchange(droppedFile, QString()));
    if (std::exchange(viewRequested, false))
        printView();
    renderer->render(camera);
    if (std::exchange(saveRequested, false))
        saveFrame();
    emit frameRendered();
}

void GLWidget::measureFrame()
{
    // From one frame's start to the next: the time a frame stays on screen.
    if (!clock.isValid())
        clock.start();
    const double now = double(clock.nsecsElapsed()) * 1.0e-6;
    if (lastFrameStart >= 0.0)
        stats.addFrame(now, now - lastFrameStart);
    lastFrameStart = now;
    if (stats.frames() > 0 && now - lastStatsShown >= 250.0) {
        lastStatsShown = now;
        emit statsChanged(stats.text(renderer->skyLight.precomputeMilliseconds));
    }
}

namespace {

// A file name as one shell word.
QString shellWord(const QString &text)
{
    static const QRegularExpression plain("^[A-Za-z0-9_./+:=@%-]+$");
    if (plain.match(text).hasMatch())
        return text;
    return "'" + QString(text).replace("'", "'\\''") + "'";
}

} // namespace

void GLWidget::useDroppedFile(const QString &path)
{
    const std::string file = path.toStdString();
    const QString suffix = QFileInfo(path).suffix().toLower();
    std::string error;
    if (std::find(kEnvironmentSuffixes.begin(), kEnvironmentSuffixes.end(), suffix) != kEnvironmentSuffixes.end()) {
        const std::uint8_t index = renderer->environmentIndex != 0 ? 1 : 0;
        if (renderer->replaceEnvironment(index, readEnvironment(file), error)) {
            std::printf("environment %d (%s): %s\n", index, index == 0 ? "day" : "night", file.c_str());
            std::fflush(stdout);
            return;
        }
    } else {
        // Anything else is taken as a model, as --model takes it.
        auto model = std::make_unique<ModelImport>();
        if (model->read(file, error) && renderer->replaceModel(std::move(model), error)) {
            std::printf("model: %s\n", file.c_str());
            std::fflush(stdout);
            return;
        }
    }
    qDebug() << "Dropped file not used: " << file.c_str() << error.c_str();
}

void GLWidget::saveFrame()
{
    const QDir folder(options.saveFolder.isEmpty() ? QDir::currentPath() : options.saveFolder);
    const QString stem = "vantorel-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    QString path = folder.absoluteFilePath(stem + ".png");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.absoluteFilePath(QString("%1-%2.png").arg(stem).arg(n));
    const QByteArray png = FrameImage::png(FrameImage::read(defaultFramebufferObject(), renderer->size.width(),
                                                            renderer->size.height()));
    std::string error = png.isEmpty() ? path.toStdString() + ": cannot encode the picture as PNG" : std::string();
    if (error.empty() && texcontainer::writeFileAtomically(path.toStdString(), png.constData(), std::size_t(png.size()), error)) {
        std::printf("wrote %s\n", qPrintable(path));
        std::fflush(stdout);
        return;
    }
    qDebug() << "Failed to save frame: " << error.c_str();
}

void GLWidget::printView()
{
    // The numbers as the tools will read them back, and the camera put on exactly those: its
    // turns summed over many frames hold the same view to within rounding, but not the same bits.
    const CameraPose pose = CameraPose::parse(CameraPose::of(camera).text()).value_or(CameraPose::of(camera));
    pose.apply(camera);
    QString line = QString("--camera %1 --size %2x%3").arg(pose.text()).arg(renderer->size.width()).arg(renderer->size.height());
    const std::size_t index = renderer->environmentIndex != 0 ? 1 : 0;
    if (renderer->environmentFiles[index] != Renderer::kBuiltInEnvironments[index])
        line += " --environment " + shellWord(QString::fromStdString(renderer->environmentFiles[index]));
    else if (index == 1)
        line += " --environment 1";
    if (renderer->userModel)
        line += " --model " + shellWord(QString::fromStdString(renderer->userModel->path));
    if (renderer->antiAliasing == Renderer::AntiAliasing::None)
        line += " --aa none";
    // vantorel-render averages its default samples where the view draws single frames.
    if (renderer->samples != Renderer::kDefaultSamples)
        line += QString(" --samples %1").arg(renderer->samples);
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void GLWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    Input::registerKeyPress(event->key());
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return;
    switch (event->key()) {
    case Qt::Key_F12:
        saveRequested = true;
        break;
    case Qt::Key_C:
        viewRequested = true;
        break;
    case Qt::Key_F1:
        std::fputs(qPrintable(Controls::text()), stdout);
        std::fflush(stdout);
        break;
    default:
        break;
    }
}

void GLWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    Input::registerKeyRelease(event->key());
}

void GLWidget::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void GLWidget::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    droppedFile = urls.first().toLocalFile(); // taken at the next frame, with the context current
    event->acceptProposedAction();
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
