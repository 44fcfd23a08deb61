// vantorel-texinfo FILE...: prints what a DDS, KTX or KMG file holds, image by image.
#include "texcontainer/TextureInfo.h"

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kUsage = 2;

const char kHelp[] =
    "Usage: vantorel-texinfo [options] FILE...\n"
    "Prints what each DDS, KTX 1 or KMG file holds: container, target, format, extent, layers, faces,\n"
    "levels, then one line per image (layer, face, level, bytes, FNV-1a checksum).\n"
    "Exit code 0 when every file was read, 1 when one failed, 2 for a usage error.\n"
    "\n"
    "Options:\n"
    "  -h, --help  Shows this help.\n"
    "  --          Takes every later argument as a file, even one starting with '-'.\n";

int usage(const std::string &message)
{
    std::cerr << "vantorel-texinfo: " << message << " (see --help)\n";
    return kUsage;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> paths;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "-h" || arg == "--help")) {
            std::cout << kHelp;
            return 0;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            return usage("unknown option " + arg);
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty())
        return usage("one or more files are required");
    return texcontainer::printTextureFiles(paths, std::cout, std::cerr);
}
