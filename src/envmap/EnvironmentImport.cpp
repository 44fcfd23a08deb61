#include "envmap/EnvironmentImport.h"

#include "envmap/HdrCubeMap.h"
#include "envmap/Panorama.h"
#include "texcontainer/Loader.h"
#include "texcontainer/Target.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

using namespace texcontainer;

namespace envmap {

namespace {

// The first bytes of a file, enough for any signature; "" when it cannot be read.
std::string readHead(const std::string &path)
{
    char head[16] = {};
    std::ifstream file(path, std::ios::binary);
    file.read(head, sizeof head);
    return std::string(head, std::size_t(std::max<std::streamsize>(file.gcount(), 0)));
}

// A panorama's bytes, judged by their signature before the rest is read: a file named .hdr that is
// no panorama (2 GB of it) was read whole before it was refused.
bool readPanoramaBytes(const std::string &path, std::vector<char> &bytes, std::string &error)
{
    const std::optional<std::uintmax_t> size = inputFileSize(path, error);
    if (!size)
        return false;
    if (*size == 0) {
        error = "empty file";
        return false;
    }
    if (const std::string head = readHead(path); !Panorama::isPanorama(head.data(), head.size())) {
        error = Panorama::kNoSignature;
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

// Clears the bits of `field` in every word of type Word whose exponent bits (`exponent`, inside
// the field) are all set: the encodings of NaN and the infinities.
template <typename Word>
void clearWhereExponentFull(TextureData &texture, std::initializer_list<std::pair<Word, Word>> fields)
{
    std::uint8_t *bytes = texture.data();
    for (std::size_t at = 0; at + sizeof(Word) <= texture.size(); at += sizeof(Word)) {
        Word word;
        std::memcpy(&word, bytes + at, sizeof word);
        for (const auto &[field, exponent] : fields)
            if ((word & exponent) == exponent)
                word = Word(word & ~field);
        std::memcpy(bytes + at, &word, sizeof word);
    }
}

} // namespace

void clearNonFiniteTexels(TextureData &texture)
{
    switch (texture.format()) {
    case FORMAT_R16_SFLOAT_PACK16:
    case FORMAT_RG16_SFLOAT_PACK16:
    case FORMAT_RGB16_SFLOAT_PACK16:
    case FORMAT_RGBA16_SFLOAT_PACK16:
        clearWhereExponentFull<std::uint16_t>(texture, {{0xffff, 0x7c00}});
        break;
    case FORMAT_R32_SFLOAT_PACK32:
    case FORMAT_RG32_SFLOAT_PACK32:
    case FORMAT_RGB32_SFLOAT_PACK32:
    case FORMAT_RGBA32_SFLOAT_PACK32:
        clearWhereExponentFull<std::uint32_t>(texture, {{0xffffffffu, 0x7f800000u}});
        break;
    case FORMAT_RG11B10_UFLOAT_PACK32: // red bits 0-10, green 11-21, blue 22-31; five exponent bits at the top of each
        clearWhereExponentFull<std::uint32_t>(
            texture, {{0x7ffu, 0x7c0u}, {0x7ffu << 11, 0x7c0u << 11}, {0x3ffu << 22, 0x3e0u << 22}});
        break;
    default:
        break;
    }
}

bool isPanoramaFile(const std::string &path)
{
    if (Panorama::isPanoramaName(path))
        return true;
    // Only a file the loader would read is opened here; it names what else the path is.
    std::string error;
    if (!inputFileSize(path, error))
        return false;
    const std::string head = readHead(path);
    return Panorama::isPanorama(head.data(), head.size());
}

TextureData importEnvironment(const std::string &path, const ImportOptions &options, std::string &error)
{
    if (!HdrCubeMap::canEncode(options.format)) {
        error = std::string("cannot write ") + formatName(options.format);
        return {};
    }
    if (isPanoramaFile(path)) {
        std::vector<char> bytes;
        if (!readPanoramaBytes(path, bytes, error))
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
    clearNonFiniteTexels(cube);
    const bool complete = cube.levels() == TextureData::maxLevels(cube.extent(0));
    if (complete && (!options.convertCubeMaps || cube.format() == options.format))
        return std::move(cube);
    std::optional<HdrCubeMap> map = HdrCubeMap::decode(cube);
    if (!map) {
        if (options.convertCubeMaps)
            error = std::string("a cube map of ") + formatName(cube.format())
                + " texels; only float ones (16- or 32-bit, 11-11-10, 9-9-9-5) are converted";
        else
            error = std::string("holds ") + std::to_string(cube.levels()) + " of its mipmap levels, and levels of "
                + formatName(cube.format()) + " are not rebuilt";
        return {};
    }
    map->buildMipChain(int(cube.levels()));
    return map->encode(options.format);
}

} // namespace envmap
