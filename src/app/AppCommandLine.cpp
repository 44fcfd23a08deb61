/*
 * Turns the command line into the viewport's options in two passes. The constructor declares the
 * options, parse checks their values and stores them in `viewport`, and readFiles then loads what
 * the stored paths name. parse has to run first, since readFiles works through the environments it
 * queued. Both return an exit code when the process should stop and nullopt when it should go on.
 */
#include "app/AppCommandLine.h"

#include "AntiAliasingOption.h"
#include "EnvironmentFile.h"
#include "ModelOption.h"
#include "SamplesOption.h"

#include "viewport/Controls.h"

AppCommandLine::AppCommandLine()
    : cli("vantorel", "Vantorel: a test bench for a physically based deferred OpenGL renderer.")
{
    cli.parser.addOptions({
        {"environment",
         "Replaces environment 0 (day) for this run; given twice, the second replaces 1 (night). A KTX, DDS or "
         "KMG cube map, or an equirectangular Radiance .hdr or OpenEXR .exr panorama converted on load. Keys 1 "
         "and 2 switch between the two.",
         "FILE"},
        modelOption(),
        antiAliasingOption(),
        samplesOption(1, QString("Frames the view averages while it rests, so that it converges to a supersampled "
                                 "image (%1 make it the view's 4 x 4 supersample); any move, turn, environment "
                                 "key or resize starts again.")
                             .arg(Renderer::kDefaultSamples)),
        {"stats", "Shows the frame time (mean and worst of the last second) and the lighting precompute's time in "
                  "the status bar."},
    });
    cli.allowRepeated("environment", 2);
    cli.helpEnd = Controls::text();
}

std::optional<int> AppCommandLine::parse(int argc, char *argv[])
{
    // Tests whether there is a code, not its value: the 0 of --help also ends the run.
    if (const std::optional<int> code = cli.parse(argc, argv))
        return code;
    for (const QString &file : cli.parser.values("environment")) {
        if (file.isEmpty())
            return cli.usage("--environment needs a file name");
        // Files queue in the order given, the first for environment 0 and the second for 1. Only
        // the path is filled in here, made absolute so that it still holds after main changes the
        // current folder; the data stays empty until readFiles.
        viewport.environments.push_back({ToolCommandLine::absolutePath(file).toStdString(), {}});
    }
    if (const std::optional<int> code = checkModelOption(cli))
        return code;
    const std::optional<Renderer::AntiAliasing> antiAliasing = antiAliasingValue(cli);
    if (!antiAliasing)
        return ToolCommandLine::kUsage;
    viewport.antiAliasing = *antiAliasing;
    const std::optional<unsigned> samples = samplesValue(cli);
    if (!samples)
        return ToolCommandLine::kUsage;
    viewport.samples = *samples;
    viewport.stats = cli.parser.isSet("stats");
    return std::nullopt;
}

std::optional<int> AppCommandLine::readFiles()
{
    if (const QString problem = ToolCommandLine::displayProblem(); !problem.isEmpty())
        return cli.fail(problem);
    // The files a user names: each opened and read whole here, as the renderer would read it,
    // and handed to it read.
    for (EnvironmentData &environment : viewport.environments) {
        // Copied before the element is replaced below, so that the message can still name the
        // file.
        const QString path = QString::fromStdString(environment.path);
        if (const QString problem = inputFileProblem(path); !problem.isEmpty())
            return cli.fail(problem);
        environment = readEnvironment(environment.path);
        if (!environment.data.error.empty())
            return cli.fail("cannot load " + path + ": " + QString::fromStdString(environment.data.error));
    }
    return readModelOption(cli, viewport.model);
}
