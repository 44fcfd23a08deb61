/*
 * Pins the numbers, names and properties of the library's formats and targets. Static asserts fix
 * chosen enum values at compile time, a table of rows is compared with the query functions, and
 * loops over the whole numeric range cover names and sRGB substitution. Values outside the range
 * are passed in as well, because formats and targets may come straight from a file. Some expected
 * answers differ from what a format's name suggests; the tables decide, not the names.
 */
#include "texcontainer/Format.h"
#include "texcontainer/Target.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace texcontainer;

// KMG files store these numbers, so they must not drift.
static_assert(FORMAT_RGBA8_UNORM_PACK8 == 37 && FORMAT_RGBA16_SFLOAT_PACK16 == 97);
// The pinned values are spread over the enumeration, so a format inserted or removed ahead of one
// of them shifts it and stops the build.
static_assert(FORMAT_RG11B10_UFLOAT_PACK32 == 122 && FORMAT_D24_UNORM_PACK32 == 125);
static_assert(FORMAT_RGBA_DXT5_UNORM_BLOCK16 == 137 && FORMAT_RGBA_ASTC_12X12_SRGB_BLOCK16 == 184);
// Last value and count are both 209, which fits a numbering that starts at 1 and leaves 0 for no
// format.
static_assert(FORMAT_LAST == 209 && FORMAT_RG3B2_UNORM_PACK8 == 209 && FORMAT_COUNT == 209);
// BadInputTest relies on these ends: its target 9 and swizzle 6 are each one past the last valid
// value.
static_assert(TARGET_CUBE_ARRAY == 8 && TARGET_INVALID == -1 && SWIZZLE_ONE == 5);

namespace {

// One expected answer per query function. Rows are filled by position and five bools stand side by
// side, so swapping two of them still compiles. blockSize is in bytes and block in texels; an
// uncompressed format has a block of 1 x 1 x 1. Sizes are what the library reports:
// FORMAT_D16_UNORM_S8_UINT_PACK32 has 3 bytes, not 4.
struct FormatRow {
    Format format;
    std::uint32_t blockSize;
    Extent block;
    std::uint32_t components;
    bool compressed, srgb, depth, stencil, isFloatFormat;
    Swizzles swizzles;
};

// Each row's four swizzles tell where red, green, blue and alpha come from, with Z and O as the
// constants zero and one. {R, R, R, O} spreads a single channel over the three colours with full
// alpha, and {Z, Z, Z, R} reads it as alpha over black.
constexpr Swizzle R = SWIZZLE_RED, G = SWIZZLE_GREEN, B = SWIZZLE_BLUE, A = SWIZZLE_ALPHA, Z = SWIZZLE_ZERO, O = SWIZZLE_ONE;

// Representative rows, including the irregular ones other tables get wrong.
const FormatRow kRows[] = {
    {FORMAT_RG4_UNORM_PACK8, 1, {1, 1, 1}, 2, false, false, false, false, false, {R, G, Z, O}},
    {FORMAT_R8_UNORM_PACK8, 1, {1, 1, 1}, 1, false, false, false, false, false, {R, Z, Z, O}},
    {FORMAT_RG8_SRGB_PACK8, 2, {1, 1, 1}, 2, false, true, false, false, false, {R, G, Z, O}},
    {FORMAT_RGB8_SRGB_PACK8, 3, {1, 1, 1}, 3, false, true, false, false, false, {R, G, B, O}},
    {FORMAT_BGR8_UNORM_PACK8, 3, {1, 1, 1}, 3, false, false, false, false, false, {B, G, R, O}},
    {FORMAT_RGBA8_SRGB_PACK8, 4, {1, 1, 1}, 4, false, true, false, false, false, {R, G, B, A}},
    {FORMAT_BGRA8_UNORM_PACK8, 4, {1, 1, 1}, 4, false, false, false, false, false, {B, G, R, A}},
    {FORMAT_RGBA8_UNORM_PACK32, 4, {1, 1, 1}, 4, false, false, false, false, false, {B, G, R, A}},
    {FORMAT_RGBA16_SFLOAT_PACK16, 8, {1, 1, 1}, 4, false, false, false, false, true, {R, G, B, A}},
    {FORMAT_RGB32_SFLOAT_PACK32, 12, {1, 1, 1}, 3, false, false, false, false, true, {R, G, B, O}},
    {FORMAT_RGBA64_SFLOAT_PACK64, 32, {1, 1, 1}, 4, false, false, false, false, true, {R, G, B, A}},
    {FORMAT_RG11B10_UFLOAT_PACK32, 4, {1, 1, 1}, 3, false, false, false, false, true, {R, G, B, O}},
    {FORMAT_RGB9E5_UFLOAT_PACK32, 4, {1, 1, 1}, 3, false, false, false, false, true, {R, G, B, O}},
    {FORMAT_D16_UNORM_PACK16, 2, {1, 1, 1}, 1, false, false, true, false, false, {R, G, B, A}},
    {FORMAT_D24_UNORM_PACK32, 4, {1, 1, 1}, 1, false, false, true, false, false, {R, G, B, A}},
    {FORMAT_D32_SFLOAT_PACK32, 4, {1, 1, 1}, 1, false, false, true, false, true, {R, G, B, A}},
    {FORMAT_S8_UINT_PACK8, 1, {1, 1, 1}, 1, false, false, true, true, false, {R, G, B, A}},
    {FORMAT_D16_UNORM_S8_UINT_PACK32, 3, {1, 1, 1}, 2, false, false, true, true, false, {R, G, B, A}},
    {FORMAT_D24_UNORM_S8_UINT_PACK32, 4, {1, 1, 1}, 2, false, false, true, true, false, {R, G, B, A}},
    {FORMAT_D32_SFLOAT_S8_UINT_PACK64, 5, {1, 1, 1}, 2, false, false, true, true, true, {R, G, B, A}},
    {FORMAT_RGB_DXT1_UNORM_BLOCK8, 8, {4, 4, 1}, 3, true, false, false, false, false, {R, G, B, O}},
    {FORMAT_RGBA_DXT1_SRGB_BLOCK8, 8, {4, 4, 1}, 4, true, true, false, false, false, {R, G, B, A}},
    {FORMAT_RGBA_DXT5_UNORM_BLOCK16, 16, {4, 4, 1}, 4, true, false, false, false, false, {R, G, B, A}},
    {FORMAT_R_ATI1N_SNORM_BLOCK8, 8, {4, 4, 1}, 1, true, false, false, false, false, {R, Z, Z, O}},
    {FORMAT_RG_ATI2N_UNORM_BLOCK16, 16, {4, 4, 1}, 2, true, false, false, false, false, {R, G, Z, O}},
    {FORMAT_RGB_BP_SFLOAT_BLOCK16, 16, {4, 4, 1}, 3, true, false, false, false, true, {R, G, B, O}},
    {FORMAT_RGBA_BP_SRGB_BLOCK16, 16, {4, 4, 1}, 4, true, true, false, false, false, {R, G, B, A}},
    {FORMAT_RGBA_ETC2_SRGB_BLOCK8, 8, {4, 4, 1}, 4, true, true, false, false, false, {R, G, B, A}},
    {FORMAT_RG_EAC_SNORM_BLOCK16, 16, {4, 4, 1}, 2, true, false, false, false, false, {R, G, Z, O}},
    {FORMAT_RGBA_ASTC_10X6_UNORM_BLOCK16, 16, {10, 6, 1}, 4, true, false, false, false, false, {R, G, B, A}},
    {FORMAT_RGBA_ASTC_12X12_SRGB_BLOCK16, 16, {12, 12, 1}, 4, true, true, false, false, false, {R, G, B, A}},
    {FORMAT_RGB_PVRTC1_16X8_UNORM_BLOCK32, 32, {16, 8, 1}, 3, true, false, false, false, false, {R, G, B, O}},
    {FORMAT_RGBA_PVRTC2_8X4_SRGB_BLOCK8, 8, {8, 4, 1}, 4, true, true, false, false, false, {R, G, B, A}},
    {FORMAT_L8_UNORM_PACK8, 1, {1, 1, 1}, 1, false, false, false, false, false, {R, R, R, O}},
    {FORMAT_A16_UNORM_PACK16, 2, {1, 1, 1}, 1, false, false, false, false, false, {Z, Z, Z, R}},
    {FORMAT_LA8_UNORM_PACK8, 2, {1, 1, 1}, 2, false, false, false, false, false, {R, R, R, G}},
    {FORMAT_BGR8_SRGB_PACK32, 4, {1, 1, 1}, 3, false, true, false, false, false, {B, G, R, O}},
    {FORMAT_RG3B2_UNORM_PACK8, 1, {1, 1, 1}, 3, false, false, false, false, false, {R, G, B, O}},
};

} // namespace

TEST(Format, RepresentativeRowsMatchTheReferenceTable)
{
    for (const FormatRow &row : kRows) {
        // Adds the format's name to each failure below, which would otherwise not tell which row
        // it came from.
        SCOPED_TRACE(formatName(row.format));
        EXPECT_TRUE(isValid(row.format));
        EXPECT_EQ(blockSize(row.format), row.blockSize);
        EXPECT_EQ(blockExtent(row.format), row.block);
        EXPECT_EQ(componentCount(row.format), row.components);
        EXPECT_EQ(isCompressed(row.format), row.compressed);
        EXPECT_EQ(isSrgb(row.format), row.srgb);
        EXPECT_EQ(isDepth(row.format), row.depth);
        EXPECT_EQ(isStencil(row.format), row.stencil);
        EXPECT_EQ(isFloat(row.format), row.isFloatFormat);
        EXPECT_EQ(formatSwizzles(row.format), row.swizzles);
    }
}

// Several of these answers go against the names: an SRGB format and a UFLOAT one count as signed,
// a UINT stencil format does not count as integer, and a UNORM depth format does not count as
// normalized. Flags derived from the names would fail here.
TEST(Format, IrregularCapabilityBitsAreKept)
{
    EXPECT_TRUE(isSigned(FORMAT_RG8_SRGB_PACK8));
    EXPECT_TRUE(isSigned(FORMAT_RG11B10_UFLOAT_PACK32));
    EXPECT_FALSE(isSigned(FORMAT_RGB9E5_UFLOAT_PACK32));
    EXPECT_TRUE(isInteger(FORMAT_D24_UNORM_S8_UINT_PACK32));
    EXPECT_FALSE(isInteger(FORMAT_S8_UINT_PACK8));
    EXPECT_FALSE(isNormalized(FORMAT_D16_UNORM_PACK16));
    EXPECT_TRUE(isPacked(FORMAT_RGB10A2_UNORM_PACK32));
    EXPECT_FALSE(isPacked(FORMAT_RGBA8_UNORM_PACK8));
    // Formats without a real DXGI code, and the only ones DDS stores in the private namespace.
    EXPECT_TRUE(formatFlags(FORMAT_RGBA8_USCALED_PACK8) & FORMAT_FLAG_DDS_PRIVATE);
    EXPECT_FALSE(formatFlags(FORMAT_BGRA8_UNORM_PACK8) & FORMAT_FLAG_DDS_PRIVATE);
    EXPECT_TRUE(formatFlags(FORMAT_BGRA8_SNORM_PACK8) & FORMAT_FLAG_DDS_PRIVATE);
    // Compares the whole flag word, so a bit added, dropped or moved is noticed even when no query
    // function reads it.
    EXPECT_EQ(formatFlags(FORMAT_RGB_DXT1_UNORM_BLOCK8), 0x18015u);
}

TEST(Format, EveryValueHasItsOwnName)
{
    std::set<std::string> names;
    // Counts in plain integers because an unscoped enumeration has no increment operator.
    for (std::int32_t value = FORMAT_FIRST; value <= FORMAT_LAST; ++value) {
        const std::string name = formatName(Format(value));
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(name.rfind("FORMAT_", 0), 0u) << value;
        EXPECT_GT(blockSize(Format(value)), 0u) << name;
        names.insert(name);
    }
    // The set drops duplicates, so two formats sharing a name would leave fewer than 209.
    EXPECT_EQ(names.size(), 209u);
    EXPECT_STREQ(formatName(FORMAT_RG4_UNORM_PACK8), "FORMAT_RG4_UNORM_PACK8");
    // Unique names could still all be shifted by one place; these checks tie a number to its name
    // near the middle and at the end.
    EXPECT_STREQ(formatName(Format(97)), "FORMAT_RGBA16_SFLOAT_PACK16");
    EXPECT_STREQ(formatName(Format(209)), "FORMAT_RG3B2_UNORM_PACK8");
}

TEST(Format, InvalidValuesAnswerNothing)
{
    // Covers the undefined format, a negative value, the first number past the table and the
    // largest signed 32-bit one. Each must get a neutral answer without indexing the table.
    for (Format f : {FORMAT_UNDEFINED, Format(-1), Format(210), Format(0x7FFFFFFF)}) {
        EXPECT_FALSE(isValid(f));
        EXPECT_FALSE(isCompressed(f));
        EXPECT_EQ(blockSize(f), 0u);
        EXPECT_EQ(componentCount(f), 0u);
        EXPECT_EQ(blockExtent(f), Extent{});
        // The extra parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(formatSwizzles(f), (Swizzles{Z, Z, Z, Z}));
    }
    // The undefined format has a name of its own, while other values outside the range share
    // FORMAT_INVALID.
    EXPECT_STREQ(formatName(FORMAT_UNDEFINED), "FORMAT_UNDEFINED");
    EXPECT_STREQ(formatName(Format(210)), "FORMAT_INVALID");
}

// Each pair is one layout in two encodings: the names differ only in UNORM/SRGB and the texel
// blocks match. Formats outside the table, the twins included, keep their own encoding.
TEST(Format, SrgbPairsAreTwinsAndTheOnlySubstitutions)
{
    // Collects the linear side of each pair, first to catch duplicates and then to tell the second
    // loop which formats have a substitute.
    std::set<Format> linears;
    for (const SrgbPair &pair : kSrgbPairs) {
        SCOPED_TRACE(formatName(pair.linear));
        std::string twinName = formatName(pair.linear);
        // Turns FORMAT_RGBA8_UNORM_PACK8 into FORMAT_RGBA8_SRGB_PACK8, for example. A linear name
        // without _UNORM_ makes find return npos, and replace then throws, which fails the test.
        twinName.replace(twinName.find("_UNORM_"), 7, "_SRGB_");
        EXPECT_EQ(formatName(pair.srgb), twinName);
        EXPECT_FALSE(isSrgb(pair.linear));
        EXPECT_TRUE(isSrgb(pair.srgb));
        EXPECT_EQ(blockSize(pair.srgb), blockSize(pair.linear));
        EXPECT_EQ(blockExtent(pair.srgb), blockExtent(pair.linear));
        EXPECT_EQ(formatSwizzles(pair.srgb), formatSwizzles(pair.linear));
        EXPECT_EQ(srgbVariant(pair.linear), pair.srgb);
        // The second member of insert's result is false when the format was already in the set.
        EXPECT_TRUE(linears.insert(pair.linear).second) << "listed twice";
    }
    for (int value = FORMAT_FIRST; value <= FORMAT_LAST; ++value) {
        const Format f = Format(value);
        // The sRGB twins come through here too and must map to themselves, so applying srgbVariant
        // twice gives the same result as once.
        if (!linears.count(f)) {
            EXPECT_EQ(srgbVariant(f), f) << formatName(f);
        }
    }
}

TEST(Target, NamesAndClasses)
{
    EXPECT_STREQ(targetName(TARGET_1D), "TARGET_1D");
    EXPECT_STREQ(targetName(TARGET_RECT_ARRAY), "TARGET_RECT_ARRAY");
    EXPECT_STREQ(targetName(TARGET_CUBE_ARRAY), "TARGET_CUBE_ARRAY");
    EXPECT_STREQ(targetName(TARGET_INVALID), "TARGET_INVALID");
    // 9 is one past the last target and gets the same name as TARGET_INVALID, which is -1.
    EXPECT_STREQ(targetName(Target(9)), "TARGET_INVALID");
    EXPECT_TRUE(isTargetArray(TARGET_CUBE_ARRAY));
    // Despite its name, the rectangle array does not count as an array target; isTargetRect is
    // what recognises it.
    EXPECT_FALSE(isTargetArray(TARGET_RECT_ARRAY));
    EXPECT_TRUE(isTargetRect(TARGET_RECT_ARRAY));
    EXPECT_TRUE(isTargetCube(TARGET_CUBE));
    EXPECT_TRUE(isTarget1d(TARGET_1D_ARRAY));
}
