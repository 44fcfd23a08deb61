#include "app/MainWindow.h"
#include "assets/ModelImport.h"
#include "viewport/SurfaceFormat.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QSurfaceFormat>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// The environment files given with --environment, made absolute against the caller's working
// directory; an exit code when the process should stop (--help: 0, a usage error: 2).
std::optional<int> parseOptions(const QStringList &arguments, std::vector<std::string> &environmentFiles,
                                std::string &modelFile)
{
    QCommandLineParser parser;
    parser.setApplicationDescription("Vantorel: a test bench for a physically based deferred OpenGL renderer.");
    parser.addHelpOption();
    parser.addOption({"environment",
                      "Replaces environment 0 (day) for this run; given twice, the second replaces 1 (night). "
                      "A KTX, DDS or KMG cube map, or an equirectangular Radiance .hdr or OpenEXR .exr panorama "
                      "converted on load. Keys 1 and 2 switch between the two.",
                      "FILE"});
    parser.addOption({"model",
                      "A model file shown in place of the ray pistol, scaled to its size: glTF 2.0 (.gltf, .glb) with "
                      "its metallic-roughness materials, or any other format assimp reads (its diffuse colour or "
                      "texture).",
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
    if (parser.values("model").size() > 1) {
        std::fputs("vantorel: --model is given at most once (see --help)\n", stderr);
        return 2;
    }
    if (parser.isSet("model")) {
        if (parser.value("model").isEmpty()) {
            std::fputs("vantorel: --model needs a file name (see --help)\n", stderr);
            return 2;
        }
        modelFile = QDir::current().absoluteFilePath(parser.value("model")).toStdString();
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
    std::string modelFile;
    if (const std::optional<int> code = parseOptions(app.arguments(), environmentFiles, modelFile))
        return *code;
    // Read whole before the window opens: a model that cannot be used is one line, not an empty window.
    std::shared_ptr<ModelImport> model;
    if (!modelFile.empty()) {
        std::string problem;
        model = ModelImport::fromFile(modelFile, problem);
        if (!model) {
            std::fprintf(stderr, "vantorel: %s\n", problem.c_str());
            return 1;
        }
    }
    // data/ is looked up beside the executable, whatever the caller's working directory.
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    MainWindow window(nullptr, environmentFiles, model);
    window.show();
    return app.exec();
}
