/*
 * Checks the translation of texture formats and targets into OpenGL enums against numbers written
 * out by hand. One table drives translate() with each format's default swizzles, and smaller tests
 * cover the sRGB pairs, swizzles chosen by the caller, the undefined format and the texture
 * targets. The KTX variant is tested apart because it must also work backwards: findKtxFormat()
 * has to recover each format from the triple that translateKtx() gives for it. The tests share
 * only constants, so their order does not matter.
 */
#include "texcontainer/GlTranslator.h"

#include <gtest/gtest.h>

using namespace texcontainer;

namespace {

// GL swizzle values.
constexpr std::uint32_t R = 0x1903, G = 0x1904, B = 0x1905, A = 0x1906, Z = 0, O = 1;

// One expected result of translate(). Rows are filled by position, so the three enum columns must
// keep this order; two of them swapped would still compile. Block-compressed rows carry 0 for
// externalFormat and type, as GL takes such data by internal format and byte size. Depth rows have
// type 0 too but keep an external format.
struct GlRow {
    Format format;
    std::uint32_t internalFormat, externalFormat, type;
    // Entry 0 selects what a shader reads as red and entry 3 what it reads as alpha. R8 has {R, Z,
    // Z, O}: green and blue read 0, alpha reads 1.
    std::array<std::uint32_t, 4> swizzles; // for the texture's default swizzles()
};

// Rows of the GL 3.3 translation, written out from the reference table.
const GlRow kRows[] = {
    {FORMAT_RGBA8_UNORM_PACK8, 0x8058, 0x1908, 0x1401, {R, G, B, A}},
    {FORMAT_RGBA8_SRGB_PACK8, 0x8C43, 0x1908, 0x1401, {R, G, B, A}},
    {FORMAT_RGB8_UNORM_PACK8, 0x8051, 0x1907, 0x1401, {R, G, B, O}},
    {FORMAT_RGB8_SRGB_PACK8, 0x8C41, 0x1907, 0x1401, {R, G, B, O}},
    // BGR/BGRA upload as RGB/RGBA; the swizzle puts the channels back.
    {FORMAT_BGR8_UNORM_PACK8, 0x8051, 0x1907, 0x1401, {B, G, R, O}},
    {FORMAT_BGR8_SRGB_PACK8, 0x8C41, 0x1907, 0x1401, {B, G, R, O}},
    {FORMAT_BGR8_UINT_PACK8, 0x8D7D, 0x8D98, 0x1401, {B, G, R, O}},
    {FORMAT_BGRA8_UNORM_PACK8, 0x8058, 0x1908, 0x1401, {B, G, R, A}},
    {FORMAT_BGRA8_SRGB_PACK8, 0x8C43, 0x1908, 0x1401, {B, G, R, A}},
    {FORMAT_BGRA8_SINT_PACK8, 0x8D8E, 0x8D99, 0x1400, {B, G, R, A}},
    {FORMAT_BGR8_UNORM_PACK32, 0x8051, 0x1908, 0x1401, {B, G, R, O}},
    {FORMAT_BGR8_SRGB_PACK32, 0x8C41, 0x1908, 0x1401, {B, G, R, O}},
    {FORMAT_RGBA8_UNORM_PACK32, 0x8058, 0x1908, 0x8367, {B, G, R, A}},
    // Packed BGR types: the reversed type already orders the channels, the swizzle is undone.
    {FORMAT_BGRA4_UNORM_PACK16, 0x8056, 0x1908, 0x8033, {R, G, B, A}},
    {FORMAT_B5G6R5_UNORM_PACK16, 0x8D62, 0x1907, 0x8363, {R, G, B, O}},
    {FORMAT_BGR10A2_UNORM_PACK32, 0x8059, 0x1908, 0x8036, {R, G, B, A}},
    {FORMAT_RGB10A2_UNORM_PACK32, 0x8059, 0x1908, 0x8368, {R, G, B, A}},
    {FORMAT_R8_UNORM_PACK8, 0x8229, 0x1903, 0x1401, {R, Z, Z, O}},
    {FORMAT_RG8_UNORM_PACK8, 0x822B, 0x8227, 0x1401, {R, G, Z, O}},
    {FORMAT_R16_SFLOAT_PACK16, 0x822D, 0x1903, 0x140B, {R, Z, Z, O}},
    {FORMAT_RG16_SFLOAT_PACK16, 0x822F, 0x8227, 0x140B, {R, G, Z, O}},
    {FORMAT_RGBA16_SFLOAT_PACK16, 0x881A, 0x1908, 0x140B, {R, G, B, A}},
    {FORMAT_R32_SFLOAT_PACK32, 0x822E, 0x1903, 0x1406, {R, Z, Z, O}},
    {FORMAT_RGB32_SFLOAT_PACK32, 0x8815, 0x1907, 0x1406, {R, G, B, O}},
    {FORMAT_RGBA32_SFLOAT_PACK32, 0x8814, 0x1908, 0x1406, {R, G, B, A}},
    {FORMAT_RG11B10_UFLOAT_PACK32, 0x8C3A, 0x1907, 0x8C3B, {R, G, B, O}},
    {FORMAT_RGB9E5_UFLOAT_PACK32, 0x8C3D, 0x1907, 0x8C3E, {R, G, B, O}},
    {FORMAT_D16_UNORM_PACK16, 0x81A5, 0x1902, 0, {R, G, B, A}},
    {FORMAT_D24_UNORM_PACK32, 0x81A6, 0x1902, 0, {R, G, B, A}},
    {FORMAT_D32_SFLOAT_PACK32, 0x8CAC, 0x1902, 0, {R, G, B, A}},
    {FORMAT_D24_UNORM_S8_UINT_PACK32, 0x88F0, 0x84F9, 0, {R, G, B, A}},
    {FORMAT_RGB_DXT1_UNORM_BLOCK8, 0x83F0, 0, 0, {R, G, B, O}},
    {FORMAT_RGB_DXT1_SRGB_BLOCK8, 0x8C4C, 0, 0, {R, G, B, O}},
    {FORMAT_RGBA_DXT1_UNORM_BLOCK8, 0x83F1, 0, 0, {R, G, B, A}},
    {FORMAT_RGBA_DXT1_SRGB_BLOCK8, 0x8C4D, 0, 0, {R, G, B, A}},
    {FORMAT_RGBA_DXT3_UNORM_BLOCK16, 0x83F2, 0, 0, {R, G, B, A}},
    {FORMAT_RGBA_DXT3_SRGB_BLOCK16, 0x8C4E, 0, 0, {R, G, B, A}},
    {FORMAT_RGBA_DXT5_UNORM_BLOCK16, 0x83F3, 0, 0, {R, G, B, A}},
    {FORMAT_RGBA_DXT5_SRGB_BLOCK16, 0x8C4F, 0, 0, {R, G, B, A}},
    {FORMAT_R_ATI1N_UNORM_BLOCK8, 0x8DBB, 0, 0, {R, Z, Z, O}},
    {FORMAT_RG_ATI2N_SNORM_BLOCK16, 0x8DBE, 0, 0, {R, G, Z, O}},
    {FORMAT_RGB_BP_UFLOAT_BLOCK16, 0x8E8F, 0, 0, {R, G, B, O}},
    {FORMAT_RGBA_BP_UNORM_BLOCK16, 0x8E8C, 0, 0, {R, G, B, A}},
    {FORMAT_RGBA_BP_SRGB_BLOCK16, 0x8E8D, 0, 0, {R, G, B, A}},
    {FORMAT_RGB_ETC2_UNORM_BLOCK8, 0x9274, 0, 0, {R, G, B, O}},
    {FORMAT_RGB_ETC2_SRGB_BLOCK8, 0x9275, 0, 0, {R, G, B, O}},
    {FORMAT_RGBA_ETC2_UNORM_BLOCK8, 0x9276, 0, 0, {R, G, B, A}},
    {FORMAT_RGBA_ETC2_SRGB_BLOCK16, 0x9279, 0, 0, {R, G, B, A}},
    {FORMAT_R_EAC_UNORM_BLOCK8, 0x9270, 0, 0, {R, Z, Z, O}},
    {FORMAT_RGBA_ASTC_4X4_UNORM_BLOCK16, 0x93B0, 0, 0, {R, G, B, A}},
    {FORMAT_RGBA_ASTC_12X12_SRGB_BLOCK16, 0x93DD, 0, 0, {R, G, B, A}},
    {FORMAT_RGB_PVRTC1_8X8_SRGB_BLOCK32, 0x8A54, 0, 0, {R, G, B, O}},
    {FORMAT_RGBA_PVRTC2_4X4_UNORM_BLOCK8, 0x9137, 0, 0, {R, G, B, A}},
    {FORMAT_RGB_ETC_UNORM_BLOCK8, 0x8D64, 0, 0, {R, G, B, O}},
    {FORMAT_L8_UNORM_PACK8, 0x8229, 0x1903, 0x1401, {R, R, R, O}},
    {FORMAT_A8_UNORM_PACK8, 0x8229, 0x1903, 0x1401, {Z, Z, Z, R}},
    {FORMAT_LA16_UNORM_PACK16, 0x822C, 0x8227, 0x1403, {R, R, R, G}},
    {FORMAT_R8_USCALED_PACK8, 0xF000, 0x1903, 0x1401, {R, Z, Z, O}},
    {FORMAT_RGBA64_UINT_PACK64, 0xFFF7, 0x1908, 0x140F, {R, G, B, A}},
    {FORMAT_RG3B2_UNORM_PACK8, 0x2A10, 0x1907, 0x8362, {R, G, B, O}},
};

} // namespace

TEST(GlTranslator, Gl33RowsMatchTheReferenceTable)
{
    for (const GlRow &row : kRows) {
        // The columns are compared as bare integers, so without this trace a failure would not
        // tell which format it belongs to.
        SCOPED_TRACE(formatName(row.format));
        // The swizzle column holds only for the format's own default swizzles, so exactly those
        // are passed in.
        const GlFormat gl = translate(row.format, formatSwizzles(row.format));
        EXPECT_EQ(gl.internalFormat, row.internalFormat);
        EXPECT_EQ(gl.externalFormat, row.externalFormat);
        EXPECT_EQ(gl.type, row.type);
        EXPECT_EQ(gl.swizzles, row.swizzles);
    }
}

// The bytes of both partners are laid out alike; only the decoding when sampling differs, and GL
// ties that to the internal format. RGBA8 goes from 0x8058 to 0x8C43 while 0x1908, 0x1401 and the
// swizzles stay.
TEST(GlTranslator, SrgbPartnersDifferOnlyInInternalFormat)
{
    for (const auto &[linear, srgb] : kSrgbPairs) {
        SCOPED_TRACE(formatName(linear));
        EXPECT_FALSE(isSrgb(linear));
        EXPECT_TRUE(isSrgb(srgb));
        const GlFormat a = translate(linear, formatSwizzles(linear));
        const GlFormat b = translate(srgb, formatSwizzles(srgb));
        // Catches an sRGB format that falls back to its linear enum, which would upload without an
        // error but show wrong colours.
        EXPECT_NE(a.internalFormat, b.internalFormat);
        EXPECT_EQ(a.externalFormat, b.externalFormat);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.swizzles, b.swizzles);
    }
}

TEST(GlTranslator, CallerSwizzlesAreMappedAndPackedBgrExchanged)
{
    // The first and third entries differ and blue is absent, so the result shows whether positions
    // or channel names were exchanged.
    const Swizzles custom = {SWIZZLE_ALPHA, SWIZZLE_ZERO, SWIZZLE_RED, SWIZZLE_ONE};
    EXPECT_EQ(translate(FORMAT_RGBA8_UNORM_PACK8, custom).swizzles, (std::array<std::uint32_t, 4>{A, Z, R, O}));
    // Entries 0 and 2 trade places, whatever they select: {A, Z, R, O} becomes {R, Z, A, O}.
    // Replacing red by blue in the values would give {A, Z, B, O} instead.
    EXPECT_EQ(translate(FORMAT_BGRA4_UNORM_PACK16, custom).swizzles, (std::array<std::uint32_t, 4>{R, Z, A, O}));
    // BGRA8 is not exchanged: GL 3.3 uploads it as RGBA and relies on the swizzle as given.
    EXPECT_EQ(translate(FORMAT_BGRA8_UNORM_PACK8, custom).swizzles, (std::array<std::uint32_t, 4>{A, Z, R, O}));
}

TEST(GlTranslator, InvalidFormatGivesZeros)
{
    const GlFormat gl = translate(FORMAT_UNDEFINED, identitySwizzles());
    EXPECT_EQ(gl.internalFormat, 0u);
    EXPECT_EQ(gl.externalFormat, 0u);
    // The empty braces make four zeros: the identity swizzles passed in must not come through as
    // R, G, B, A.
    EXPECT_EQ(gl.swizzles, (std::array<std::uint32_t, 4>{}));
}

TEST(GlTranslator, Targets)
{
    // Rectangle arrays share 0x84F5 with plain rectangles, since GL has no array target for them.
    // The mapping therefore cannot be reversed for that value.
    const std::pair<Target, std::uint32_t> rows[] = {{TARGET_1D, 0x0DE0}, {TARGET_1D_ARRAY, 0x8C18},
        {TARGET_2D, 0x0DE1}, {TARGET_2D_ARRAY, 0x8C1A}, {TARGET_3D, 0x806F}, {TARGET_RECT, 0x84F5},
        {TARGET_RECT_ARRAY, 0x84F5}, {TARGET_CUBE, 0x8513}, {TARGET_CUBE_ARRAY, 0x9009}, {TARGET_INVALID, 0}};
    for (const auto& [target, gl] : rows)
        EXPECT_EQ(translateTarget(target), gl) << targetName(target);
}

// Unlike the table above, this profile states the channel order in the external format instead of
// the swizzle: BGRA8 gives 0x80E1 here and 0x1908 there. L8 likewise becomes 0x8040 rather than
// 0x8229.
TEST(GlTranslator, KtxProfileKeepsBgrAndLuminanceEnums)
{
    EXPECT_EQ(translateKtx(FORMAT_BGRA8_UNORM_PACK8).externalFormat, 0x80E1u);
    EXPECT_EQ(translateKtx(FORMAT_BGR8_UNORM_PACK8).externalFormat, 0x80E0u);
    EXPECT_EQ(translateKtx(FORMAT_BGRA8_UINT_PACK8).externalFormat, 0x8D9Bu);
    // Three channels in a 32-bit texel take the four-component enum 0x80E1, which sets this format
    // apart from the 24-bit one with 0x80E0.
    EXPECT_EQ(translateKtx(FORMAT_BGR8_UNORM_PACK32).externalFormat, 0x80E1u);
    EXPECT_EQ(translateKtx(FORMAT_L8_UNORM_PACK8).internalFormat, 0x8040u);
    EXPECT_EQ(translateKtx(FORMAT_L8_UNORM_PACK8).externalFormat, 0x1909u);
    EXPECT_EQ(translateKtx(FORMAT_LA16_UNORM_PACK16).internalFormat, 0x8048u);
    EXPECT_EQ(translateKtx(FORMAT_RGBA16_SFLOAT_PACK16).internalFormat, 0x881Au);
    // Every format has a triple of its own, so KTX files name formats without ambiguity.
    for (std::int32_t value = FORMAT_FIRST; value <= FORMAT_LAST; ++value) {
        const GlFormat gl = translateKtx(Format(value));
        // If two formats shared a triple, the lookup could return only one of them and the other
        // would fail here.
        EXPECT_EQ(findKtxFormat(gl.internalFormat, gl.externalFormat, gl.type), Format(value)) << value;
    }
    // An RGBA8 internal format with an RGB external format: both enums are in use, but not
    // together, so the lookup must match the whole triple and not the internal format alone.
    EXPECT_EQ(findKtxFormat(0x8058, 0x1907, 0x1401), FORMAT_UNDEFINED);
}
