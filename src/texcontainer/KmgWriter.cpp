/*
 * Writes a texture as a KMG file: identifier, header fields in fixed order, then the images one by
 * one. Unlike saveDds it cannot append the storage in one piece, because the file puts levels
 * outside faces. readKmg expects exactly this order.
 */
#include "texcontainer/KmgWriter.h"

#include "texcontainer/ByteIo.h"
#include "texcontainer/Signatures.h"

namespace texcontainer {

std::vector<std::uint8_t> saveKmg(const TextureData &texture)
{
    using detail::appendU32;
    std::vector<std::uint8_t> out;
    if (texture.empty())
        return out;
    // The header is a 12-byte identifier and 16 fields of 4 bytes: 12 + 64 = 76.
    out.reserve(76 + texture.size());
    out.insert(out.end(), std::begin(detail::kKmgIdentifier), std::end(detail::kKmgIdentifier));
    appendU32(out, detail::kEndianness);
    appendU32(out, std::uint32_t(texture.format()));
    appendU32(out, std::uint32_t(texture.target()));
    for (Swizzle s : texture.swizzles())
        appendU32(out, std::uint32_t(s));
    const Extent extent = texture.extent();
    appendU32(out, extent.x);
    appendU32(out, extent.y);
    appendU32(out, extent.z);
    appendU32(out, texture.layers());
    appendU32(out, texture.levels());
    appendU32(out, texture.faces());
    appendU32(out, 0); // no mipmap generation
    appendU32(out, 0); // base level
    // The last level is inclusive, so base level 0 and this value make readKmg keep every level.
    appendU32(out, texture.levels() - 1);

    // File order: layer, then level, then face.
    for (std::uint32_t layer = 0; layer < texture.layers(); ++layer) {
        for (std::uint32_t level = 0; level < texture.levels(); ++level) {
            for (std::uint32_t face = 0; face < texture.faces(); ++face) {
                const std::uint8_t *image = texture.data(layer, face, level);
                out.insert(out.end(), image, image + texture.imageSize(level));
            }
        }
    }
    return out;
}

} // namespace texcontainer
