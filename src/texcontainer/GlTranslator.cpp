/*
 * Maps formats and targets to OpenGL numbers and KTX triples back to formats. Two constant tables
 * carry the data: kGlRows, with one row per format, and kUnsizedFormats, searched by internal
 * format and type. translate builds on translateKtx and replaces the parts that differ for
 * uploading, while findKtxFormat searches the same columns that translateKtx returns, so the two
 * stay inverse as long as no two rows share a triple. No function here keeps state or calls
 * OpenGL.
 */
#include "texcontainer/GlTranslator.h"

#include <utility>

namespace texcontainer {
namespace {

// One format's numbers for two uses: the first pair of formats is for uploading, the ktx pair is
// what a file stores. The type is shared, so changing it affects both.
struct GlRow {
    std::uint32_t internalFormat;
    std::uint32_t externalFormat;
    std::uint32_t type;
    std::uint32_t ktxInternalFormat;
    std::uint32_t ktxExternalFormat;
    bool bgraPackedType; // 3, 5, 7, 64..69: the packed type already reverses the channels
};

// Indexed by format - 1.
const GlRow kGlRows[FORMAT_COUNT] = {
#include "GlTable.inc"
};

constexpr std::uint32_t kGlUnsignedByte = 0x1401, kGlByte = 0x1400, kGlUnsignedShort = 0x1403, kGlShort = 0x1402;
// The OES extension gave half floats a number of their own. The table below lists only 0x140B, and
// findUnsizedFormat maps the other onto it.
constexpr std::uint32_t kGlHalfFloat = 0x140B, kGlHalfFloatOes = 0x8D61, kGlFloat = 0x1406;

// clang-format off
// What glTexImage makes of an unsized internal format for each type it takes with it (desktop
// OpenGL and OpenGL ES 2 with OES_texture_half_float, OES_texture_float and EXT_texture_format_BGRA8888).
constexpr UnsizedFormat kUnsizedFormats[] = {
    {0x1908, kGlUnsignedByte,  0x8058, "GL_RGBA", "GL_RGBA8"},
    {0x1908, kGlByte,          0x8F97, "GL_RGBA", "GL_RGBA8_SNORM"},
    {0x1908, kGlUnsignedShort, 0x805B, "GL_RGBA", "GL_RGBA16"},
    {0x1908, kGlShort,         0x8F9B, "GL_RGBA", "GL_RGBA16_SNORM"},
    {0x1908, kGlHalfFloat,     0x881A, "GL_RGBA", "GL_RGBA16F"},
    {0x1908, kGlFloat,         0x8814, "GL_RGBA", "GL_RGBA32F"},
    {0x1908, 0x8033,           0x8056, "GL_RGBA", "GL_RGBA4"},    // GL_UNSIGNED_SHORT_4_4_4_4
    {0x1908, 0x8365,           0x8056, "GL_RGBA", "GL_RGBA4"},    // ..._REV
    {0x1908, 0x8034,           0x8057, "GL_RGBA", "GL_RGB5_A1"},  // GL_UNSIGNED_SHORT_5_5_5_1
    {0x1908, 0x8366,           0x8057, "GL_RGBA", "GL_RGB5_A1"},  // GL_UNSIGNED_SHORT_1_5_5_5_REV
    {0x1908, 0x8367,           0x8058, "GL_RGBA", "GL_RGBA8"},    // GL_UNSIGNED_INT_8_8_8_8_REV
    {0x1908, 0x8368,           0x8059, "GL_RGBA", "GL_RGB10_A2"}, // GL_UNSIGNED_INT_2_10_10_10_REV
    {0x80E1, kGlUnsignedByte,  0x8058, "GL_BGRA", "GL_RGBA8"},
    {0x1907, kGlUnsignedByte,  0x8051, "GL_RGB", "GL_RGB8"},
    {0x1907, kGlByte,          0x8F96, "GL_RGB", "GL_RGB8_SNORM"},
    {0x1907, kGlUnsignedShort, 0x8054, "GL_RGB", "GL_RGB16"},
    {0x1907, kGlShort,         0x8F9A, "GL_RGB", "GL_RGB16_SNORM"},
    {0x1907, kGlHalfFloat,     0x881B, "GL_RGB", "GL_RGB16F"},
    {0x1907, kGlFloat,         0x8815, "GL_RGB", "GL_RGB32F"},
    {0x1907, 0x8363,           0x8D62, "GL_RGB", "GL_RGB565"},       // GL_UNSIGNED_SHORT_5_6_5
    {0x1907, 0x8364,           0x8D62, "GL_RGB", "GL_RGB565"},       // ..._REV
    {0x1907, 0x8C3B,           0x8C3A, "GL_RGB", "GL_R11F_G11F_B10F"}, // GL_UNSIGNED_INT_10F_11F_11F_REV
    {0x1907, 0x8C3E,           0x8C3D, "GL_RGB", "GL_RGB9_E5"},      // GL_UNSIGNED_INT_5_9_9_9_REV
    {0x80E0, kGlUnsignedByte,  0x8051, "GL_BGR", "GL_RGB8"},
    {0x8227, kGlUnsignedByte,  0x822B, "GL_RG", "GL_RG8"},
    {0x8227, kGlByte,          0x8F95, "GL_RG", "GL_RG8_SNORM"},
    {0x8227, kGlUnsignedShort, 0x822C, "GL_RG", "GL_RG16"},
    {0x8227, kGlShort,         0x8F99, "GL_RG", "GL_RG16_SNORM"},
    {0x8227, kGlHalfFloat,     0x822F, "GL_RG", "GL_RG16F"},
    {0x8227, kGlFloat,         0x8230, "GL_RG", "GL_RG32F"},
    {0x1903, kGlUnsignedByte,  0x8229, "GL_RED", "GL_R8"},
    {0x1903, kGlByte,          0x8F94, "GL_RED", "GL_R8_SNORM"},
    {0x1903, kGlUnsignedShort, 0x822A, "GL_RED", "GL_R16"},
    {0x1903, kGlShort,         0x8F98, "GL_RED", "GL_R16_SNORM"},
    {0x1903, kGlHalfFloat,     0x822D, "GL_RED", "GL_R16F"},
    {0x1903, kGlFloat,         0x822E, "GL_RED", "GL_R32F"},
    {0x1909, kGlUnsignedByte,  0x8040, "GL_LUMINANCE", "GL_LUMINANCE8"},
    {0x1909, kGlUnsignedShort, 0x8042, "GL_LUMINANCE", "GL_LUMINANCE16"},
    {0x1906, kGlUnsignedByte,  0x803C, "GL_ALPHA", "GL_ALPHA8"},
    {0x1906, kGlUnsignedShort, 0x803E, "GL_ALPHA", "GL_ALPHA16"},
    {0x190A, kGlUnsignedByte,  0x8045, "GL_LUMINANCE_ALPHA", "GL_LUMINANCE8_ALPHA8"},
    {0x190A, kGlUnsignedShort, 0x8048, "GL_LUMINANCE_ALPHA", "GL_LUMINANCE16_ALPHA16"},
    {0x8C40, kGlUnsignedByte,  0x8C41, "GL_SRGB", "GL_SRGB8"},
    {0x8C42, kGlUnsignedByte,  0x8C43, "GL_SRGB_ALPHA", "GL_SRGB8_ALPHA8"},
};
// clang-format on

constexpr std::uint32_t kGlRed = 0x1903;
constexpr std::uint32_t kGlGreen = 0x1904;
constexpr std::uint32_t kGlBlue = 0x1905;
constexpr std::uint32_t kGlAlpha = 0x1906;
constexpr std::uint32_t kGlZero = 0;
constexpr std::uint32_t kGlOne = 1;

// Swizzle values are the library's own numbering and cannot be passed to OpenGL directly. With no
// default label, compilers can warn when a new enumerator lacks a case; a value outside the enum
// ends up as GL_ZERO.
std::uint32_t glSwizzle(Swizzle swizzle)
{
    switch (swizzle) {
    case SWIZZLE_RED: return kGlRed;
    case SWIZZLE_GREEN: return kGlGreen;
    case SWIZZLE_BLUE: return kGlBlue;
    case SWIZZLE_ALPHA: return kGlAlpha;
    case SWIZZLE_ONE: return kGlOne;
    case SWIZZLE_ZERO: break;
    }
    return kGlZero;
}

} // namespace

GlFormat translate(Format format, const Swizzles &swizzles)
{
    // Supplies the type, which both translations share, and the all-zero result for an invalid
    // format.
    GlFormat result = translateKtx(format);
    if (!isValid(format))
        return result;
    const GlRow &row = kGlRows[format - 1];
    result.internalFormat = row.internalFormat;
    result.externalFormat = row.externalFormat;
    // A copy, because the swap below must not touch the caller's swizzles.
    Swizzles s = swizzles;
    // With such a type OpenGL already delivers red and blue in their places, so a swizzle that
    // also exchanged them would undo it. {BLUE, GREEN, RED, ALPHA} becomes {RED, GREEN, BLUE,
    // ALPHA}.
    if (row.bgraPackedType)
        std::swap(s[0], s[2]);
    for (int i = 0; i < 4; ++i)
        result.swizzles[i] = glSwizzle(s[i]);
    return result;
}

std::uint32_t translateTarget(Target target)
{
    // Indexed by the Target value, so the entries must keep the enum's order. A target added
    // without an entry here would silently give 0.
    static const std::uint32_t targets[TARGET_COUNT] = {
        0x0DE0, // GL_TEXTURE_1D
        0x8C18, // GL_TEXTURE_1D_ARRAY
        0x0DE1, // GL_TEXTURE_2D
        0x8C1A, // GL_TEXTURE_2D_ARRAY
        0x806F, // GL_TEXTURE_3D
        0x84F5, // GL_TEXTURE_RECTANGLE
        0x84F5, // no rectangle array in OpenGL: the rectangle target stands in
        0x8513, // GL_TEXTURE_CUBE_MAP
        0x9009, // GL_TEXTURE_CUBE_MAP_ARRAY
    };
    // The check has to come before the indexing, as an invalid target would read outside the
    // array.
    return isValid(target) ? targets[target] : 0;
}

GlFormat translateKtx(Format format)
{
    GlFormat result;
    if (!isValid(format))
        return result;
    const GlRow &row = kGlRows[format - 1];
    result.internalFormat = row.ktxInternalFormat;
    result.externalFormat = row.ktxExternalFormat;
    result.type = row.type;
    // Fixed order: a texture's own swizzles play no part in this translation, and translate
    // overwrites these values.
    result.swizzles = {kGlRed, kGlGreen, kGlBlue, kGlAlpha};
    return result;
}

Format findKtxFormat(std::uint32_t internalFormat, std::uint32_t externalFormat, std::uint32_t type)
{
    // The counter is an integer because it has to step one past FORMAT_LAST to end the loop.
    for (std::int32_t f = FORMAT_FIRST; f <= FORMAT_LAST; ++f) {
        const GlRow &row = kGlRows[f - 1];
        // All three numbers must match, since one internal format can occur with several types or
        // channel orders. If rows share a triple, the lowest format wins.
        if (row.ktxInternalFormat == internalFormat && row.ktxExternalFormat == externalFormat && row.type == type)
            return static_cast<Format>(f);
    }
    return FORMAT_UNDEFINED;
}

// The result points into the constant table: it stays valid for the whole run and must not be
// freed.
const UnsizedFormat *findUnsizedFormat(std::uint32_t internalFormat, std::uint32_t type)
{
    // For example GL_RGBA (0x1908) with 0x8D61 is looked up as 0x140B and finds GL_RGBA16F
    // (0x881A). The row found carries the desktop number too, which readKtx then uses for its
    // second lookup.
    if (type == kGlHalfFloatOes)
        type = kGlHalfFloat;
    for (const UnsizedFormat &u : kUnsizedFormats) {
        if (u.unsizedInternalFormat == internalFormat && u.type == type)
            return &u;
    }
    return nullptr;
}

} // namespace texcontainer
