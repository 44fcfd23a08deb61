#pragma once

// Handcrafted container files for the reader tests: headers written field by field, images
// filled with a byte that tells where each one belongs.
#include "texcontainer/TextureData.h"

#include <cstdint>
#include <vector>

namespace tctest {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes &out, std::uint32_t value, bool bigEndian = false);
void set32(Bytes &out, std::size_t offset, std::uint32_t value, bool bigEndian = false);
std::uint32_t get32(const Bytes &bytes, std::size_t offset, bool bigEndian = false);
constexpr std::uint32_t cc(const char (&s)[5])
{
    return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8
        | std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

// The byte every texel of image (layer, face, level) is filled with.
std::uint8_t imageByte(std::uint32_t layer, std::uint32_t face, std::uint32_t level);
// True when every image of the texture holds only its imageByte.
bool imagesTagged(const texcontainer::TextureData &texture);

// What the file stores: counts and the byte size of one image per level.
struct Images {
    std::uint32_t layers = 1;
    std::uint32_t faces = 1;
    std::vector<std::uint32_t> levelSizes;
};

struct DdsFields {
    std::uint32_t flags = 0x1007 | 0x20000; // CAPS HEIGHT WIDTH PIXELFORMAT MIPMAPCOUNT
    std::uint32_t width = 4, height = 4, depth = 0, mipMapCount = 1;
    std::uint32_t pfFlags = 0x4, fourCc = 0, bitCount = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    std::uint32_t caps2 = 0;
    bool extended = false; // a DDS_HEADER_DXT10 follows (set fourCc to DX10 or GLI1)
    std::uint32_t dxgi = 0, dimension = 3, misc = 0, arraySize = 1;
};
// Data in DDS order: layer, face, level.
Bytes ddsFile(const DdsFields &fields, const Images &images);

struct KtxFields {
    bool bigEndian = false;
    std::uint32_t type = 0x1401, typeSize = 1, format = 0x1908, internalFormat = 0x8058, baseFormat = 0x1908;
    std::uint32_t width = 4, height = 4, depth = 0, arrayElements = 0, faces = 1, mipLevels = 1;
    std::uint32_t keyValueBytes = 0;
};
// Data in KTX order: level (with its imageSize), layer, face; each image padded to 4 bytes.
Bytes ktxFile(const KtxFields &fields, const Images &images);

struct KmgFields {
    std::uint32_t format = 37, target = 2;
    std::uint32_t swizzles[4] = {0, 1, 2, 3};
    std::uint32_t width = 4, height = 4, depth = 1, layers = 1, levels = 1, faces = 1;
    std::uint32_t baseLevel = 0, maxLevel = 0;
};
// Data in KMG order: layer, level, face.
Bytes kmgFile(const KmgFields &fields, const Images &images);

// Deterministic texel bytes for writer round trips.
void fillPattern(texcontainer::TextureData &texture, std::uint32_t seed);

// A texture shape, named for the failure messages.
struct TextureShape {
    const char *name;
    texcontainer::Target target;
    texcontainer::Format format;
    texcontainer::Extent extent;
    std::uint32_t layers, faces, levels;
};
// A texture of that shape filled by fillPattern.
texcontainer::TextureData makeTexture(const TextureShape &shape, std::uint32_t seed);

// A little-endian KTX file turned into the same file written big-endian, texels swapped in units
// of `unit` bytes.
Bytes ktxToBigEndian(const Bytes &file, std::uint32_t unit);

} // namespace tctest
