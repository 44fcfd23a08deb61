// vantorel-bench: frame and lighting-precompute times on this machine's OpenGL, each against a
// floor measured in the same run and alternated with it, so the ratios hold whatever the driver's
// speed. Ends with machine-readable "name: value" lines.
#include <glad/gl.h>

#include "PassThroughPrograms.h"
#include "Timing.h"

#include "renderer/SceneCapture.h"
#include "viewport/OffscreenContext.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Milliseconds since this process started, from the kernel's record of its start.
double msSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string field;
    std::string line;
    std::getline(stat, line);
    // Field 22 (start time in clock ticks since boot) follows the parenthesised command name.
    const std::size_t afterName = line.rfind(')');
    std::size_t pos = afterName + 2;
    for (int i = 3; i < 22 && pos != std::string::npos; ++i)
        pos = line.find(' ', pos) + 1;
    const double startTicks = std::stod(line.substr(pos));
    double uptime = 0.0;
    std::ifstream("/proc/uptime") >> uptime;
    return (uptime - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

struct Figure {
    std::string name;
    double value;
};

int usage(const char *message)
{
    std::fprintf(stderr, "vantorel-bench: %s (see --help)\n", message);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Times Vantorel's frame and lighting precompute against floors measured in the same run.");
    parser.addHelpOption();
    parser.addOptions({
        {"frames", "Frames per size and per variant (median taken).", "N", "100"},
        {"precomputes", "Precompute runs per variant (median taken).", "N", "10"},
    });
    if (!parser.parse(app.arguments()))
        return usage(qPrintable(parser.errorText()));
    if (parser.isSet("help")) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    bool okFrames = false, okPre = false;
    const int frames = parser.value("frames").toInt(&okFrames);
    const int precomputes = parser.value("precomputes").toInt(&okPre);
    if (!okFrames || frames < 1 || !okPre || precomputes < 1)
        return usage("--frames and --precomputes take positive whole numbers");
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    OffscreenContext context;
    std::string error;
    if (!context.create(&error)) {
        std::fprintf(stderr, "vantorel-bench: %s\n", error.c_str());
        return 1;
    }
    const char *threads = std::getenv("LP_NUM_THREADS");
    std::printf("renderer: %s\n", reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
    std::printf("threads: %s\n", threads ? threads : std::to_string(sysconf(_SC_NPROCESSORS_ONLN)).c_str());

    std::vector<Figure> figures;
    SceneCapture capture;
    if (!capture.setup(1280, 720)) {
        std::fprintf(stderr, "vantorel-bench: scene setup failed\n");
        return 1;
    }
    capture.drawFrame();
    glFinish();
    figures.push_back({"first_frame_ms", msSinceProcessStart()});

    PassThroughPrograms floor;
    if (!floor.create()) {
        std::fprintf(stderr, "vantorel-bench: the floor's programs failed to build\n");
        return 1;
    }

    for (const auto &[w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        capture.resize(w, h);
        std::vector<double> real, base;
        for (int i = 0; i <= frames; ++i) {
            const double r = finishedMilliseconds([&] { capture.drawFrame(); });
            floor.swapIn(capture.renderer);
            const double f = finishedMilliseconds([&] { capture.drawFrame(); });
            floor.restore();
            if (i > 0) { // the first pair warms caches and uniform lookups
                real.push_back(r);
                base.push_back(f);
            }
        }
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        std::printf("frame %s: %.2f ms, floor %.2f ms\n", size.c_str(), median(real), median(base));
        std::fflush(stdout);
        figures.push_back({"frame_" + size + "_ms", median(real)});
        figures.push_back({"frame_" + size + "_floor_ms", median(base)});
        figures.push_back({"frame_" + size + "_ratio", median(real) / median(base)});
    }

    figures.push_back({"peak_rss_mb", peakResidentMegabytes()});
    for (const Figure &f : figures)
        std::printf("%s: %.3f\n", f.name.c_str(), f.value);
    return 0;
}
