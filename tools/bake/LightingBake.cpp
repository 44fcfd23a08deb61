#include "LightingBake.h"

#include "gpu/TextureReadback.h"
#include "renderer/Environment.h"
#include "renderer/Renderer.h"

using namespace texcontainer;

bool LightingBake::loadEnvironment(const QString &path, QString *error)
{
    const std::string file = path.toStdString();
    GLfloat maxAnisotropy = 0.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
    if (!::loadEnvironment(environment, file.c_str(), maxAnisotropy)) {
        // The loader has logged its entry and kept the reason in words.
        *error = "cannot load " + path + ": " + QString::fromStdString(environment.loadError);
        return false;
    }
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
    return readTexture(skyLight.irradianceMap, FORMAT_RGBA16_SFLOAT_PACK16);
}

TextureData LightingBake::prefilter() const
{
    return readTexture(skyLight.prefilterMap, FORMAT_RGBA16_SFLOAT_PACK16, 6);
}

TextureData LightingBake::brdf() const
{
    return readTexture(skyLight.brdfLut, FORMAT_RG16_SFLOAT_PACK16);
}
