// vantorel-render: draws the demonstration scene without a window, with the application's renderer
// and camera, and writes the picture (and, on request, the HDR target).
#include "HeadlessSession.h"
#include "ToolCommandLine.h"

#include "renderer/SceneCapture.h"
#include "texcontainer/Writer.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// "WxH" with both sides at least 1.
bool parseSize(const QString &text, int *width, int *height)
{
    const QStringList parts = text.split('x');
    bool okW = false, okH = false;
    if (parts.size() == 2) {
        *width = parts[0].toInt(&okW);
        *height = parts[1].toInt(&okH);
    }
    return okW && okH && *width >= 1 && *height >= 1;
}

// Five finite numbers separated by commas.
bool parsePose(const QString &text, std::array<float, 5> *pose)
{
    const QStringList parts = text.split(',');
    if (parts.size() != 5)
        return false;
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        (*pose)[std::size_t(i)] = parts[i].toFloat(&ok);
        if (!ok || !std::isfinite((*pose)[std::size_t(i)]))
            return false;
    }
    return true;
}

// A folder that exists for the file to go into, checked before the long work starts.
bool folderExists(const QString &file)
{
    return QFileInfo(file).absoluteDir().exists();
}

} // namespace

int main(int argc, char *argv[])
{
    ToolCommandLine cli("vantorel-render", "Renders the Vantorel demonstration scene to a PNG image, "
                                           "with the application's renderer on an offscreen OpenGL context.");
    cli.parser.addOptions({
        {"size", "Image size in pixels (default 1280x720).", "WxH", "1280x720"},
        {"camera", "Camera position and turn in degrees: yaw about world up, positive to the right; pitch "
                   "positive up; both from the start orientation (default 0,4,20,0,0, the application's start).",
         "PX,PY,PZ,YAW,PITCH", "0,4,20,0,0"},
        {"environment", "Environment: 0 day (park), 1 night (default 0).", "0|1", "0"},
        {"frames", "Frames to draw; the last one is kept (default 1).", "N", "1"},
        {"out", "PNG file to write (required).", "FILE.png"},
        {"hdr", "Also write the HDR target as an RGBA16F KTX file, first row = bottom row.", "FILE.ktx"},
    });
    if (const auto code = cli.parse(argc, argv, 0))
        return *code;

    int width = 0, height = 0;
    if (!parseSize(cli.parser.value("size"), &width, &height))
        return cli.usage("--size must be WxH with whole numbers of at least 1, not " + cli.parser.value("size"));
    std::array<float, 5> pose{};
    if (!parsePose(cli.parser.value("camera"), &pose))
        return cli.usage("--camera must be five numbers PX,PY,PZ,YAW,PITCH, not " + cli.parser.value("camera"));
    const QString environment = cli.parser.value("environment");
    if (environment != "0" && environment != "1")
        return cli.usage("--environment must be 0 or 1, not " + environment);
    const std::optional<int> frames = cli.intValue("frames", 1);
    if (!frames)
        return cli.usage("--frames must be a whole number of at least 1, not " + cli.parser.value("frames"));
    if (!cli.parser.isSet("out"))
        return cli.usage("--out FILE.png is required");

    const QString out = ToolCommandLine::absolutePath(cli.parser.value("out"));
    const QString hdr = cli.parser.isSet("hdr") ? ToolCommandLine::absolutePath(cli.parser.value("hdr")) : QString();
    for (const QString &file : {out, hdr})
        if (!file.isEmpty() && !folderExists(file))
            return cli.fail("cannot write " + file + ": its folder does not exist");

    HeadlessSession session;
    QString error;
    if (!session.start(argc, argv, &error))
        return cli.fail(error);
    GLint maxTexture = 0;
    GLint maxViewport[2] = {};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    const int limit = std::min({maxTexture, maxViewport[0], maxViewport[1]});
    if (width > limit || height > limit)
        return cli.fail(QString("--size %1x%2 is larger than this OpenGL's limit of %3 pixels a side")
                            .arg(width).arg(height).arg(limit));

    ToolCommandLine::progress(QString("setting up the scene at %1x%2").arg(width).arg(height));
    SceneCapture capture;
    if (!capture.setup(width, height))
        return cli.fail("the scene set-up failed (the log above says why)");
    capture.setPose(QVector3D(pose[0], pose[1], pose[2]), pose[3], pose[4]);
    if (environment == "1") {
        ToolCommandLine::progress("switching to environment 1 (lighting precompute)");
        capture.renderer.setEnvironment(1);
    }

    for (int i = 0; i < *frames; ++i) {
        if (*frames > 1)
            ToolCommandLine::progress(QString("frame %1 of %2").arg(i + 1).arg(*frames));
        capture.drawFrame();
    }

    if (!capture.image().save(out, "PNG"))
        return cli.fail("cannot write " + out);
    ToolCommandLine::progress("wrote " + out);
    if (!hdr.isEmpty()) {
        if (!texcontainer::saveFile(capture.hdrImage(), hdr.toStdString(), texcontainer::Container::Ktx))
            return cli.fail("cannot write " + hdr);
        ToolCommandLine::progress("wrote " + hdr);
    }
    return ToolCommandLine::kDone;
}
