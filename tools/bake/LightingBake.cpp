#include "LightingBake.h"

#include "renderer/Renderer.h"

#include "texcontainer/Loader.h"

using namespace texcontainer;

namespace {

TextureData readBack(const Texture &texture, Format format, std::uint32_t size, std::uint32_t levels)
{
    const bool cube = texture.target == TARGET_CUBE;
    TextureData data(texture.target, format, Extent{size, size, 1}, 1, cube ? 6 : 1, levels);
    if (data.empty())
        return data;
    const GLenum bindTarget = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const GLenum channels = format == FORMAT_RG16_SFLOAT_PACK16 ? GL_RG : GL_RGBA;
    glBindTexture(bindTarget, texture.id);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (std::uint32_t face = 0; face < data.faces(); ++face)
        for (std::uint32_t level = 0; level < levels; ++level)
            glGetTexImage(cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D, GLint(level), channels,
                          GL_HALF_FLOAT, data.data(0, face, level));
    glBindTexture(bindTarget, 0);
    return data;
}

} // namespace

bool LightingBake::loadEnvironment(const QString &path, QString *error)
{
    const std::string file = path.toStdString();
    GLfloat maxAnisotropy = 0.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
    if (!environment.loadFromFile(file.c_str(), false, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, maxAnisotropy, false)) {
        // The loader has logged its entry; the container reader knows the reason in words.
        const std::string reason = tryLoadFile(file).error;
        *error = "cannot load " + path + ": "
            + (reason.empty() ? QString("the texture loader refused it") : QString::fromStdString(reason));
        return false;
    }
    if (environment.target != TARGET_CUBE) {
        *error = path + " holds a " + targetName(environment.target) + " texture, not a cube map";
        return false;
    }
    // As the renderer sets its environments: no seams from the edge texels' neighbours.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    return true;
}

bool LightingBake::create()
{
    // The state the renderer's set-up leaves on for the life of its context, which the
    // precompute relies on.
    Renderer::enableContextState();
    fullscreenVao = VertexArrayName::generate();
    glBindVertexArray(fullscreenVao);
    return skyLight.create(environment, fullscreenVao);
}

TextureData LightingBake::irradiance() const
{
    return readBack(skyLight.irradianceMap, FORMAT_RGBA16_SFLOAT_PACK16, 128, 1);
}

TextureData LightingBake::prefilter() const
{
    return readBack(skyLight.prefilterMap, FORMAT_RGBA16_SFLOAT_PACK16, 512, 6);
}

TextureData LightingBake::brdf() const
{
    return readBack(skyLight.brdfLut, FORMAT_RG16_SFLOAT_PACK16, 512, 1);
}
