/*
 * Checks the in-memory texture on its own, without any container. The tests construct a
 * TextureData from target, format, extent, layers, faces, levels and an optional swizzle, then
 * compare its sizes, byte offsets and swizzles with numbers worked out by hand. A shape that
 * cannot exist is reported by an empty object rather than by an exception, so the tests look at
 * empty() before they trust anything else. The static helpers storageSize, shapeProblem and
 * maxLevels are held to the same answers as the constructor.
 */
#include "ContainerBytes.h"

#include "texcontainer/TextureData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

using namespace texcontainer;

TEST(TextureData, EmptyByDefault)
{
    const TextureData t;
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.target(), TARGET_INVALID);
    EXPECT_EQ(t.format(), FORMAT_UNDEFINED);
    // One sum covers three counts, so a failure here does not tell which of them was nonzero.
    EXPECT_EQ(t.layers() + t.faces() + t.levels(), 0u);
    EXPECT_EQ(t.size(), 0u);
    EXPECT_EQ(t.data(0, 0, 0), nullptr);
    EXPECT_EQ(t.swizzles(), (Swizzles{SWIZZLE_ZERO, SWIZZLE_ZERO, SWIZZLE_ZERO, SWIZZLE_ZERO}));
}

TEST(TextureData, ImageSizesRoundToWholeBlocks)
{
    struct Case {
        Format format;
        Extent extent;
        std::vector<std::size_t> sizes;
    };
    // Sizes are listed from level 0 down. Each side halves per level, rounding down but not below
    // 1, and is then rounded up to whole blocks. ASTC 12x10 at 25x11 takes 3 by 2 blocks of 16
    // bytes, 96 in all, and its next level of 12x5 still takes one full block. DXT5 stays at 16
    // bytes for 4x4, 2x2 and 1x1.
    const Case cases[] = {
        {FORMAT_RGBA_DXT5_UNORM_BLOCK16, {8, 8, 1}, {64, 16, 16, 16}},
        {FORMAT_RGBA8_UNORM_PACK8, {5, 3, 1}, {60, 8, 4}},
        {FORMAT_RGB8_UNORM_PACK8, {3, 3, 1}, {27, 3}},
        {FORMAT_RGB_DXT1_UNORM_BLOCK8, {1, 1, 1}, {8}},
        {FORMAT_RGBA_ASTC_12X10_UNORM_BLOCK16, {25, 11, 1}, {3 * 2 * 16, 16}},
        {FORMAT_R8_UNORM_PACK8, {4, 4, 4}, {64, 8, 1}},
    };
    for (const Case &c : cases) {
        const Target target = c.extent.z > 1 ? TARGET_3D : TARGET_2D;
        const TextureData t(target, c.format, c.extent, 1, 1, std::uint32_t(c.sizes.size()));
        // Without this stop an empty texture would slip through: it has no levels, so the loop
        // below would not run and the total of 0 would match its size.
        ASSERT_FALSE(t.empty()) << formatName(c.format);
        std::size_t total = 0;
        for (std::uint32_t level = 0; level < t.levels(); ++level) {
            EXPECT_EQ(t.imageSize(level), c.sizes[level]) << formatName(c.format) << " level " << level;
            total += c.sizes[level];
        }
        EXPECT_EQ(t.size(), total);
        // The first level past the end has size 0 instead of being an error.
        EXPECT_EQ(t.imageSize(t.levels()), 0u);
    }
}

TEST(TextureData, StorageIsZeroedAndOrderedLayerFaceLevel)
{
    TextureData t(TARGET_CUBE_ARRAY, FORMAT_RGBA8_UNORM_PACK8, {4, 4, 1}, 2, 6, 3);
    ASSERT_FALSE(t.empty());
    // One face holds its whole mip chain, 64 + 16 + 4 = 84 bytes, before the next face starts, and
    // six faces make a layer. So layer 1, face 0, level 1 begins at 6 * 84 + 64 = 568, and the
    // last level of the last face at 12 * 84 - 4 = 1004 of 1008 bytes.
    const std::size_t face = 64 + 16 + 4;
    EXPECT_EQ(t.size(), 2 * 6 * face);
    EXPECT_TRUE(std::all_of(t.data(), t.data() + t.size(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(t.data(0, 0, 0), t.data());
    EXPECT_EQ(t.data(0, 0, 2) - t.data(), 80);
    EXPECT_EQ(t.data(0, 1, 0) - t.data(), std::ptrdiff_t(face));
    EXPECT_EQ(t.data(1, 0, 1) - t.data(), std::ptrdiff_t(6 * face + 64));
    EXPECT_EQ(t.data(1, 5, 2) - t.data(), std::ptrdiff_t(12 * face - 4));
    // Each index is tried exactly one past its end while the other two stay valid.
    EXPECT_EQ(t.data(2, 0, 0), nullptr);
    EXPECT_EQ(t.data(0, 6, 0), nullptr);
    EXPECT_EQ(t.data(0, 0, 3), nullptr);
    EXPECT_EQ(t.extent(1), (Extent{2, 2, 1}));
    EXPECT_EQ(t.extent(2), (Extent{1, 1, 1}));
}

TEST(TextureData, ImpossibleShapesGiveEmptyTextures)
{
    // Apart from the two overflow rows at the end, each row breaks a rule of its target or holds
    // an unusable value. "too many levels" asks for 4 where a 4x4 image has 3: 4, 2 and 1.
    const tctest::TextureShape cases[] = {
        {"invalid target", Target(9), FORMAT_RGBA8_UNORM_PACK8, {4, 4, 1}, 1, 1, 1},
        {"invalid format", TARGET_2D, Format(210), {4, 4, 1}, 1, 1, 1},
        {"undefined format", TARGET_2D, FORMAT_UNDEFINED, {4, 4, 1}, 1, 1, 1},
        {"zero width", TARGET_2D, FORMAT_RGBA8_UNORM_PACK8, {0, 4, 1}, 1, 1, 1},
        {"zero layers", TARGET_2D_ARRAY, FORMAT_RGBA8_UNORM_PACK8, {4, 4, 1}, 0, 1, 1},
        {"zero levels", TARGET_2D, FORMAT_RGBA8_UNORM_PACK8, {4, 4, 1}, 1, 1, 0},
        {"too many levels", TARGET_2D, FORMAT_RGBA8_UNORM_PACK8, {4, 4, 1}, 1, 1, 4},
        {"layers on 2D", TARGET_2D, FORMAT_RGBA8_UNORM_PACK8, {4, 4, 1}, 2, 1, 1},
        {"depth on 2D", TARGET_2D, FORMAT_RGBA8_UNORM_PACK8, {4, 4, 2}, 1, 1, 1},
        {"height on 1D", TARGET_1D, FORMAT_RGBA8_UNORM_PACK8, {4, 2, 1}, 1, 1, 1},
        {"cube with one face", TARGET_CUBE, FORMAT_RGBA8_UNORM_PACK8, {4, 4, 1}, 1, 1, 1},
        {"cube not square", TARGET_CUBE, FORMAT_RGBA8_UNORM_PACK8, {4, 2, 1}, 1, 6, 1},
        {"faces on 2D", TARGET_2D, FORMAT_RGBA8_UNORM_PACK8, {4, 4, 1}, 1, 6, 1},
        {"size beyond 64 bits", TARGET_3D, FORMAT_RGBA32_SFLOAT_PACK32, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, 1, 1, 1},
        {"layers beyond 64 bits", TARGET_2D_ARRAY, FORMAT_RGBA64_SFLOAT_PACK64, {0xFFFFFFFF, 0xFFFFFFFF, 1}, 0xFFFFFFFF, 1, 1},
    };
    for (const tctest::TextureShape &c : cases) {
        const TextureData t(c.target, c.format, c.extent, c.layers, c.faces, c.levels);
        EXPECT_TRUE(t.empty()) << c.name;
        EXPECT_EQ(TextureData::storageSize(c.target, c.format, c.extent, c.layers, c.faces, c.levels), 0u) << c.name;
        // The overflowing shapes are well formed; only their size is impossible.
        const bool overflow = std::string(c.name).find("beyond 64 bits") != std::string::npos;
        EXPECT_EQ(TextureData::shapeProblem(c.target, c.format, c.extent, c.layers, c.faces, c.levels) == nullptr,
            overflow) << c.name;
    }
    // The count follows the longest side: 5 gives 5, 2, 1 and so 3 levels, 4096 is 2 to the 12th
    // and gives 13, and the largest 32-bit side gives 32.
    EXPECT_EQ(TextureData::maxLevels({4096, 1, 1}), 13u);
    EXPECT_EQ(TextureData::maxLevels({5, 3, 1}), 3u);
    EXPECT_EQ(TextureData::maxLevels({0xFFFFFFFF, 1, 1}), 32u);
}

TEST(TextureData, SwizzlesComposeWithTheFormatsOwn)
{
    const TextureData bgra(TARGET_2D, FORMAT_BGRA8_UNORM_PACK8, {1, 1, 1}, 1, 1, 1);
    EXPECT_EQ(bgra.swizzles(), (Swizzles{SWIZZLE_BLUE, SWIZZLE_GREEN, SWIZZLE_RED, SWIZZLE_ALPHA}));
    // The custom swizzle picks entries of the format's own: alpha of A8 is its red channel.
    const TextureData a8(TARGET_2D, FORMAT_A8_UNORM_PACK8, {1, 1, 1}, 1, 1, 1,
        {SWIZZLE_ALPHA, SWIZZLE_ONE, SWIZZLE_RED, SWIZZLE_ALPHA});
    // The format's own swizzle is zero, zero, zero, red. The custom red therefore picks its first
    // entry, zero, while the constant one passes through unchanged.
    EXPECT_EQ(a8.swizzles(), (Swizzles{SWIZZLE_RED, SWIZZLE_ONE, SWIZZLE_ZERO, SWIZZLE_RED}));
    // A single unusable swizzle entry empties the whole texture, although its shape and format are
    // fine.
    const TextureData bad(TARGET_2D, FORMAT_R8_UNORM_PACK8, {1, 1, 1}, 1, 1, 1,
        {SWIZZLE_RED, SWIZZLE_RED, SWIZZLE_RED, Swizzle(6)});
    EXPECT_TRUE(bad.empty());
}

TEST(TextureData, MovesLeaveTheSourceEmpty)
{
    TextureData a(TARGET_2D, FORMAT_R8_UNORM_PACK8, {2, 2, 1}, 1, 1, 2);
    a.data()[0] = 7;
    TextureData b(std::move(a));
    // Reading the source after the move is deliberate: it must have gone back to the default
    // state, not merely lost its bytes.
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.target(), TARGET_INVALID);
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.data()[0], 7);
    EXPECT_EQ(b.size(), 5u);
    TextureData c;
    c = std::move(b);
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(c.imageSize(1), 1u);
}
