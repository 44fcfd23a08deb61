#pragma once

#include <glad/gl.h>

#include <cstdint>
#include <vector>

namespace vantorel::test {

// Reads the state of the texture bound to `target` on the active unit.
inline GLint texParameter(GLenum target, GLenum name)
{
    GLint value = 0;
    glGetTexParameteriv(target, name, &value);
    return value;
}

inline GLfloat texParameterf(GLenum target, GLenum name)
{
    GLfloat value = 0;
    glGetTexParameterfv(target, name, &value);
    return value;
}

inline GLint levelParameter(GLenum target, GLint level, GLenum name)
{
    GLint value = 0;
    glGetTexLevelParameteriv(target, level, name, &value);
    return value;
}

inline GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// One level of the bound texture exactly as stored, tightly packed.
inline std::vector<std::uint8_t> texImage(GLenum target, GLint level, GLenum format, GLenum type, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, level, format, type, bytes.data());
    return bytes;
}

inline std::vector<std::uint8_t> compressedTexImage(GLenum target, GLint level)
{
    std::vector<std::uint8_t> bytes(std::size_t(levelParameter(target, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE)));
    glGetCompressedTexImage(target, level, bytes.data());
    return bytes;
}

} // namespace vantorel::test
