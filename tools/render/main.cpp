// vantorel-render: draws the demonstration scene without a window and writes the picture.
#include "renderer/SceneCapture.h"
#include "texcontainer/Writer.h"
#include "viewport/OffscreenContext.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

namespace {

int usage(const QString &message)
{
    std::fprintf(stderr, "vantorel-render: %s (see --help)\n", qPrintable(message));
    return 2;
}

int failure(const QString &message)
{
    std::fprintf(stderr, "vantorel-render: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Renders the Vantorel demonstration scene to a PNG image.");
    parser.addHelpOption();
    parser.addOptions({
        {"size", "Image size.", "WxH", "1280x720"},
        {"camera", "Camera position and turn in degrees (yaw right, pitch up).", "PX,PY,PZ,YAW,PITCH", "0,4,20,0,0"},
        {"environment", "Environment: 0 day, 1 night.", "0|1", "0"},
        {"frames", "Frames to draw; the last one is kept.", "N", "1"},
        {"out", "PNG file to write.", "FILE.png"},
        {"hdr", "Also write the HDR target as an RGBA16F KTX file.", "FILE.ktx"},
    });
    if (!parser.parse(app.arguments()))
        return usage(parser.errorText());
    if (parser.isSet("help")) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usage("unexpected argument " + parser.positionalArguments().first());

    const QStringList size = parser.value("size").split('x');
    bool okW = false, okH = false;
    const int width = size.size() == 2 ? size[0].toInt(&okW) : 0;
    const int height = size.size() == 2 ? size[1].toInt(&okH) : 0;
    if (!okW || !okH || width < 1 || height < 1 || width > 8192 || height > 8192)
        return usage("--size must be WxH with 1 to 8192 pixels each, not " + parser.value("size"));

    const QStringList pose = parser.value("camera").split(',');
    float values[5] = {};
    bool poseOk = pose.size() == 5;
    for (int i = 0; poseOk && i < 5; ++i)
        values[i] = pose[i].toFloat(&poseOk);
    if (!poseOk)
        return usage("--camera must be five numbers PX,PY,PZ,YAW,PITCH, not " + parser.value("camera"));

    const QString environment = parser.value("environment");
    if (environment != "0" && environment != "1")
        return usage("--environment must be 0 or 1, not " + environment);
    bool framesOk = false;
    const int frames = parser.value("frames").toInt(&framesOk);
    if (!framesOk || frames < 1)
        return usage("--frames must be a positive whole number, not " + parser.value("frames"));
    if (!parser.isSet("out"))
        return usage("--out FILE.png is required");

    // Paths given by the user are taken against the caller's directory; data/ beside the executable.
    const QString out = QFileInfo(parser.value("out")).absoluteFilePath();
    const QString hdr = parser.isSet("hdr") ? QFileInfo(parser.value("hdr")).absoluteFilePath() : QString();
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    OffscreenContext context;
    std::string error;
    if (!context.create(&error))
        return failure(QString::fromStdString(error));

    std::printf("setting up the scene at %dx%d\n", width, height);
    std::fflush(stdout);
    SceneCapture capture;
    if (!capture.setup(width, height))
        return failure("scene setup failed (the log above says why)");
    capture.setPose(QVector3D(values[0], values[1], values[2]), values[3], values[4]);
    if (environment == "1")
        capture.renderer.setEnvironment(1);

    for (int i = 0; i < frames; ++i)
        capture.drawFrame();

    if (!capture.image().save(out, "PNG"))
        return failure("cannot write " + out);
    std::printf("wrote %s\n", qPrintable(out));
    if (!hdr.isEmpty()) {
        if (!texcontainer::saveFile(capture.hdrImage(), hdr.toStdString(), texcontainer::Container::Ktx))
            return failure("cannot write " + hdr);
        std::printf("wrote %s\n", qPrintable(hdr));
    }
    return 0;
}
