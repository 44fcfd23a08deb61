#include "texcontainer/GlTranslator.h"

#include <utility>

namespace texcontainer {
namespace {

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

constexpr std::uint32_t kGlRed = 0x1903;
constexpr std::uint32_t kGlGreen = 0x1904;
constexpr std::uint32_t kGlBlue = 0x1905;
constexpr std::uint32_t kGlAlpha = 0x1906;
constexpr std::uint32_t kGlZero = 0;
constexpr std::uint32_t kGlOne = 1;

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

GlFormat translate(Format format, const Swizzles& swizzles)
{
    GlFormat result = translateKtx(format);
    if (!isValid(format))
        return result;
    const GlRow& row = kGlRows[format - 1];
    result.internalFormat = row.internalFormat;
    result.externalFormat = row.externalFormat;
    Swizzles s = swizzles;
    if (row.bgraPackedType)
        std::swap(s[0], s[2]);
    for (int i = 0; i < 4; ++i)
        result.swizzles[i] = glSwizzle(s[i]);
    return result;
}

std::uint32_t translateTarget(Target target)
{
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
    return isValid(target) ? targets[target] : 0;
}

GlFormat translateKtx(Format format)
{
    GlFormat result;
    if (!isValid(format))
        return result;
    const GlRow& row = kGlRows[format - 1];
    result.internalFormat = row.ktxInternalFormat;
    result.externalFormat = row.ktxExternalFormat;
    result.type = row.type;
    result.swizzles = {kGlRed, kGlGreen, kGlBlue, kGlAlpha};
    return result;
}

Format findKtxFormat(std::uint32_t internalFormat, std::uint32_t externalFormat, std::uint32_t type)
{
    for (std::int32_t f = FORMAT_FIRST; f <= FORMAT_LAST; ++f) {
        const GlRow& row = kGlRows[f - 1];
        if (row.ktxInternalFormat == internalFormat && row.ktxExternalFormat == externalFormat && row.type == type)
            return static_cast<Format>(f);
    }
    return FORMAT_UNDEFINED;
}

} // namespace texcontainer
