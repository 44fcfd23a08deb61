#include "envmap/EnvironmentImport.h"

#include "envmap/HdrCubeMap.h"
#include "envmap/Panorama.h"
#include "texcontainer/Loader.h"
#include "texcontainer/Target.h"

#include <fstream>
#include <iterator>
#include <vector>

using namespace texcontainer;

namespace envmap {

namespace {

bool readBytes(const std::string &path, std::vector<char> &bytes, std::string &error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open file";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = "read error";
        return false;
    }
    if (bytes.empty()) {
        error = "empty file";
        return false;
    }
    return true;
}

} // namespace

bool isPanoramaFile(const std::string &path)
{
    char head[16] = {};
    std::ifstream file(path, std::ios::binary);
    file.read(head, sizeof head);
    return Panorama::isPanoramaName(path) || Panorama::isPanorama(head, std::size_t(file.gcount()));
}

TextureData importEnvironment(const std::string &path, const ImportOptions &options, std::string &error)
{
    if (!HdrCubeMap::canEncode(options.format)) {
        error = std::string("cannot write ") + formatName(options.format);
        return {};
    }
    std::vector<char> bytes;
    if (!readBytes(path, bytes, error))
        return {};
    if (Panorama::isPanoramaName(path) || Panorama::isPanorama(bytes.data(), bytes.size())) {
        const Panorama panorama = Panorama::decode(bytes.data(), bytes.size(), error);
        if (panorama.empty())
            return {};
        bytes = {};
        return panorama.toCube(options.size).encode(options.format);
    }

    LoadResult loaded = tryLoad(bytes.data(), bytes.size());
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
