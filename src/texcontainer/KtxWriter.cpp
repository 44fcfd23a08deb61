/*
 * Serialises a texture front to back into one byte vector: a fixed header translated from its
 * format, target and extent, then per mip level a size word followed by the images, whose count
 * and padding must agree with that word.
 */
#include "texcontainer/KtxWriter.h"

#include "texcontainer/ByteIo.h"
#include "texcontainer/CheckedMath.h"
#include "texcontainer/GlTranslator.h"
#include "texcontainer/Signatures.h"

namespace texcontainer {

std::vector<std::uint8_t> saveKtx(const TextureData &texture)
{
    using detail::appendU32;
    using detail::roundUp4;
    std::vector<std::uint8_t> out;
    if (texture.empty())
        return out;
    const Target target = texture.target();
    const Extent extent = texture.extent();
    const GlFormat gl = translateKtx(texture.format());
    const std::uint32_t images = texture.layers() * texture.faces();

    // The identifier's 12 bytes plus 13 four-byte fields make 64; a field added below changes this
    // sum.
    std::size_t total = 64;
    for (std::uint32_t level = 0; level < texture.levels(); ++level)
        total += 4 + images * roundUp4(texture.imageSize(level));
    out.reserve(total);

    out.insert(out.end(), std::begin(detail::kKtxIdentifier), std::end(detail::kKtxIdentifier));
    appendU32(out, detail::kEndianness);
    appendU32(out, gl.type);
    // gli writes the texel size here (the KTX 1.1 standard wants the component size); readers
    // ignore the field, so we keep files byte-identical to gli's.
    appendU32(out, gl.type == 0 ? 1 : blockSize(texture.format()));
    appendU32(out, gl.externalFormat);
    appendU32(out, gl.internalFormat);
    appendU32(out, gl.externalFormat);
    appendU32(out, extent.x);
    // Zero, not 1, marks an unused dimension, so a reader can tell a 1D texture from a 2D one of
    // height 1.
    appendU32(out, isTarget1d(target) ? 0 : extent.y);
    appendU32(out, target == TARGET_3D ? extent.z : 0);
    // Likewise 0 means no array, while an array of one layer still writes 1.
    appendU32(out, isTargetArray(target) || target == TARGET_RECT_ARRAY ? texture.layers() : 0);
    appendU32(out, isTargetCube(target) ? texture.faces() : 1);
    appendU32(out, texture.levels());
    appendU32(out, 0); // no key/value data

    for (std::uint32_t level = 0; level < texture.levels(); ++level) {
        const std::size_t imageSize = texture.imageSize(level);
        const std::size_t padding = roundUp4(imageSize) - imageSize;
        // Six faces of 3 bytes each pad to 4, giving 24; the outer rounding then changes nothing.
        appendU32(out, std::uint32_t(roundUp4(images * roundUp4(imageSize))));
        // KTX nests faces inside layers inside levels, so this loop order is part of the format.
        for (std::uint32_t layer = 0; layer < texture.layers(); ++layer) {
            for (std::uint32_t face = 0; face < texture.faces(); ++face) {
                const std::uint8_t *image = texture.data(layer, face, level);
                out.insert(out.end(), image, image + imageSize);
                out.insert(out.end(), padding, 0);
            }
        }
    }
    return out;
}

} // namespace texcontainer
