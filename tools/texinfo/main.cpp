// vantorel-texinfo FILE...: prints what a DDS, KTX or KMG file holds, image by image.
#include "ToolCommandLine.h"

#include "texcontainer/TextureInfo.h"

#include <QFile>

#include <iostream>
#include <string>
#include <vector>

// Collects the file paths from the command line and hands them to printTextureFiles, whose result
// becomes the exit code; reports go to stdout and errors to stderr.
int main(int argc, char **argv)
{
    ToolCommandLine cli("vantorel-texinfo",
                        "Prints what each DDS, KTX 1 or KMG file holds: container, target, format, extent, "
                        "layers, faces, levels, then one line per image (layer, face, level, bytes, FNV-1a "
                        "checksum). Exit code 0 when every file was read, 1 when one failed, 2 for a usage error.");
    cli.parser.addPositionalArgument("FILE", "Files to describe; after --, also one whose name starts with '-'.",
                                     "FILE...");
    // A value here is an exit code that ends the run before any file is opened; an empty result
    // means carry on.
    if (const auto code = cli.parse(argc, argv, {1, true, "one or more files are required"}))
        return *code;
    std::vector<std::string> paths;
    // encodeName gives the bytes Qt uses for file names on this platform, whereas
    // QString::toStdString would always give UTF-8.
    for (const QString &path : cli.parser.positionalArguments())
        paths.push_back(QFile::encodeName(path).toStdString());
    return texcontainer::printTextureFiles(paths, std::cout, std::cerr);
}
