// vantorel-render: draws the demonstration scene without a window, with the application's renderer
// and camera, and writes the picture or one of the frame's targets (and, on request, the HDR target).
#include "AntiAliasingOption.h"
#include "ContactSheet.h"
#include "EnvironmentFile.h"
#include "HeadlessSession.h"
#include "LevelOfDetailOption.h"
#include "ModelOption.h"
#include "SamplesOption.h"
#include "ToolCommandLine.h"

#include "gpu/Fbo.h"
#include "renderer/FrameImage.h"
#include "renderer/FrameViews.h"
#include "renderer/SceneCapture.h"
#include "renderer/SceneLayout.h"
#include "texcontainer/KtxWriter.h"
#include "texcontainer/OutputFiles.h"
#include "viewport/CameraPose.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// "WxH" with both sides at least 1.
bool parseSize(const QString &text, int *width, int *height)
{
    // Only a lower-case x separates the sides. 1280x720 gives two parts; 1280 gives one and 1x2x3
    // gives three, and then both flags stay false and the text is refused.
    const QStringList parts = text.split('x');
    bool okW = false, okH = false;
    if (parts.size() == 2) {
        *width = parts[0].toInt(&okW);
        *height = parts[1].toInt(&okH);
    }
    // The flags come first because a side counts only once its text has parsed: 640x has an empty
    // second part, which toInt refuses. The outputs may have been written even when the result is
    // false, so callers use them only after true.
    return okW && okH && *width >= 1 && *height >= 1;
}

// Why `file` cannot be written, checked before the long work starts; empty when it can.
QString outputProblem(const QString &file)
{
    // A missing folder is reported apart from the other obstacles, which targetProblem describes
    // in its own words; an empty text from it means there is none.
    if (!QFileInfo(file).absoluteDir().exists())
        return "cannot write " + file + ": its folder does not exist";
    const std::string problem = texcontainer::OutputFiles::targetProblem(file.toStdString());
    return problem.empty() ? QString() : "cannot write " + QString::fromStdString(problem);
}

constexpr int kSheetColumns = 5;


// The picture --out gets: one view, or every view on a labelled sheet.
QImage viewPicture(const SceneCapture &capture, std::optional<FrameViews::View> view)
{
    // An empty view stands for all: main refuses unknown names before it gets here.
    if (view)
        return FrameViews::read(capture, *view);
    // Name and picture are paired in the order of FrameViews::all(), which is thus the order
    // handed to the sheet.
    std::vector<std::pair<QString, QImage>> tiles;
    for (FrameViews::View v : FrameViews::all())
        tiles.emplace_back(FrameViews::name(v), FrameViews::read(capture, v));
    return ContactSheet::compose(tiles, kSheetColumns);
}

} // namespace

int main(int argc, char *argv[])
{
    const QVector3D start = SceneLayout::kStartPosition;
    // The default is written in the option's own syntax, so it goes through the same
    // CameraPose::parse as a user's text. The two zeros are yaw and pitch.
    const QString startPose = QString("%1,%2,%3,0,0").arg(start.x()).arg(start.y()).arg(start.z());
    ToolCommandLine cli("vantorel-render", "Renders the Vantorel demonstration scene to a PNG image, "
                                           "with the application's renderer on an offscreen OpenGL context.");
    // Options with a default return text from value() even when they are not given. Where it
    // matters that the user typed one, as for samples below, the code asks isSet instead.
    cli.parser.addOptions({
        {"size", "Image size in pixels (default 1280x720).", "WxH", "1280x720"},
        {"camera",
         "Camera position and turn in degrees: yaw about world up, positive to the right; pitch positive up; "
         "both from the start orientation (default "
             + startPose
             + ", the application's start); or model: the "
               "--model alone, seen from the front-right and above, fitted to its bounding sphere.",
         "PX,PY,PZ,YAW,PITCH|model", startPose},
        {"environment",
         "Environment: 0 day (park), 1 night (default 0), or a file in place of the day: a KTX, DDS or KMG cube "
         "map or an equirectangular .hdr or .exr panorama, converted as vantorel-envmap converts it.",
         "0|1|FILE", "0"},
        modelOption(),
        {"frames", "Frames to draw, at least as many as --samples; the last one is kept (default 1).", "N", "1"},
        antiAliasingOption(),
        levelOfDetailOption(),
        samplesOption(Renderer::kDefaultSamples,
                      "Samples the picture (--view final) and --hdr average, as the application's "
                      "view converges while it rests; the G-buffer views are single frames."),
        {"view",
         "What --out shows: " + FrameViews::names()
             + " (one of the frame's targets, encodings in docs/tools.md), or all for a labelled sheet of every "
               "one (default final, the picture).",
         "NAME", "final"},
        {"out", "PNG file to write (required).", "FILE.png"},
        {"hdr", "Also write the HDR target as an RGBA16F KTX file, first row = bottom row.", "FILE.ktx"},
    });
    if (const auto code = cli.parse(argc, argv))
        return *code;

    int width = 0, height = 0;
    if (!parseSize(cli.parser.value("size"), &width, &height))
        return cli.usage("--size must be WxH with whole numbers of at least 1, not " + cli.parser.value("size"));
    const bool framedModel = cli.parser.value("camera") == "model";
    // The pose is empty both for the word model and for text that does not parse; framedModel
    // tells the two apart. Past these checks, a false framedModel guarantees a pose.
    const std::optional<CameraPose> pose = framedModel ? std::nullopt : CameraPose::parse(cli.parser.value("camera"));
    if (!framedModel && !pose)
        return cli.usage("--camera must be five numbers PX,PY,PZ,YAW,PITCH or model, not " + cli.parser.value("camera"));
    if (framedModel && !cli.parser.isSet("model"))
        return cli.usage("--camera model needs --model FILE");
    const QString environment = cli.parser.value("environment");
    if (environment.isEmpty())
        return cli.usage("--environment needs 0, 1 or a file name");
    // From here on an empty environmentFile means one of the two built-in environments. The
    // comparison is on text, so 01 counts as a file name, not as environment 1.
    const QString environmentFile =
        environment == "0" || environment == "1" ? QString() : ToolCommandLine::absolutePath(environment);
    // "2" meant as an environment's number rather than a file of that name.
    bool number = false;
    // Only a number with no file of that name is refused here: 2 passes if a file called 2 exists.
    // A missing file with any other name is left to inputFileProblem below.
    environment.toInt(&number);
    if (number && !environmentFile.isEmpty() && !QFileInfo::exists(environmentFile))
        return cli.usage("--environment must be 0, 1 or a file name, not " + environment);
    const std::optional<int> frames = cli.intValue("frames", 1);
    if (!frames)
        return ToolCommandLine::kUsage;
    const std::optional<Renderer::AntiAliasing> antiAliasing = antiAliasingValue(cli);
    if (!antiAliasing)
        return ToolCommandLine::kUsage;
    const std::optional<bool> levelOfDetail = levelOfDetailValue(cli);
    if (!levelOfDetail)
        return ToolCommandLine::kUsage;
    const QString viewName = cli.parser.value("view");
    // find gives nothing both for all and for a wrong name, so the text itself decides which of
    // the two it was.
    const std::optional<FrameViews::View> view = FrameViews::find(viewName);
    if (!view && viewName != "all")
        return cli.usage("--view must be one of " + FrameViews::names() + " or all, not " + viewName);
    std::optional<unsigned> samples = samplesValue(cli);
    if (!samples)
        return ToolCommandLine::kUsage;
    // The frame's targets are shown as one frame leaves them.
    if (view != FrameViews::View::Final) {
        // An empty view also differs from Final, so all lands here too. A typed --samples 8 is
        // refused because it could not be honoured, a typed 1 agrees with the single frame and
        // passes, and the option's default is silently replaced by 1.
        if (cli.parser.isSet("samples") && *samples > 1)
            return cli.usage("--samples applies to --view final only, not to --view " + viewName);
        samples = 1;
    }
    if (cli.parser.value("out").isEmpty())
        return cli.usage("--out FILE.png is required");
    // An empty hdr path means further down that no HDR file was asked for, so an empty value must
    // not get that far.
    if (cli.parser.isSet("hdr") && cli.parser.value("hdr").isEmpty())
        return cli.usage("--hdr needs a file name");
    // The names say the formats written: a picture.ktx holding PNG bytes is no KTX file.
    if (!cli.parser.value("out").endsWith(".png", Qt::CaseInsensitive))
        return cli.usage("--out must name a .png file, not " + cli.parser.value("out"));
    if (cli.parser.isSet("hdr") && !cli.parser.value("hdr").endsWith(".ktx", Qt::CaseInsensitive))
        return cli.usage("--hdr must name a .ktx file, not " + cli.parser.value("hdr"));

    const QString out = ToolCommandLine::absolutePath(cli.parser.value("out"));
    const QString hdr = cli.parser.isSet("hdr") ? ToolCommandLine::absolutePath(cli.parser.value("hdr")) : QString();
    // Compares the files that would really be written, not the names typed. The endings .png and
    // .ktx already differ, so the two can match only through what targetFile makes of them.
    const auto fileWritten = [](const QString &path) {
        return QDir::cleanPath(QString::fromStdString(texcontainer::OutputFiles::targetFile(path.toStdString())));
    };
    if (!hdr.isEmpty() && fileWritten(out) == fileWritten(hdr))
        return cli.usage("--out and --hdr name the same file " + out);
    // Mistakes in the options' text end through usage; from here on, problems with files and
    // OpenGL end through fail. The hdr entry may be empty and then has nothing to check.
    for (const QString &file : {out, hdr})
        if (const QString problem = file.isEmpty() ? QString() : outputProblem(file); !problem.isEmpty())
            return cli.fail(problem);
    if (const QString problem = environmentFile.isEmpty() ? QString() : inputFileProblem(environmentFile);
        !problem.isEmpty())
        return cli.fail(problem);
    // Read whole before any OpenGL work: a model that cannot be used costs no set-up.
    std::unique_ptr<ModelImport> model;
    if (const auto code = readModelOption(cli, model))
        return *code;

    // Declared before the capture, so it is destroyed after it: the capture's clean-up still runs
    // with the session alive. It must also have started before the size limit is asked for, since
    // that limit belongs to the OpenGL in use.
    HeadlessSession session;
    QString error;
    if (!session.start(argc, argv, &error))
        return cli.fail(error);
    const int limit = maxFramebufferSide();
    if (width > limit || height > limit)
        return cli.fail(QString("--size %1x%2 is larger than this OpenGL's limit of %3 pixels a side")
                            .arg(width).arg(height).arg(limit));

    ToolCommandLine::progress(QString("setting up the scene at %1x%2").arg(width).arg(height));
    SceneCapture capture;
    // The file takes slot 0, the day. It and the model are put in place before setup, whose
    // failure message asks the renderer about the environment it was given.
    if (!environmentFile.isEmpty())
        capture.renderer.environmentFiles[0] = environmentFile.toStdString();
    capture.renderer.modelImport = std::move(model);
    if (!capture.setup(width, height))
        return cli.fail(environmentLoadProblem(capture.renderer).isEmpty() ? QString("the scene set-up failed (the log above says why)")
                                                                           : environmentLoadProblem(capture.renderer));
    // The option checks guarantee what each branch needs: the word model was accepted only
    // together with --model, and otherwise the pose was parsed.
    if (framedModel)
        capture.frameModel();
    else
        pose->apply(capture.camera);
    capture.renderer.antiAliasing = *antiAliasing;
    capture.renderer.levelOfDetail = *levelOfDetail;
    capture.renderer.samples = *samples;
    // Only the night needs a switch after setup; 0 and a file both use slot 0. A file and the
    // night cannot meet, as one option names either.
    if (environment == "1") {
        ToolCommandLine::progress("switching to environment 1 (lighting precompute)");
        capture.renderer.setEnvironment(1);
    }

    // The view rests, so every frame after the first is one more sample, until the mean is complete.
    const int drawn = std::max(*frames, int(*samples));
    // Set before the first frame so that no sample is missed. The sum is needed only when an HDR
    // file is wanted and there is more than one sample to average.
    capture.sumHdr = *samples > 1 && !hdr.isEmpty();
    for (int i = 0; i < drawn; ++i) {
        if (drawn > 1)
            ToolCommandLine::progress(QString("frame %1 of %2").arg(i + 1).arg(drawn));
        capture.drawFrame();
    }

    // Both files or neither: each goes to a temporary file first and is renamed into place at the end.
    texcontainer::OutputFiles files;
    std::string writeError;
    // The picture is read and encoded before any file is added, so a failure here leaves nothing
    // to undo.
    const QByteArray png = FrameImage::png(viewPicture(capture, view));
    if (png.isEmpty())
        return cli.fail("cannot encode the picture as PNG");
    if (!files.add(out.toStdString(), png.constData(), std::size_t(png.size()), writeError))
        return cli.failWrite(writeError);
    if (!hdr.isEmpty()) {
        // The same flag that switched the summing on picks the source: the mean over the samples,
        // or the target as the last frame left it.
        const std::vector<std::uint8_t> ktx =
            texcontainer::saveKtx(capture.sumHdr ? capture.hdrMean() : capture.hdrImage());
        if (ktx.empty())
            return cli.fail("cannot read the HDR target back");
        if (!files.add(hdr.toStdString(), ktx.data(), ktx.size(), writeError))
            return cli.failWrite(writeError);
    }
    // Every return above this leaves the names given by the user untouched, since only commit
    // renames.
    if (!files.commit(writeError))
        return cli.failWrite(writeError);
    // Reported after the commit, when both files are in place under their final names.
    for (const QString &file : {out, hdr})
        if (!file.isEmpty())
            ToolCommandLine::progress("wrote " + file);
    return ToolCommandLine::kDone;
}
