// vantorel-texinfo FILE...: prints what a DDS, KTX or KMG file holds, image by image.
#include "texcontainer/TextureInfo.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: vantorel-texinfo FILE...\n";
        return 2;
    }
    const std::vector<std::string> paths(argv + 1, argv + argc);
    return texcontainer::printTextureFiles(paths, std::cout, std::cerr);
}
