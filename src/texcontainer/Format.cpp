/*
 * Answers questions about a format from one constant table with a row per format. The getters
 * reach the table through info(), which turns a format outside the valid range into a null
 * pointer, and each getter then returns a neutral value of its own. The yes/no queries go through
 * hasFlag and formatFlags, so they are false for such a format. A separate list of pairs links
 * linear formats to their sRGB counterparts.
 */
#include "texcontainer/Format.h"

namespace texcontainer {
namespace {

struct FormatInfo {
    const char *name;
    std::uint32_t blockSize;
    Extent blockExtent;
    std::uint32_t components;
    std::uint32_t flags;
    Swizzles swizzles;
};

// Indexed by format - 1.
const FormatInfo kFormats[FORMAT_COUNT] = {
#include "FormatTable.inc"
};

// The rows start at FORMAT_FIRST, hence the - 1. The range check comes before the indexing, so
// callers may pass any number but must test the result for null.
const FormatInfo *info(Format format)
{
    return isValid(format) ? &kFormats[format - 1] : nullptr;
}

// True when at least one bit of `flag` is set, which lets isPacked ask for three flags in one
// call.
bool hasFlag(Format format, std::uint32_t flag) { return (formatFlags(format) & flag) != 0; }

} // namespace

bool isValid(Format format) { return format >= FORMAT_FIRST && format <= FORMAT_LAST; }

std::uint32_t formatFlags(Format format)
{
    const FormatInfo *i = info(format);
    return i ? i->flags : 0;
}

bool isCompressed(Format format) { return hasFlag(format, FORMAT_FLAG_COMPRESSED); }
bool isSrgb(Format format) { return hasFlag(format, FORMAT_FLAG_SRGB); }
bool isDepth(Format format) { return hasFlag(format, FORMAT_FLAG_DEPTH); }
bool isStencil(Format format) { return hasFlag(format, FORMAT_FLAG_STENCIL); }
bool isFloat(Format format) { return hasFlag(format, FORMAT_FLAG_FLOAT); }
bool isInteger(Format format) { return hasFlag(format, FORMAT_FLAG_INTEGER); }
bool isSigned(Format format) { return hasFlag(format, FORMAT_FLAG_SIGNED); }
bool isNormalized(Format format) { return hasFlag(format, FORMAT_FLAG_NORMALIZED); }

bool isPacked(Format format)
{
    return hasFlag(format, FORMAT_FLAG_PACKED8 | FORMAT_FLAG_PACKED16 | FORMAT_FLAG_PACKED32);
}

std::uint32_t blockSize(Format format)
{
    const FormatInfo *i = info(format);
    return i ? i->blockSize : 0;
}

Extent blockExtent(Format format)
{
    const FormatInfo *i = info(format);
    // An unknown format gives 1x1x1 rather than zeros, so dividing by the block's axes stays
    // defined. blockSize and componentCount do give 0 and must not be divisors without a check.
    return i ? i->blockExtent : Extent{};
}

std::uint32_t componentCount(Format format)
{
    const FormatInfo *i = info(format);
    return i ? i->components : 0;
}

Swizzles formatSwizzles(Format format)
{
    const FormatInfo *i = info(format);
    return i ? i->swizzles : Swizzles{SWIZZLE_ZERO, SWIZZLE_ZERO, SWIZZLE_ZERO, SWIZZLE_ZERO};
}

const char *formatName(Format format)
{
    // Handled on its own so that "no format" reads differently from a number outside the table.
    if (format == FORMAT_UNDEFINED)
        return "FORMAT_UNDEFINED";
    const FormatInfo *i = info(format);
    return i ? i->name : "FORMAT_INVALID";
}

// The array size is written out: a new pair needs it raised, and a size larger than the list would
// leave zeroed pairs at the end.
const std::array<SrgbPair, 11> kSrgbPairs = {{
    {FORMAT_RGB8_UNORM_PACK8, FORMAT_RGB8_SRGB_PACK8},
    {FORMAT_BGR8_UNORM_PACK8, FORMAT_BGR8_SRGB_PACK8},
    {FORMAT_RGBA8_UNORM_PACK8, FORMAT_RGBA8_SRGB_PACK8},
    {FORMAT_BGRA8_UNORM_PACK8, FORMAT_BGRA8_SRGB_PACK8},
    {FORMAT_RGB_DXT1_UNORM_BLOCK8, FORMAT_RGB_DXT1_SRGB_BLOCK8},
    {FORMAT_RGBA_DXT1_UNORM_BLOCK8, FORMAT_RGBA_DXT1_SRGB_BLOCK8},
    {FORMAT_RGBA_DXT3_UNORM_BLOCK16, FORMAT_RGBA_DXT3_SRGB_BLOCK16},
    {FORMAT_RGBA_DXT5_UNORM_BLOCK16, FORMAT_RGBA_DXT5_SRGB_BLOCK16},
    {FORMAT_RGB_ETC2_UNORM_BLOCK8, FORMAT_RGB_ETC2_SRGB_BLOCK8},
    {FORMAT_RGBA_ETC2_UNORM_BLOCK8, FORMAT_RGBA_ETC2_SRGB_BLOCK8},
    {FORMAT_RGBA_ETC2_UNORM_BLOCK16, FORMAT_RGBA_ETC2_SRGB_BLOCK16},
}};

Format srgbVariant(Format format)
{
    for (const SrgbPair &pair : kSrgbPairs) {
        if (pair.linear == format)
            return pair.srgb;
    }
    // Formats without a counterpart, and those that are sRGB already, come back unchanged.
    return format;
}

} // namespace texcontainer
