/*
 * Copies texture levels from OpenGL into memory. Both other functions end in the first
 * readTexture, which sizes its result from what the driver reports and returns empty data for what
 * it cannot read.
 */
#include "gpu/TextureReadback.h"

#include "gpu/Texture.h"
#include "texcontainer/GlTranslator.h"

#include <glad/gl.h>

#include <cstring>

using namespace texcontainer;

TextureData readTexture(std::uint32_t id, Target target, Format format, std::uint32_t firstLevel,
                        std::uint32_t levels)
{
    const bool cube = target == TARGET_CUBE;
    if (id == 0 || (!cube && target != TARGET_2D) || isCompressed(format))
        return {};
    GlFormat gl = translate(format, formatSwizzles(format));
    if (format == FORMAT_D32_SFLOAT_PACK32)
        gl.type = GL_FLOAT; // the translator names no transfer type for depth
    if (gl.type == 0)
        return {};

    const GLenum bindTarget = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const GLenum imageTarget = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : GL_TEXTURE_2D;
    glBindTexture(bindTarget, id);
    GLint width = 0, height = 0;
    // A level without storage reports a width and height of 0. For a cube map the +X face's size
    // stands for all six.
    glGetTexLevelParameteriv(imageTarget, GLint(firstLevel), GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(imageTarget, GLint(firstLevel), GL_TEXTURE_HEIGHT, &height);
    TextureData data(target, format, Extent{std::uint32_t(width), std::uint32_t(height), 1}, 1, cube ? 6 : 1,
                     levels);
    if (!data.empty()) {
        // With a pack buffer bound, glGetTexImage would take the pointer as an offset into that
        // buffer.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        // Rows are written without padding; the default alignment of 4 would pad a 3-byte row to
        // 4.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (std::uint32_t face = 0; face < data.faces(); ++face)
            for (std::uint32_t level = 0; level < levels; ++level)
                glGetTexImage(imageTarget + face, GLint(firstLevel + level), gl.externalFormat, gl.type,
                              data.data(0, face, level));
    }
    glBindTexture(bindTarget, 0);
    return data;
}

TextureData readTexture(const Texture &texture, Format format, std::uint32_t levels)
{
    return readTexture(texture.id, texture.target, format, 0, levels);
}

std::vector<float> readTextureFloats(const Texture &texture, Format format)
{
    const TextureData texels = readTexture(texture, format);
    std::vector<float> values(texels.size() / sizeof(float));
    // Skips the copy for a failed read, which yields no values.
    if (!values.empty())
        std::memcpy(values.data(), texels.data(), values.size() * sizeof(float));
    return values;
}
