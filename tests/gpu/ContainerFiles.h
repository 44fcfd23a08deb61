#pragma once

// Writes tiny KTX 1, DDS and KMG files byte by byte for texture tests, independently of the
// container library under test, so a reader fault cannot hide behind a matching writer fault.

#include <cstdint>
#include <string>
#include <vector>

namespace vantorel::test {

using Bytes = std::vector<std::uint8_t>;

// The images of a texture, indexed [layer][face][level].
struct Images {
    std::vector<std::vector<std::vector<Bytes>>> data;

    std::uint32_t layers() const { return std::uint32_t(data.size()); }
    std::uint32_t faces() const { return std::uint32_t(data[0].size()); }
    std::uint32_t levels() const { return std::uint32_t(data[0][0].size()); }
    const Bytes &at(std::uint32_t layer, std::uint32_t face, std::uint32_t level) const
    {
        return data[layer][face][level];
    }
};

// Distinct bytes for every image: `sizes[level]` bytes per image, each byte depending on layer,
// face, level and position, so a misplaced image or row shows up on read-back.
inline Images patternImages(std::uint32_t layers, std::uint32_t faces, const std::vector<std::size_t> &sizes)
{
    Images images;
    images.data.resize(layers);
    for (std::uint32_t layer = 0; layer < layers; ++layer) {
        images.data[layer].resize(faces);
        for (std::uint32_t face = 0; face < faces; ++face) {
            for (std::size_t level = 0; level < sizes.size(); ++level) {
                Bytes image(sizes[level]);
                for (std::size_t i = 0; i < image.size(); ++i)
                    image[i] = std::uint8_t(1 + i * 7 + level * 31 + face * 53 + layer * 97);
                images.data[layer][face].push_back(std::move(image));
            }
        }
    }
    return images;
}

inline void putU32(std::string &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

inline void putBytes(std::string &out, const Bytes &bytes)
{
    out.append(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

struct KtxHeader {
    std::uint32_t glType, glTypeSize, glFormat, glInternalFormat;
    std::uint32_t width, height, depth, arrayElements, faces;
};

// Levels outermost, then layers, then faces, each image padded to 4 bytes.
inline std::string ktxFile(const KtxHeader &h, const Images &images)
{
    std::string out("\xAB\x4B\x54\x58\x20\x31\x31\xBB\x0D\x0A\x1A\x0A", 12);
    for (std::uint32_t v : {0x04030201u, h.glType, h.glTypeSize, h.glFormat, h.glInternalFormat, h.glFormat,
                            h.width, h.height, h.depth, h.arrayElements, h.faces, images.levels(), 0u})
        putU32(out, v);
    for (std::uint32_t level = 0; level < images.levels(); ++level) {
        std::string levelData;
        for (std::uint32_t layer = 0; layer < images.layers(); ++layer) {
            for (std::uint32_t face = 0; face < images.faces(); ++face) {
                putBytes(levelData, images.at(layer, face, level));
                levelData.resize((levelData.size() + 3) / 4 * 4, '\0');
            }
        }
        putU32(out, std::uint32_t(levelData.size()));
        out += levelData;
    }
    return out;
}

// A 2D (or cube, with six faces) DDS file. `fourCC` 0 with `dxgiFormat` set writes a DX10 header.
struct DdsHeader {
    std::uint32_t width, height;
    std::uint32_t fourCC;     // e.g. 'DXT1'; 0x30315844 ('DX10') for the extended header
    std::uint32_t dxgiFormat; // with 'DX10'
};

inline std::string ddsFile(const DdsHeader &h, const Images &images)
{
    const bool cube = images.faces() == 6;
    std::string out("DDS ", 4);
    putU32(out, 124);
    putU32(out, 0x1007 | 0x20000); // caps, height, width, pixel format, mipmap count
    putU32(out, h.height);
    putU32(out, h.width);
    putU32(out, 0); // linear size
    putU32(out, 0); // depth
    putU32(out, images.levels());
    for (int i = 0; i < 11; ++i)
        putU32(out, 0);
    putU32(out, 32);
    putU32(out, 0x4); // DDPF_FOURCC
    putU32(out, h.fourCC);
    for (int i = 0; i < 5; ++i)
        putU32(out, 0);
    putU32(out, 0x401000);
    putU32(out, cube ? 0xFE00 : 0);
    for (int i = 0; i < 3; ++i)
        putU32(out, 0);
    if (h.fourCC == 0x30315844) {
        putU32(out, h.dxgiFormat);
        putU32(out, 3); // TEXTURE2D
        putU32(out, cube ? 0x4 : 0);
        putU32(out, images.layers());
        putU32(out, 0);
    }
    for (std::uint32_t layer = 0; layer < images.layers(); ++layer)
        for (std::uint32_t face = 0; face < images.faces(); ++face)
            for (std::uint32_t level = 0; level < images.levels(); ++level)
                putBytes(out, images.at(layer, face, level));
    return out;
}

// KMG stores format and target numbers verbatim; layers outermost, then levels, then faces.
inline std::string kmgFile(std::int32_t format, std::int32_t target, std::uint32_t width, std::uint32_t height,
                           std::uint32_t depth, const Images &images, const std::uint32_t (&swizzles)[4])
{
    std::string out("\xAB\x4B\x49\x4D\x20\x31\x31\xBB\x0D\x0A\x1A\x0A", 12);
    for (std::uint32_t v : {0x04030201u, std::uint32_t(format), std::uint32_t(target), swizzles[0], swizzles[1],
                            swizzles[2], swizzles[3], width, height, depth, images.layers(), images.levels(),
                            images.faces(), 0u, 0u, images.levels() - 1})
        putU32(out, v);
    for (std::uint32_t layer = 0; layer < images.layers(); ++layer)
        for (std::uint32_t level = 0; level < images.levels(); ++level)
            for (std::uint32_t face = 0; face < images.faces(); ++face)
                putBytes(out, images.at(layer, face, level));
    return out;
}

} // namespace vantorel::test
