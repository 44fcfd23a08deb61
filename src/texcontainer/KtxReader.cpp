#include "texcontainer/ByteIo.h"
#include "texcontainer/CheckedMath.h"
#include "texcontainer/GlTranslator.h"
#include "texcontainer/Readers.h"
#include "texcontainer/Signatures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace texcontainer::detail {
namespace {

constexpr std::size_t kKtxHeaderEnd = 64;

struct KtxHeader {
    bool bigEndian = false;
    std::uint32_t glType, glFormat, glInternalFormat;
    std::uint32_t width, height, depth, arrayElements, faces, mipLevels, keyValueBytes;
};

Target decodeTarget(const KtxHeader &h)
{
    if (h.faces > 1)
        return h.arrayElements > 0 ? TARGET_CUBE_ARRAY : TARGET_CUBE;
    if (h.arrayElements > 0)
        return h.height == 0 ? TARGET_1D_ARRAY : TARGET_2D_ARRAY;
    if (h.height == 0)
        return TARGET_1D;
    return h.depth > 0 ? TARGET_3D : TARGET_2D;
}

// Unit in which an opposite-endian file's texels are byte-swapped. Taken from the format, not
// from glTypeSize, which some writers fill with the whole texel size.
std::uint32_t swapUnit(Format format)
{
    const std::uint32_t flags = formatFlags(format);
    if (flags & (FORMAT_FLAG_COMPRESSED | FORMAT_FLAG_PACKED8))
        return 1;
    if (flags & FORMAT_FLAG_PACKED16)
        return 2;
    if (flags & FORMAT_FLAG_PACKED32)
        return 4;
    switch (format) {
    case FORMAT_D16_UNORM_PACK16: return 2;
    case FORMAT_D24_UNORM_PACK32:
    case FORMAT_D32_SFLOAT_PACK32:
    case FORMAT_D24_UNORM_S8_UINT_PACK32: return 4;
    default: break;
    }
    if (flags & (FORMAT_FLAG_DEPTH | FORMAT_FLAG_STENCIL))
        return 1;
    return blockSize(format) / componentCount(format);
}

void swapBytes(std::uint8_t *data, std::size_t size, std::uint32_t unit)
{
    for (std::size_t i = 0; i + unit <= size; i += unit)
        std::reverse(data + i, data + i + unit);
}

// How one level's images lie in the file. Files we and gli write pack rows tightly and pad each
// image to 4 bytes; files that follow the KTX specification pad every row to 4 bytes instead.
// The two differ only for uncompressed rows whose length is not a multiple of 4, and then the
// level's imageSize field tells them apart.
struct LevelLayout {
    bool paddedRows = false;
    std::uint64_t rowBytes = 0;   // tight
    std::uint64_t rows = 0;       // block rows of all slices
    std::uint64_t imageStride = 0; // bytes from one image to the next in the file
};

// Whether a level's imageSize field is one of the values writers use for its images: one image
// (a non-array cube's face, as the KTX specification has it) or all of them, each tight, padded
// to 4 bytes, or with its rows padded. Any other value is a header that disagrees with its format.
bool plausibleImageSizeField(std::uint32_t field, std::uint64_t images, bool nonArrayCube, std::uint64_t image,
    std::uint64_t paddedImage)
{
    for (const std::uint64_t count : {images, nonArrayCube ? std::uint64_t(1) : images}) {
        for (const std::uint64_t one : {image, roundUp4(image), paddedImage}) {
            if (field == count * one)
                return true;
        }
    }
    return false;
}

// False when the imageSize field fits none of the layouts.
bool levelLayout(const TextureData &texture, std::uint32_t level, std::uint32_t imageSizeField, bool nonArrayCube,
    LevelLayout &layout)
{
    const Format format = texture.format();
    const Extent e = texture.extent(level);
    const Extent block = blockExtent(format);
    const std::uint64_t image = texture.imageSize(level);
    layout.rowBytes = (std::uint64_t(e.x) + block.x - 1) / block.x * blockSize(format);
    layout.rows = image / layout.rowBytes;
    layout.imageStride = roundUp4(image);
    // Both products are bounded by the storage size, which allocateTexture checked against the file.
    const std::uint64_t images = std::uint64_t(texture.layers()) * texture.faces();
    const bool tightRows = isCompressed(format) || layout.rowBytes % 4 == 0;
    const std::uint64_t paddedImage = tightRows ? image : layout.rows * roundUp4(layout.rowBytes);
    if (!plausibleImageSizeField(imageSizeField, images, nonArrayCube, image, paddedImage))
        return false;
    if (tightRows)
        return true;
    const std::uint64_t specField = (nonArrayCube ? 1 : images) * paddedImage;
    const std::uint64_t ourField = images * layout.imageStride;
    if (imageSizeField == specField && specField != ourField) {
        layout.paddedRows = true;
        layout.imageStride = paddedImage;
    }
    return true;
}

} // namespace

bool readKtx(const std::uint8_t *data, std::size_t size, TextureData &out, std::string &error, std::string &formatNote)
{
    if (size < kKtxHeaderEnd) {
        error = "truncated KTX header";
        return false;
    }
    KtxHeader h;
    const std::uint32_t endianness = loadU32(data + 12);
    if (endianness == kEndiannessSwapped) {
        h.bigEndian = true;
    } else if (endianness != kEndianness) {
        char text[64];
        std::snprintf(text, sizeof text, "invalid KTX endianness field 0x%08X", endianness);
        error = text;
        return false;
    }
    auto field = [&](std::size_t offset) { return loadU32(data + offset, h.bigEndian); };
    h.glType = field(16);
    h.glFormat = field(24);
    h.glInternalFormat = field(28);
    h.width = field(36);
    h.height = field(40);
    h.depth = field(44);
    h.arrayElements = field(48);
    h.faces = field(52);
    h.mipLevels = field(56);
    h.keyValueBytes = field(60);

    Shape shape;
    shape.format = findKtxFormat(h.glInternalFormat, h.glFormat, h.glType);
    // An unsized internal format takes its size from the type; the sized one must then agree
    // with the file's format as it would written out.
    const UnsizedFormat *unsized = findUnsizedFormat(h.glInternalFormat, h.glType);
    if (shape.format == FORMAT_UNDEFINED && unsized) {
        shape.format = findKtxFormat(unsized->sizedInternalFormat, h.glFormat, unsized->type);
        if (shape.format != FORMAT_UNDEFINED)
            formatNote = std::string("unsized ") + unsized->unsizedName + ", read as " + unsized->sizedName;
    }
    if (shape.format == FORMAT_UNDEFINED) {
        char text[128];
        std::snprintf(text, sizeof text, "unknown GL format: internal 0x%X, format 0x%X, type 0x%X",
            h.glInternalFormat, h.glFormat, h.glType);
        error = text;
        return false;
    }
    shape.target = decodeTarget(h);
    shape.extent = {h.width, std::max(h.height, 1u), std::max(h.depth, 1u)};
    shape.layers = std::max(h.arrayElements, 1u);
    shape.faces = std::max(h.faces, 1u);
    // 0 asks the reader to generate mipmaps; we keep the one level the file has.
    shape.levels = std::max(h.mipLevels, 1u);

    if (h.keyValueBytes > size - kKtxHeaderEnd) {
        error = "truncated KTX key/value data";
        return false;
    }
    std::size_t offset = kKtxHeaderEnd + h.keyValueBytes;
    if (!allocateTexture(shape, size - offset, out, error))
        return false;

    const bool nonArrayCube = shape.target == TARGET_CUBE;
    const std::uint32_t unit = h.bigEndian ? swapUnit(shape.format) : 1;
    for (std::uint32_t level = 0; level < out.levels(); ++level) {
        if (size - offset < 4) {
            out = TextureData();
            error = "truncated KTX data: missing imageSize of level " + std::to_string(level);
            return false;
        }
        LevelLayout layout;
        if (!levelLayout(out, level, field(offset), nonArrayCube, layout)) {
            out = TextureData();
            error = "KTX imageSize " + std::to_string(field(offset)) + " of level " + std::to_string(level)
                + " does not match its format and extent";
            return false;
        }
        offset += 4;
        for (std::uint32_t layer = 0; layer < out.layers(); ++layer) {
            for (std::uint32_t face = 0; face < out.faces(); ++face) {
                if (size - offset < layout.imageStride) {
                    out = TextureData();
                    error = "truncated KTX data in level " + std::to_string(level);
                    return false;
                }
                std::uint8_t *image = out.data(layer, face, level);
                const std::size_t imageSize = out.imageSize(level);
                if (layout.paddedRows) {
                    const std::uint64_t paddedRow = roundUp4(layout.rowBytes);
                    for (std::uint64_t row = 0; row < layout.rows; ++row)
                        std::memcpy(image + row * layout.rowBytes, data + offset + row * paddedRow, layout.rowBytes);
                } else {
                    std::memcpy(image, data + offset, imageSize);
                }
                if (unit > 1)
                    swapBytes(image, imageSize, unit);
                offset += layout.imageStride;
            }
        }
    }
    return true;
}

} // namespace texcontainer::detail
