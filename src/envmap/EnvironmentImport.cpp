#include "envmap/EnvironmentImport.h"

#include "envmap/HdrCubeMap.h"
#include "envmap/Panorama.h"
#include "texcontainer/InputFile.h"
#include "texcontainer/Loader.h"
#include "texcontainer/Target.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <utility>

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

// A panorama file's pixels, the file read whole. Its signature is judged from the first bytes
// before the rest is read: a file named .hdr that is no panorama (2 GB of it) was read whole
// before it was refused.
Result<Panorama> readPanorama(InputFile &file)
{
    if (file.size() == 0)
        return Failure{"empty file"};
    if (!Panorama::isPanorama(file.bytes().data(), file.bytes().size()))
        return Failure{Panorama::kNoSignature};
    if (std::string error; !file.readRest(error))
        return Failure{error};
    return Panorama::decode(file.bytes().data(), file.bytes().size());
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

LoadResult readEnvironment(const std::string &path, const ImportOptions &options)
{
    LoadResult read;
    if (!HdrCubeMap::canEncode(options.format)) {
        read.error = std::string("cannot write ") + formatName(options.format);
        return read;
    }
    InputFile file;
    if (!file.open(path, read.error))
        return read;
    if (Panorama::isPanoramaName(path) || Panorama::isPanorama(file.bytes().data(), file.bytes().size())) {
        const Result<Panorama> panorama = readPanorama(file);
        if (!panorama) {
            read.error = panorama.error();
            return read;
        }
        file.close();
        read.texture = panorama->toCube(options.size).encode(options.format);
        return read;
    }
    // A container is judged by its header before its body is read.
    read = tryLoadInput(file);
    clearNonFiniteTexels(read.texture);
    return read;
}

Result<TextureData> importEnvironment(const std::string &path, const ImportOptions &options)
{
    const auto failure = [&](const std::string &reason) { return Failure{path + ": " + reason}; };
    LoadResult read = readEnvironment(path, options);
    if (read.texture.empty())
        return failure(read.error);
    TextureData &cube = read.texture;
    if (cube.target() != TARGET_CUBE)
        return failure(std::string("a ") + targetName(cube.target()) + " texture, not a cube map or a panorama");
    const bool complete = cube.levels() == TextureData::maxLevels(cube.extent(0));
    if (complete && (!options.convertCubeMaps || cube.format() == options.format))
        return std::move(cube);
    std::optional<HdrCubeMap> map = HdrCubeMap::decode(cube);
    if (!map && options.convertCubeMaps)
        return failure(std::string("a cube map of ") + formatName(cube.format())
                       + " texels; only float ones (16- or 32-bit, 11-11-10, 9-9-9-5) are converted");
    if (!map)
        return failure(std::string("holds ") + std::to_string(cube.levels()) + " of its mipmap levels, and levels of "
                       + formatName(cube.format()) + " are not rebuilt");
    map->buildMipChain(int(cube.levels()));
    return map->encode(options.format);
}

} // namespace envmap
