// vantorel-scenegen OUTDIR: writes the generated scene data into OUTDIR/data (the build runs it
// with the executables' folder).

#include "BenchModel.h"
#include "SceneGenerator.h"
#include "ToolCommandLine.h"

#include "texcontainer/OutputFiles.h"

#include <QFile>

// Writes either the benchmark model or the whole scene, never both; the outcome becomes the exit
// code.
int main(int argc, char **argv)
{
    ToolCommandLine cli("vantorel-scenegen",
                        "Writes the demonstration scene's generated data (environments, meshes and material "
                        "textures) into OUTDIR/data, each file through a temporary file.");
    cli.parser.addPositionalArgument("OUTDIR", "Folder whose data/ receives the files (the executables' folder).");
    cli.parser.addOption({"bench-model",
                          "Writes only OUTDIR/bench_model.glb instead: a model of a million triangles in 500 primitives "
                          "for vantorel-bench --model."});
    // A value here ends the run at once with that code; only without one are the arguments read
    // below.
    if (const auto code = cli.parse(argc, argv, {1, false, "OUTDIR is required"}))
        return *code;
    // encodeName turns the Qt string into the 8-bit form used for file names, because the writers
    // take std::string paths.
    const std::string outDir = QFile::encodeName(cli.parser.positionalArguments().first()).toStdString();
    std::string error;
    // This model goes straight into OUTDIR, not into data/, and generatedFiles does not list it.
    if (cli.parser.isSet("bench-model")) {
        const std::string glb = scenegen::benchModelGlb();
        const std::string file = outDir + "/bench_model.glb";
        if (!texcontainer::writeFileAtomically(file, glb.data(), glb.size(), error))
            return cli.fail(QString::fromStdString(error));
        ToolCommandLine::progress(QString::fromStdString("wrote " + file));
        return ToolCommandLine::kDone;
    }
    // generateScene reports in std::string and knows nothing of Qt, so each line is converted here
    // for the command-line helper.
    const auto progress = [](const std::string &line) { ToolCommandLine::progress(QString::fromStdString(line)); };
    if (!scenegen::generateScene(outDir, progress, error))
        return cli.fail(QString::fromStdString(error));
    return ToolCommandLine::kDone;
}
