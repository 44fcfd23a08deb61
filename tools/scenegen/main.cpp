// vantorel-scenegen OUTDIR: writes the generated scene data into OUTDIR/data (the build runs it
// with the executables' folder). Exit codes: 0 done, 1 usage, 2 a file could not be written.

#include "SceneGenerator.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantorel-scenegen OUTDIR\n");
        return 1;
    }
    std::string error;
    const bool ok = scenegen::generateScene(
        argv[1], [](const std::string &line) { std::printf("%s\n", line.c_str()); }, error);
    if (!ok) {
        std::fprintf(stderr, "vantorel-scenegen: %s\n", error.c_str());
        return 2;
    }
    return 0;
}
