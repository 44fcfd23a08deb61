#include "app/MainWindow.h"
#include "viewport/SurfaceFormat.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QSurfaceFormat>

#include <cstdio>
#include <optional>

namespace {

// The environment files given with --environment, made absolute against the caller's working
// directory; an exit code when the process should stop (--help: 0, a usage error: 2).
std::optional<int> parseOptions(const QStringList &arguments, std::vector<std::string> &environmentFiles)
{
    QCommandLineParser parser;
    parser.setApplicationDescription("Vantorel: a test bench for a physically based deferred OpenGL renderer.");
    parser.addHelpOption();
    parser.addOption({"environment",
                      "Replaces environment 0 (day) for this run; given twice, the second replaces 1 (night). "
                      "A KTX, DDS or KMG cube map, or an equirectangular Radiance .hdr or OpenEXR .exr panorama "
                      "converted on load. Keys 1 and 2 switch between the two.",
                      "FILE"});
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "vantorel: %s (see --help)\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet("help")) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "vantorel: unexpected argument %s (see --help)\n", qPrintable(parser.positionalArguments().first()));
        return 2;
    }
    const QStringList files = parser.values("environment");
    if (files.size() > 2) {
        std::fputs("vantorel: --environment is given at most twice (see --help)\n", stderr);
        return 2;
    }
    for (const QString &file : files) {
        if (file.isEmpty()) {
            std::fputs("vantorel: --environment needs a file name (see --help)\n", stderr);
            return 2;
        }
        environmentFiles.push_back(QDir::current().absoluteFilePath(file).toStdString());
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before the application object, so the viewport's context is created with it.
    QSurfaceFormat::setDefaultFormat(viewportSurfaceFormat());

    QApplication app(argc, argv);
    std::vector<std::string> environmentFiles;
    if (const std::optional<int> code = parseOptions(app.arguments(), environmentFiles))
        return *code;
    // data/ is looked up beside the executable, whatever the caller's working directory.
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    MainWindow window(nullptr, environmentFiles);
    window.show();
    return app.exec();
}
