// Writes the fuzzer's seed corpus: small valid files of every container, written by our writers
// (and a big-endian KTX made from a little-endian one).
#include "texcontainer/Writer.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

using namespace texcontainer;

namespace {

struct Seed {
    const char *name;
    Target target;
    Format format;
    Extent extent;
    std::uint32_t layers, faces, levels;
};

const Seed kSeeds[] = {
    {"rgba8_2d", TARGET_2D, FORMAT_RGBA8_UNORM_PACK8, {4, 4, 1}, 1, 1, 3},
    {"rgb8_odd", TARGET_2D, FORMAT_RGB8_UNORM_PACK8, {3, 3, 1}, 1, 1, 2},
    {"bgra8", TARGET_2D, FORMAT_BGRA8_UNORM_PACK8, {2, 2, 1}, 1, 1, 1},
    {"l8", TARGET_2D, FORMAT_L8_UNORM_PACK8, {2, 2, 1}, 1, 1, 1},
    {"r16f", TARGET_2D, FORMAT_R16_SFLOAT_PACK16, {2, 2, 1}, 1, 1, 2},
    {"dxt1_cube", TARGET_CUBE, FORMAT_RGBA_DXT1_UNORM_BLOCK8, {4, 4, 1}, 1, 6, 1},
    {"rgba16f_cube", TARGET_CUBE, FORMAT_RGBA16_SFLOAT_PACK16, {2, 2, 1}, 1, 6, 2},
    {"bc7_array", TARGET_2D_ARRAY, FORMAT_RGBA_BP_UNORM_BLOCK16, {4, 4, 1}, 2, 1, 1},
    {"cube_array", TARGET_CUBE_ARRAY, FORMAT_R8_UNORM_PACK8, {2, 2, 1}, 2, 6, 1},
    {"r8_3d", TARGET_3D, FORMAT_R8_UNORM_PACK8, {2, 2, 2}, 1, 1, 2},
    {"rgba32f_1d_array", TARGET_1D_ARRAY, FORMAT_RGBA32_SFLOAT_PACK32, {2, 1, 1}, 2, 1, 1},
    {"rgb9e5_1d", TARGET_1D, FORMAT_RGB9E5_UFLOAT_PACK32, {4, 1, 1}, 1, 1, 3},
    {"astc_rect", TARGET_RECT, FORMAT_RGBA_ASTC_5X4_UNORM_BLOCK16, {5, 4, 1}, 1, 1, 1},
};

bool write(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

// Header fields and imageSize fields swapped; texels of this 2-byte format in 2-byte units.
std::vector<std::uint8_t> bigEndianKtx(std::vector<std::uint8_t> bytes)
{
    auto swap32 = [&bytes](std::size_t at) { std::reverse(bytes.begin() + at, bytes.begin() + at + 4); };
    for (std::size_t at = 12; at < 64; at += 4)
        swap32(at);
    std::size_t at = 64;
    while (at + 4 <= bytes.size()) {
        const std::size_t imageSize = bytes[at] | std::size_t(bytes[at + 1]) << 8 | std::size_t(bytes[at + 2]) << 16
            | std::size_t(bytes[at + 3]) << 24;
        swap32(at);
        at += 4;
        for (std::size_t i = 0; i + 2 <= imageSize; i += 2)
            std::swap(bytes[at + i], bytes[at + i + 1]);
        at += imageSize;
    }
    return bytes;
}

// A 3x3 RGB8 texture laid out as the KTX 1.1 standard asks: rows padded to 4 bytes, imageSize
// counting them (our writer packs rows tightly instead).
std::vector<std::uint8_t> paddedRowsKtx()
{
    TextureData t(TARGET_2D, FORMAT_RGB8_UNORM_PACK8, {3, 3, 1}, 1, 1, 1);
    std::vector<std::uint8_t> bytes = saveKtx(t);
    bytes.resize(64);
    const std::uint8_t level[] = {36, 0, 0, 0};
    bytes.insert(bytes.end(), std::begin(level), std::end(level));
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; i < 9; ++i)
            bytes.push_back(std::uint8_t(row * 9 + i));
        bytes.insert(bytes.end(), 3, 0);
    }
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    std::uint32_t state = 12345;
    for (const Seed &seed : kSeeds) {
        TextureData t(seed.target, seed.format, seed.extent, seed.layers, seed.faces, seed.levels);
        for (std::size_t i = 0; i < t.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            t.data()[i] = std::uint8_t(state >> 24);
        }
        const std::string base = dir + "/" + seed.name;
        if (!write(base + ".ktx", saveKtx(t)) || !write(base + ".dds", saveDds(t)) || !write(base + ".kmg", saveKmg(t)))
            return 1;
        if (blockSize(seed.format) == 2 && !write(base + "_be.ktx", bigEndianKtx(saveKtx(t))))
            return 1;
    }
    // The same file as older tools write it: unsized GL_RGB, sized by its type.
    std::vector<std::uint8_t> unsized = paddedRowsKtx();
    unsized[28] = 0x07;
    unsized[29] = 0x19;
    return write(dir + "/rgb8_padded_rows.ktx", paddedRowsKtx()) && write(dir + "/rgb_unsized.ktx", unsized) ? 0 : 1;
}
