/*
 * Builds a DDS file in memory by appending the header fields in file order and then the texture's
 * whole storage. The format's DdsRow and the target decide first whether the DX10 extension is
 * needed, and that choice then sets the FourCC, the pixel format flags and the extra fields at the
 * end. Fields are placed only by the order of the appends, so moving or dropping one shifts
 * everything after it away from the offsets readDds uses.
 */
#include "texcontainer/DdsWriter.h"

#include "texcontainer/ByteIo.h"
#include "texcontainer/DdsFormat.h"
#include "texcontainer/Signatures.h"

namespace texcontainer {

std::vector<std::uint8_t> saveDds(const TextureData &texture)
{
    using namespace detail;
    std::vector<std::uint8_t> out;
    if (texture.empty())
        return out;
    const Format format = texture.format();
    const Target target = texture.target();
    const Extent extent = texture.extent();
    const DdsRow &row = ddsRow(format);
    const bool needsExtension = row.d3dFormat == kFourCcDx10 || row.d3dFormat == kFourCcGli1;
    // A rectangle array keeps its layers only in the extension's arraySize.
    const bool extended = needsExtension || isTargetArray(target) || target == TARGET_RECT_ARRAY || isTarget1d(target);
    const bool compressed = isCompressed(format);
    const Extent block = blockExtent(format);
    // Averaged over the block and rounded down: an 8-byte block of 4x4 texels gives 64 / 16 = 4, a
    // 4-byte texel gives 32.
    const std::uint32_t bitsPerPixel = blockSize(format) * 8 / (block.x * block.y * block.z);

    std::uint32_t flags = kDdsdCaps | kDdsdWidth | kDdsdPixelFormat | kDdsdMipmapCount;
    if (!isTarget1d(target))
        flags |= kDdsdHeight;
    if (target == TARGET_3D)
        flags |= kDdsdDepth;
    flags |= compressed ? kDdsdLinearSize : kDdsdPitch;
    // gli's values: the whole chain of all layers per face for compressed data, an unaligned row
    // otherwise. Readers ignore the field.
    const std::uint32_t pitchOrLinearSize = compressed
        ? std::uint32_t(texture.size() / texture.faces())
        : std::uint32_t(std::uint64_t(extent.x) * bitsPerPixel / 8);

    // Stays 0 for a format described by bit masks. With the extension, the format's own code gives
    // way to the marker, so even a format that has a FourCC is identified by its dxgi number.
    std::uint32_t fourCc = 0;
    if (extended)
        fourCc = row.privateDxgi ? kFourCcGli1 : kFourCcDx10;
    else if (row.pixelFormatFlags & kDdpfFourCc)
        fourCc = row.d3dFormat;

    out.reserve(kDdsExtendedEnd + texture.size());
    out.insert(out.end(), std::begin(kDdsMagic), std::end(kDdsMagic));
    appendU32(out, kDdsHeaderSize);
    appendU32(out, flags);
    appendU32(out, extent.y);
    appendU32(out, extent.x);
    appendU32(out, pitchOrLinearSize);
    appendU32(out, extent.z > 1 ? extent.z : 0);
    appendU32(out, texture.levels());
    // These 44 bytes fill offsets 32 to 75, which puts the pixel format flags at offset 80.
    out.insert(out.end(), 11 * 4, 0); // dwReserved1
    appendU32(out, kDdsPixelFormatSize);
    // The masks are written below in either case; with the FourCC flag alone, decodeFormat skips
    // them and uses the extension.
    appendU32(out, extended ? kDdpfFourCc : row.pixelFormatFlags);
    appendU32(out, fourCc);
    appendU32(out, bitsPerPixel);
    for (std::uint32_t mask : row.masks)
        appendU32(out, mask);
    appendU32(out, kDdsCapsTexture | kDdsCapsMipmap);
    std::uint32_t caps2 = 0;
    if (texture.faces() > 1)
        caps2 |= kDdsCaps2Cubemap | kDdsCaps2AllFaces;
    // A 3D texture of depth 1 gets no volume bit, but its target still sets the depth flag, so it
    // reads back as 3D with depth 1.
    if (extent.z > 1)
        caps2 |= kDdsCaps2Volume;
    appendU32(out, caps2);
    appendU32(out, 0); // dwCaps3
    appendU32(out, 0); // dwCaps4
    appendU32(out, 0); // dwReserved2
    if (extended) {
        appendU32(out, row.dxgi);
        if (isTarget1d(target))
            appendU32(out, kDimensionTexture1d);
        else
            appendU32(out, target == TARGET_3D ? kDimensionTexture3d : kDimensionTexture2d);
        appendU32(out, texture.faces() > 1 ? kMiscTextureCube : 0);
        // Counts layers, not faces: a cube array of two cubes stores 2.
        appendU32(out, texture.layers());
        appendU32(out, 0); // alpha mode unknown
    }
    // Our storage order (layer, face, level) is the DDS order.
    out.insert(out.end(), texture.data(), texture.data() + texture.size());
    return out;
}

} // namespace texcontainer
