/*
 * Turns a DDS file held in memory into a texture. readDds checks that the header fits, has
 * parseHeader copy its fields into a DdsHeader, and fills a Shape from what decodeFormat and
 * decodeTarget make of them. The Shape and the number of bytes after the header go to
 * allocateTexture, then a single copy moves the texels. The size checks must come before the
 * reads, because the helpers do no bounds checks of their own.
 */
#include "texcontainer/ByteIo.h"
#include "texcontainer/DdsFormat.h"
#include "texcontainer/Readers.h"

#include <cstdio>
#include <cstring>

namespace texcontainer::detail {
namespace {

// The fields before the extension have no defaults, so parseHeader has to assign every one of
// them.
struct DdsHeader {
    std::uint32_t flags, height, width, depth, mipMapCount;
    std::uint32_t pfFlags, fourCc, rgbBitCount;
    std::array<std::uint32_t, 4> masks;
    std::uint32_t caps2;
    // DDS_HEADER_DXT10; all zero when the file has none.
    std::uint32_t dxgiFormat = 0, resourceDimension = 0, miscFlag = 0, arraySize = 0;
};

// Offsets count from the start of the file, magic included. The caller must have checked the size:
// the last read ends at byte 116, or at byte 144 when `extended` is set.
DdsHeader parseHeader(const std::uint8_t *data, bool extended)
{
    auto field = [data](std::size_t offset) { return loadU32(data + offset); };
    DdsHeader h;
    h.flags = field(8);
    h.height = field(12);
    h.width = field(16);
    h.depth = field(24);
    h.mipMapCount = field(28);
    h.pfFlags = field(80);
    h.fourCc = field(84);
    h.rgbBitCount = field(88);
    h.masks = {field(92), field(96), field(100), field(104)};
    h.caps2 = field(112);
    if (extended) {
        h.dxgiFormat = field(128);
        h.resourceDimension = field(132);
        h.miscFlag = field(136);
        h.arraySize = field(140);
    }
    return h;
}

// Text for an error message. The low byte is the first character, so 0x31545844 gives 'DXT1'; a
// code with an unprintable byte, such as 113, is shown as a decimal number.
std::string fourCcText(std::uint32_t code)
{
    char text[16];
    const char c[4] = {char(code), char(code >> 8), char(code >> 16), char(code >> 24)};
    bool printable = true;
    for (char ch : c)
        printable = printable && ch >= 0x20 && ch < 0x7F;
    if (printable)
        std::snprintf(text, sizeof text, "'%c%c%c%c'", c[0], c[1], c[2], c[3]);
    else
        std::snprintf(text, sizeof text, "%u", code);
    return text;
}

// BC4/BC5 codes are aliases of the ATI codes.
std::uint32_t remapFourCc(std::uint32_t code)
{
    switch (code) {
    case fourCc('B', 'C', '4', 'U'): return fourCc('A', 'T', 'I', '1');
    case fourCc('B', 'C', '4', 'S'): return fourCc('A', 'T', '1', 'N');
    case fourCc('B', 'C', '5', 'U'): return fourCc('A', 'T', 'I', '2');
    case fourCc('B', 'C', '5', 'S'): return fourCc('A', 'T', '2', 'N');
    default: return code;
    }
}

Format decodeFormat(const DdsHeader &h, std::string &error)
{
    const std::uint32_t maskFlags = kDdpfRgb | kDdpfAlphaPixels | kDdpfAlpha | kDdpfYuv | kDdpfLuminance;
    const bool extendedCode = h.fourCc == kFourCcDx10 || h.fourCc == kFourCcGli1;
    Format format = FORMAT_UNDEFINED;
    char text[128];
    // The flags are needed besides the bit count, since saveDds writes a bit count for FourCC
    // formats too. A count of 0, or of 64 and more, goes on to the branches below.
    if ((h.pfFlags & maskFlags) && h.rgbBitCount > 0 && h.rgbBitCount < 64) {
        format = findMaskFormat(h.rgbBitCount, h.masks);
        std::snprintf(text, sizeof text, "unknown DDS pixel layout: %u bits, masks 0x%X 0x%X 0x%X 0x%X",
            h.rgbBitCount, h.masks[0], h.masks[1], h.masks[2], h.masks[3]);
    } else if ((h.pfFlags & kDdpfFourCc) && !extendedCode) {
        // The lookup takes the remapped code, while the message shows the one in the file.
        format = findD3dFormat(remapFourCc(h.fourCc));
        std::snprintf(text, sizeof text, "unknown DDS FourCC %s", fourCcText(h.fourCc).c_str());
    } else if (extendedCode) {
        const bool privateNamespace = h.fourCc == kFourCcGli1;
        format = findDxgiFormat(h.dxgiFormat, privateNamespace);
        std::snprintf(text, sizeof text, "unknown %s format %u", privateNamespace ? "GLI1" : "DXGI", h.dxgiFormat);
    } else {
        std::snprintf(text, sizeof text, "DDS pixel format describes no known layout");
    }
    // The branches format their message whether or not the lookup worked; it reaches `error` only
    // on failure.
    if (format == FORMAT_UNDEFINED)
        error = text;
    return format;
}

Target decodeTarget(const DdsHeader &h)
{
    // Cubes are tested first because a cube array also has an arraySize above 1 and would
    // otherwise be taken for a 2D array.
    const bool cube = (h.caps2 & kDdsCaps2Cubemap) || (h.miscFlag & kMiscTextureCube);
    if (cube)
        return h.arraySize > 1 ? TARGET_CUBE_ARRAY : TARGET_CUBE;
    if (h.arraySize > 1) {
        // Writers that follow Microsoft set DDSD_HEIGHT on 1D arrays too; the dimension decides then.
        const bool oneD = h.resourceDimension == kDimensionTexture1d || !(h.flags & kDdsdHeight);
        return oneD ? TARGET_1D_ARRAY : TARGET_2D_ARRAY;
    }
    if (h.resourceDimension == kDimensionTexture1d)
        return TARGET_1D;
    if (h.resourceDimension == kDimensionTexture3d || (h.flags & kDdsdDepth) || (h.caps2 & kDdsCaps2Volume))
        return TARGET_3D;
    return TARGET_2D;
}

std::uint32_t popCount(std::uint32_t bits)
{
    std::uint32_t count = 0;
    // Each step clears the lowest set bit, so the loop runs once per set bit: 0b1100 becomes
    // 0b1000, then 0, which counts 2.
    for (; bits; bits &= bits - 1)
        ++count;
    return count;
}

} // namespace

bool readDds(const std::uint8_t *data, std::size_t size, TextureData &out, std::string &error)
{
    if (size < kDdsLegacyEnd) {
        error = "truncated DDS header";
        return false;
    }
    // These two fields are read ahead of parseHeader because they decide how long the header is.
    const std::uint32_t pfFlags = loadU32(data + 80);
    const std::uint32_t code = loadU32(data + 84);
    const bool extended = (pfFlags & kDdpfFourCc) && (code == kFourCcDx10 || code == kFourCcGli1);
    const std::size_t headerEnd = extended ? kDdsExtendedEnd : kDdsLegacyEnd;
    if (size < headerEnd) {
        error = "truncated DDS extended header";
        return false;
    }
    const DdsHeader h = parseHeader(data, extended);

    Shape shape;
    shape.format = decodeFormat(h, error);
    if (shape.format == FORMAT_UNDEFINED)
        return false;
    shape.target = decodeTarget(h);
    // A count of 0 with the flag set is common in the wild and means a single level.
    shape.levels = (h.flags & kDdsdMipmapCount) && h.mipMapCount > 0 ? h.mipMapCount : 1;
    if (h.caps2 & kDdsCaps2Cubemap)
        shape.faces = popCount(h.caps2 & kDdsCaps2AllFaces);
    else
        shape.faces = (h.miscFlag & kMiscTextureCube) ? 6 : 1;
    // A legacy cube map flags each face it holds, so a file with four face bits arrives here with
    // faces = 4 and is refused.
    if (isTargetCube(shape.target) && shape.faces != 6) {
        error = "DDS cube map with " + std::to_string(shape.faces) + " of its six faces";
        return false;
    }
    // A height of 0 becomes 1 only when the header does not claim to have a height; with the flag
    // set, the 0 is passed on as it is.
    const std::uint32_t height = !(h.flags & kDdsdHeight) && h.height == 0 ? 1 : h.height;
    shape.extent = {h.width, height, (h.caps2 & kDdsCaps2Volume) ? h.depth : 1};
    shape.layers = h.arraySize > 1 ? h.arraySize : 1;

    if (!allocateTexture(shape, size - headerEnd, out, error))
        return false;
    // One copy is enough because the texture stores its images in DDS order: layer, face, level.
    std::memcpy(out.data(), data + headerEnd, out.size());
    return true;
}

} // namespace texcontainer::detail
