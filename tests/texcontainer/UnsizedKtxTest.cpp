// KTX 1 files as other tools write them. The unsized ones (glInternalFormat GL_RGBA, GL_RGB,
// GL_LUMINANCE, ... with the size left to glType) are written here byte by byte from the KTX 1
// layout: no tool on our machines writes them. The astcenc-*.ktx fixtures are astcenc 4.2's own
// output for an 8x8 picture of four 4x4 blocks (-cl to ASTC 4x4, then -dl and -dh).
#include "ContainerBytes.h"

#include "support/TestPaths.h"
#include "texcontainer/Loader.h"
#include "texcontainer/TextureInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace texcontainer;

namespace {

using tctest::Bytes;

struct Stored {
    std::uint32_t internalFormat, format, type, typeSize;
};

// One level of `width` x 2 texels of `texelBytes` each, rows padded to 4 bytes as the KTX 1 format
// has them (GL_UNPACK_ALIGNMENT 4); `tight` receives the rows as the loader should return them.
// (Rows of 1 to 3 bytes a side of 2 rows pad to the same size as our writer's tight image; the
// cases keep clear of that shape.)
Bytes ktxFile(const Stored &s, std::uint32_t width, std::uint32_t texelBytes, Bytes &tight, bool bigEndian = false)
{
    constexpr std::uint32_t kHeight = 2;
    Bytes out = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    tctest::put32(out, 0x04030201, bigEndian);
    for (const std::uint32_t field : {s.type, s.typeSize, s.format, s.internalFormat, s.format, width, kHeight,
                                      0u, 0u, 1u, 1u, 0u})
        tctest::put32(out, field, bigEndian);
    const std::uint32_t rowBytes = width * texelBytes, paddedRow = (rowBytes + 3) / 4 * 4;
    tctest::put32(out, paddedRow * kHeight, bigEndian);
    tight.clear();
    for (std::uint32_t row = 0; row < kHeight; ++row) {
        for (std::uint32_t i = 0; i < rowBytes; ++i)
            tight.push_back(std::uint8_t(17 + 29 * (row * rowBytes + i)));
        // Opposite-endian files store each typeSize unit reversed.
        for (std::uint32_t i = 0; i < rowBytes; i += s.typeSize)
            for (std::uint32_t b = 0; b < s.typeSize; ++b)
                out.push_back(tight[row * rowBytes + i + (bigEndian ? s.typeSize - 1 - b : b)]);
        out.insert(out.end(), paddedRow - rowBytes, 0xEE);
    }
    return out;
}

constexpr std::uint32_t kRgba = 0x1908, kRgb = 0x1907, kUbyte = 0x1401, kHalf = 0x140B, kFloat = 0x1406;

TEST(UnsizedKtx, LoadsByFormatAndType)
{
    struct Case {
        const char *name;
        Stored stored;
        std::uint32_t width, texelBytes;
        Format expected;
        std::uint32_t sizedEquivalent; // the sized internal format a writer could have stored; 0: none
        const char *note;
    };
    const Case cases[] = {
        {"RGBA bytes", {kRgba, kRgba, kUbyte, 1}, 3, 4, FORMAT_RGBA8_UNORM_PACK8, 0x8058,
         "unsized GL_RGBA, read as GL_RGBA8"},
        {"RGB 5-6-5", {kRgb, kRgb, 0x8363, 2}, 3, 2, FORMAT_B5G6R5_UNORM_PACK16, 0x8D62,
         "unsized GL_RGB, read as GL_RGB565"},
        {"RGBA half", {kRgba, kRgba, kHalf, 2}, 3, 8, FORMAT_RGBA16_SFLOAT_PACK16, 0x881A,
         "unsized GL_RGBA, read as GL_RGBA16F"},
        {"RGBA half, OES type", {kRgba, kRgba, 0x8D61, 2}, 1, 8, FORMAT_RGBA16_SFLOAT_PACK16, 0,
         "unsized GL_RGBA, read as GL_RGBA16F"},
        {"RGB float", {kRgb, kRgb, kFloat, 4}, 3, 12, FORMAT_RGB32_SFLOAT_PACK32, 0x8815,
         "unsized GL_RGB, read as GL_RGB32F"},
        {"RGB bytes, rows padded", {kRgb, kRgb, kUbyte, 1}, 3, 3, FORMAT_RGB8_UNORM_PACK8, 0x8051,
         "unsized GL_RGB, read as GL_RGB8"},
        {"RGB as BGR bytes", {kRgb, 0x80E0, kUbyte, 1}, 3, 3, FORMAT_BGR8_UNORM_PACK8, 0x8051,
         "unsized GL_RGB, read as GL_RGB8"},
        {"RGBA 4-4-4-4", {kRgba, kRgba, 0x8033, 2}, 2, 2, FORMAT_BGRA4_UNORM_PACK16, 0x8056,
         "unsized GL_RGBA, read as GL_RGBA4"},
        {"luminance", {0x1909, 0x1909, kUbyte, 1}, 5, 1, FORMAT_L8_UNORM_PACK8, 0x8040,
         "unsized GL_LUMINANCE, read as GL_LUMINANCE8"},
        {"luminance alpha", {0x190A, 0x190A, kUbyte, 1}, 3, 2, FORMAT_LA8_UNORM_PACK8, 0x8045,
         "unsized GL_LUMINANCE_ALPHA, read as GL_LUMINANCE8_ALPHA8"},
        {"alpha", {0x1906, 0x1906, kUbyte, 1}, 5, 1, FORMAT_A8_UNORM_PACK8, 0x803C,
         "unsized GL_ALPHA, read as GL_ALPHA8"},
        {"red", {0x1903, 0x1903, kUbyte, 1}, 5, 1, FORMAT_R8_UNORM_PACK8, 0x8229, "unsized GL_RED, read as GL_R8"},
        {"RG half", {0x8227, 0x8227, kHalf, 2}, 3, 4, FORMAT_RG16_SFLOAT_PACK16, 0x822F,
         "unsized GL_RG, read as GL_RG16F"},
        {"sRGB alpha", {0x8C42, kRgba, kUbyte, 1}, 2, 4, FORMAT_RGBA8_SRGB_PACK8, 0x8C43,
         "unsized GL_SRGB_ALPHA, read as GL_SRGB8_ALPHA8"},
        {"BGRA bytes (ES)", {0x80E1, 0x80E1, kUbyte, 1}, 2, 4, FORMAT_BGRA8_UNORM_PACK8, 0x8058,
         "unsized GL_BGRA, read as GL_RGBA8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool bigEndian : {false, true}) {
            SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
            Bytes tight;
            const Bytes file = ktxFile(c.stored, c.width, c.texelBytes, tight, bigEndian);
            const LoadResult loaded = tryLoad(file.data(), file.size());
            ASSERT_FALSE(loaded.texture.empty()) << loaded.error;
            EXPECT_EQ(loaded.texture.format(), c.expected) << formatName(loaded.texture.format());
            EXPECT_EQ(loaded.texture.extent(), (Extent{c.width, 2, 1}));
            ASSERT_EQ(loaded.texture.size(), tight.size());
            EXPECT_EQ(std::memcmp(loaded.texture.data(), tight.data(), tight.size()), 0) << "texels";
            EXPECT_EQ(loaded.formatNote, c.note);
            if (c.sizedEquivalent != 0) {
                Stored sized = c.stored;
                sized.internalFormat = c.sizedEquivalent;
                const Bytes sizedFile = ktxFile(sized, c.width, c.texelBytes, tight, bigEndian);
                const LoadResult fromSized = tryLoad(sizedFile.data(), sizedFile.size());
                EXPECT_EQ(fromSized.texture.format(), c.expected) << "as the sized file reads";
                EXPECT_EQ(fromSized.formatNote, "");
            }
        }
    }
}

// An unsized format whose type gives no sized one, or whose sized one disagrees with the file's
// format, is refused as any unknown triple is.
TEST(UnsizedKtx, RefusesPairsWithoutASizedFormat)
{
    const Stored refused[] = {
        {kRgba, kRgb, kUbyte, 1},       // RGBA texels in RGB data
        {kRgb, kRgba, kUbyte, 1},       // and the other way round
        {kRgba, kRgba, 0x1405, 4},      // GL_UNSIGNED_INT: no normalised 32-bit format
        {0x1909, 0x1909, kFloat, 4},    // floating-point luminance
        {kRgb, kRgb, 0x8033, 2},        // 4-4-4-4 has four channels
        {kRgba, 0x8D99, kUbyte, 1},     // GL_RGBA_INTEGER data wants a sized integer format
        {0x1902, 0x1902, 0x1403, 2},    // GL_DEPTH_COMPONENT
    };
    for (const Stored &s : refused) {
        Bytes tight;
        const Bytes file = ktxFile(s, 2, 4, tight);
        const LoadResult loaded = tryLoad(file.data(), file.size());
        char expected[128];
        std::snprintf(expected, sizeof expected, "unknown GL format: internal 0x%X, format 0x%X, type 0x%X",
                      s.internalFormat, s.format, s.type);
        EXPECT_TRUE(loaded.texture.empty()) << expected;
        EXPECT_EQ(loaded.error, expected);
        EXPECT_EQ(loaded.formatNote, "");
    }
}

// What vantorel-texinfo prints for a file.
TEST(UnsizedKtx, InspectorNamesTheSizedFormat)
{
    Bytes tight;
    const Bytes file = ktxFile({kRgb, kRgb, 0x8363, 2}, 3, 2, tight);
    const std::string path = (std::filesystem::temp_directory_path() / "vantorel_unsized_rgb565.ktx").string();
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
    }
    std::ostringstream out, err;
    EXPECT_EQ(printTextureFiles({path}, out, err), 0) << err.str();
    std::filesystem::remove(path);
    EXPECT_NE(out.str().find("\nformat: FORMAT_B5G6R5_UNORM_PACK16 (unsized GL_RGB, read as GL_RGB565)\n"),
              std::string::npos)
        << out.str();
}

// astcenc's files: its compressed output and both of its decompressed ones, top row first, the
// four blocks exactly as drawn (constant blocks survive ASTC unchanged).
TEST(UnsizedKtx, AstcencFilesLoad)
{
    const std::string dir = vantorel::test::sourceDir() + "/tests/texcontainer/data/";
    const std::uint8_t blocks[4][4] = {{200, 30, 30, 255}, {30, 200, 60, 255}, {40, 50, 210, 255}, {220, 210, 40, 128}};
    struct Case {
        const char *file;
        Format format;
    };
    for (const Case c : {Case{"astcenc-astc4x4.ktx", FORMAT_RGBA_ASTC_4X4_UNORM_BLOCK16},
                         Case{"astcenc-rgba8.ktx", FORMAT_RGBA8_UNORM_PACK8},
                         Case{"astcenc-rgba16f.ktx", FORMAT_RGBA16_SFLOAT_PACK16}}) {
        SCOPED_TRACE(c.file);
        const LoadResult loaded = tryLoadFile(dir + c.file);
        ASSERT_FALSE(loaded.texture.empty()) << loaded.error;
        EXPECT_EQ(loaded.texture.format(), c.format);
        EXPECT_EQ(loaded.texture.extent(), (Extent{8, 8, 1}));
        EXPECT_EQ(loaded.texture.levels(), 1u);
        if (c.format != FORMAT_RGBA8_UNORM_PACK8)
            continue;
        for (int block = 0; block < 4; ++block) {
            const std::size_t x = std::size_t(block % 2) * 4 + 1, y = std::size_t(block / 2) * 4 + 2;
            EXPECT_EQ(std::memcmp(loaded.texture.data() + (y * 8 + x) * 4, blocks[block], 4), 0) << "block " << block;
        }
    }
    // The half-float file holds the same picture divided by 255.
    const LoadResult half = tryLoadFile(dir + "astcenc-rgba16f.ktx");
    const LoadResult bytes = tryLoadFile(dir + "astcenc-rgba8.ktx");
    ASSERT_FALSE(half.texture.empty());
    ASSERT_FALSE(bytes.texture.empty());
    const auto *h = reinterpret_cast<const std::uint16_t *>(half.texture.data());
    for (std::size_t i = 0; i < 8 * 8 * 4; ++i) {
        // Half floats in [0, 1] with 10-bit mantissas: exponent and mantissa bits to a value.
        const int exponent = (h[i] >> 10) & 0x1F, mantissa = h[i] & 0x3FF;
        const double value = exponent == 0 ? mantissa / 1024.0 / 16384.0
                                           : (1.0 + mantissa / 1024.0) * std::ldexp(1.0, exponent - 15);
        EXPECT_NEAR(value * 255.0, bytes.texture.data()[i], 0.6) << i;
    }
}

} // namespace
