#include "renderer/CubeMapUpload.h"

#include "gpu/GlReadback.h"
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
    if (texels.extent().x == std::uint32_t(size))
        std::memcpy(image.rgb.data(), texels.data(), texels.size());
    return image;
}

std::vector<std::uint8_t> skyLightMapBytes(const SkyLight &skyLight)
{
    std::vector<std::uint8_t> bytes;
    const auto append = [&bytes](const std::vector<std::uint8_t> &more) { bytes.insert(bytes.end(), more.begin(), more.end()); };
    glBindTexture(GL_TEXTURE_2D, skyLight.brdfLut.id);
    append(texImage(GL_TEXTURE_2D, 0, GL_RG, GL_HALF_FLOAT, std::size_t(512) * 512 * 4));
    for (int face = 0; face < 6; ++face) {
        const GLenum target = GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
        glBindTexture(GL_TEXTURE_CUBE_MAP, skyLight.irradianceMap.id);
        append(texImage(target, 0, GL_RGBA, GL_HALF_FLOAT, std::size_t(128) * 128 * 8));
        glBindTexture(GL_TEXTURE_CUBE_MAP, skyLight.prefilterMap.id);
        for (int level = 0; level < 5; ++level) {
            const std::size_t size = std::size_t(512 >> level);
            append(texImage(target, level, GL_RGBA, GL_HALF_FLOAT, size * size * 8));
        }
    }
    return bytes;
}

} // namespace vantorel::test::ibl
