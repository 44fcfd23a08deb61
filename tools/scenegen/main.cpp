// vantorel-scenegen OUTDIR: writes the generated scene data into OUTDIR/data (the build runs it
// with the executables' folder).

#include "SceneGenerator.h"
#include "ToolCommandLine.h"

#include <QFile>

int main(int argc, char **argv)
{
    ToolCommandLine cli("vantorel-scenegen",
                        "Writes the demonstration scene's generated data (environments, meshes and material "
                        "textures) into OUTDIR/data, each file through a temporary file.");
    cli.parser.addPositionalArgument("OUTDIR", "Folder whose data/ receives the files (the executables' folder).");
    if (const auto code = cli.parse(argc, argv, {1, false, "OUTDIR is required"}))
        return *code;
    const std::string outDir = QFile::encodeName(cli.parser.positionalArguments().first()).toStdString();
    std::string error;
    const auto progress = [](const std::string &line) { ToolCommandLine::progress(QString::fromStdString(line)); };
    if (!scenegen::generateScene(outDir, progress, error))
        return cli.fail(QString::fromStdString(error));
    return ToolCommandLine::kDone;
}
