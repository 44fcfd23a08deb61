#include "renderer/CubeMapUpload.h"

#include "gpu/Texture.h"

#include <glad/gl.h>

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
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    if (stored)
        *stored = readCube(environment.id, 0, size);
    return true;
}

CubeImage readCube(std::uint32_t texture, int level, int size)
{
    CubeImage image(size);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int face = 0; face < 6; ++face)
        glGetTexImage(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), level, GL_RGB, GL_FLOAT, image.texel(face, 0, 0));
    return image;
}

} // namespace vantorel::test::ibl
