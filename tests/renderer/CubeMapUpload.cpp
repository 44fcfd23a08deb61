/*
 * Moves cube maps between CPU floats and the GPU: an image goes up as the base level, the driver
 * fills the smaller levels, and levels come back through texture readback. The upload can hand
 * back its own base level, so callers compare against values already rounded to half floats.
 */
#include "renderer/CubeMapUpload.h"

#include "gpu/Texture.h"
#include "gpu/TextureReadback.h"
#include "renderer/Environment.h"
#include "renderer/SkyLight.h"

#include <glad/gl.h>

#include <cstring>

namespace vantorel::test::ibl {

bool uploadEnvironment(Texture &environment, const CubeImage &image, CubeImage *stored)
{
    const int size = image.size;
    // Counts levels down to one texel: size 8 gives 4 (8, 4, 2, 1).
    int levels = 1;
    while ((size >> levels) > 0)
        ++levels;
    if (!environment.createDynamic(size, size, levels, texcontainer::FORMAT_RGBA16_SFLOAT_PACK16,
                                   texcontainer::TARGET_CUBE, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 0.0f, false))
        return false;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int face = 0; face < 6; ++face) {
        glTexSubImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, 0, 0, size, size, GL_RGB, GL_FLOAT,
                        image.texel(face, 0, 0));
    }
    // Must follow all six face uploads, since the smaller levels are computed from level 0.
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    clampEnvironmentEdges();
    if (stored)
        *stored = readCube(environment.id, 0, size);
    return true;
}

CubeImage readCube(std::uint32_t texture, int level, int size)
{
    CubeImage image(size);
    const texcontainer::TextureData texels =
        readTexture(texture, texcontainer::TARGET_CUBE, texcontainer::FORMAT_RGB32_SFLOAT_PACK32, std::uint32_t(level), 1);
    // On a width mismatch nothing is copied, and the image stays as constructed.
    if (texels.extent().x == std::uint32_t(size))
        std::memcpy(image.rgb.data(), texels.data(), texels.size());
    return image;
}

std::vector<std::uint8_t> skyLightMapBytes(const SkyLight &skyLight)
{
    using namespace texcontainer;
    std::vector<std::uint8_t> bytes;
    // The fixed order keeps two results comparable byte for byte.
    for (const TextureData &map : {readTexture(skyLight.brdfLut, FORMAT_RG16_SFLOAT_PACK16),
                                   readTexture(skyLight.irradianceMap, FORMAT_RGBA16_SFLOAT_PACK16),
                                   readTexture(skyLight.prefilterMap, FORMAT_RGBA16_SFLOAT_PACK16, 5)}) {
        const auto *first = static_cast<const std::uint8_t *>(map.data());
        bytes.insert(bytes.end(), first, first + map.size());
    }
    return bytes;
}

} // namespace vantorel::test::ibl
