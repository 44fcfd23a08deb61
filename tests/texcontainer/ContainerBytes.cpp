/*
 * Writes container files byte by byte, without the library's writers, so that reader tests can put
 * any value into any header field. The three file builders append header words with put32 and then
 * one run of a tag byte per image, in the order of their container; imagesTagged later checks that
 * the loader put each run in its place. Header fields and image sizes are not checked against each
 * other, which lets tests contradict them.
 */
#include "ContainerBytes.h"

#include <algorithm>

namespace tctest {

void put32(Bytes &out, std::uint32_t value, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(value >> (bigEndian ? 24 - 8 * i : 8 * i)));
}

// Overwrites four bytes in place without a range check: offset + 4 must not exceed the size.
void set32(Bytes &out, std::size_t offset, std::uint32_t value, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = std::uint8_t(value >> (bigEndian ? 24 - 8 * i : 8 * i));
}

std::uint32_t get32(const Bytes &bytes, std::size_t offset, bool bigEndian)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(bytes[offset + i]) << (bigEndian ? 24 - 8 * i : 8 * i);
    return value;
}

std::uint8_t imageByte(std::uint32_t layer, std::uint32_t face, std::uint32_t level)
{
    // Layer 1, face 2, level 1 gives 1 + 37 + 22 + 3 = 63. Starting at 1 tells the first image
    // from zero padding; sums above 255 wrap, so tags are distinct only for small counts.
    return std::uint8_t(1 + layer * 37 + face * 11 + level * 3);
}

bool imagesTagged(const texcontainer::TextureData &texture)
{
    for (std::uint32_t layer = 0; layer < texture.layers(); ++layer)
        for (std::uint32_t face = 0; face < texture.faces(); ++face)
            for (std::uint32_t level = 0; level < texture.levels(); ++level) {
                const std::uint8_t *image = texture.data(layer, face, level);
                const std::uint8_t tag = imageByte(layer, face, level);
                if (!std::all_of(image, image + texture.imageSize(level), [tag](std::uint8_t b) { return b == tag; }))
                    return false;
            }
    return true;
}

namespace {

void putImage(Bytes &out, std::uint32_t size, std::uint32_t layer, std::uint32_t face, std::uint32_t level)
{
    out.insert(out.end(), size, imageByte(layer, face, level));
}

} // namespace

Bytes ddsFile(const DdsFields &f, const Images &images)
{
    Bytes out = {'D', 'D', 'S', ' '};
    put32(out, 124);
    put32(out, f.flags);
    // DDS stores the height before the width.
    put32(out, f.height);
    put32(out, f.width);
    put32(out, 0);
    put32(out, f.depth);
    put32(out, f.mipMapCount);
    // These 44 reserved bytes bring the fields to 72; the 32-byte pixel format and 20 bytes of
    // caps complete the 124 announced above.
    out.insert(out.end(), 44, 0);
    put32(out, 32);
    put32(out, f.pfFlags);
    put32(out, f.fourCc);
    put32(out, f.bitCount);
    for (std::uint32_t mask : f.masks)
        put32(out, mask);
    put32(out, 0x1000);
    put32(out, f.caps2);
    out.insert(out.end(), 12, 0);
    if (f.extended) {
        put32(out, f.dxgi);
        put32(out, f.dimension);
        put32(out, f.misc);
        put32(out, f.arraySize);
        put32(out, 0);
    }
    for (std::uint32_t layer = 0; layer < images.layers; ++layer)
        for (std::uint32_t face = 0; face < images.faces; ++face)
            for (std::uint32_t level = 0; level < images.levelSizes.size(); ++level)
                putImage(out, images.levelSizes[level], layer, face, level);
    return out;
}

Bytes ktxFile(const KtxFields &f, const Images &images)
{
    const bool be = f.bigEndian;
    // Only the 32-bit words follow the byte order. An image is one repeated byte, which reads the
    // same either way.
    Bytes out = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    put32(out, 0x04030201, be);
    for (std::uint32_t v : {f.type, f.typeSize, f.format, f.internalFormat, f.baseFormat, f.width, f.height, f.depth,
             f.arrayElements, f.faces, f.mipLevels, f.keyValueBytes})
        put32(out, v, be);
    // Filler rather than real key/value pairs; it only moves the first level back.
    out.insert(out.end(), f.keyValueBytes, 'k');
    for (std::uint32_t level = 0; level < images.levelSizes.size(); ++level) {
        // Rounds up to a multiple of four: 45 becomes 48, while 64 stays 64.
        const std::uint32_t padded = (images.levelSizes[level] + 3) & ~3u;
        // The size counts each layer and face with its padding, so two layers of 45-byte images
        // give 96.
        put32(out, padded * images.layers * images.faces, be);
        for (std::uint32_t layer = 0; layer < images.layers; ++layer)
            for (std::uint32_t face = 0; face < images.faces; ++face) {
                putImage(out, images.levelSizes[level], layer, face, level);
                out.insert(out.end(), padded - images.levelSizes[level], 0);
            }
    }
    return out;
}

Bytes kmgFile(const KmgFields &f, const Images &images)
{
    Bytes out = {0xAB, 0x4B, 0x49, 0x4D, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    put32(out, 0x04030201);
    for (std::uint32_t v : {f.format, f.target, f.swizzles[0], f.swizzles[1], f.swizzles[2], f.swizzles[3], f.width,
             f.height, f.depth, f.layers, f.levels, f.faces, 0u, f.baseLevel, f.maxLevel})
        put32(out, v);
    // Levels enclose faces here, unlike in ddsFile, where each face carries its whole mip chain.
    for (std::uint32_t layer = 0; layer < images.layers; ++layer)
        for (std::uint32_t level = 0; level < images.levelSizes.size(); ++level)
            for (std::uint32_t face = 0; face < images.faces; ++face)
                putImage(out, images.levelSizes[level], layer, face, level);
    return out;
}

void fillPattern(texcontainer::TextureData &texture, std::uint32_t seed)
{
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < texture.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of a generator modulo 2^32 repeat quickly,
        // the lowest byte after at most 256 steps.
        texture.data()[i] = std::uint8_t(state >> 24);
    }
}

texcontainer::TextureData makeTexture(const TextureShape &shape, std::uint32_t seed)
{
    texcontainer::TextureData t(shape.target, shape.format, shape.extent, shape.layers, shape.faces, shape.levels);
    fillPattern(t, seed);
    return t;
}

// The input must be a well-formed little-endian file, since its sizes are followed unchecked, and
// unit must be at least 1, or the swap loop would not advance.
Bytes ktxToBigEndian(const Bytes &file, std::uint32_t unit)
{
    Bytes out = file;
    // Swaps the 13 header words from the marker on; the 12 identifier bytes have no byte order.
    for (std::size_t offset = 12; offset < 64; offset += 4)
        set32(out, offset, get32(file, offset), true);
    // A stored level count of 0 is treated as one level.
    const std::uint32_t levels = std::max(get32(file, 56), 1u);
    // Key/value bytes are skipped and stay as they were copied.
    std::size_t offset = 64 + get32(file, 60);
    for (std::uint32_t level = 0; level < levels; ++level) {
        const std::uint32_t imageSize = get32(file, offset);
        set32(out, offset, imageSize, true);
        offset += 4;
        // With unit 2, bytes 1 2 3 4 become 2 1 4 3; a remainder shorter than a unit is left
        // alone.
        for (std::size_t i = 0; i + unit <= imageSize; i += unit)
            std::reverse(out.begin() + offset + i, out.begin() + offset + i + unit);
        offset += imageSize;
    }
    return out;
}

} // namespace tctest
