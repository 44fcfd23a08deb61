#include "envmap/EnvironmentImport.h"

#include "envmap/HdrCubeMap.h"
#include "envmap/Panorama.h"
#include "texcontainer/Loader.h"
#include "texcontainer/Target.h"

#include <cstdint>
#include <fstream>
#include <optional>
#include <vector>

using namespace texcontainer;

namespace envmap {

namespace {

bool readBytes(const std::string &path, std::vector<char> &bytes, std::string &error)
{
    const std::optional<std::uintmax_t> size = inputFileSize(path, error);
    if (!size)
        return false;
    if (*size == 0) {
        error = "empty file";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    bytes.resize(std::size_t(*size));
    if (!file.read(bytes.data(), std::streamsize(bytes.size()))) {
        error = "cannot read file";
        return false;
    }
    return true;
}

} // namespace

bool isPanoramaFile(const std::string &path)
{
    if (Panorama::isPanoramaName(path))
        return true;
    // Only a file the loader would read is opened here; it names what else the path is.
    std::string error;
    if (!inputFileSize(path, error))
        return false;
    char head[16] = {};
    std::ifstream file(path, std::ios::binary);
    file.read(head, sizeof head);
    return Panorama::isPanorama(head, std::size_t(file.gcount()));
}

TextureData importEnvironment(const std::string &path, const ImportOptions &options, std::string &error)
{
    if (!HdrCubeMap::canEncode(options.format)) {
        error = std::string("cannot write ") + formatName(options.format);
        return {};
    }
    if (isPanoramaFile(path)) {
        std::vector<char> bytes;
        if (!readBytes(path, bytes, error))
            return {};
        const Panorama panorama = Panorama::decode(bytes.data(), bytes.size(), error);
        if (panorama.empty())
            return {};
        bytes = {};
        return panorama.toCube(options.size).encode(options.format);
    }

    // A container is judged by its header before its body is read.
    LoadResult loaded = tryLoadFile(path);
    if (loaded.texture.empty()) {
        error = loaded.error;
        return {};
    }
    TextureData &cube = loaded.texture;
    if (cube.target() != TARGET_CUBE) {
        error = std::string("a ") + targetName(cube.target()) + " texture, not a cube map or a panorama";
        return {};
    }
    if (cube.levels() == TextureData::maxLevels(cube.extent(0)))
        return std::move(cube);
    std::optional<HdrCubeMap> map = HdrCubeMap::decode(cube);
    if (!map) {
        error = std::string("holds ") + std::to_string(cube.levels()) + " of its mipmap levels, and levels of "
            + formatName(cube.format()) + " are not rebuilt";
        return {};
    }
    map->buildMipChain();
    return map->encode(options.format);
}

} // namespace envmap
