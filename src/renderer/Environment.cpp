#include "renderer/Environment.h"

#include "envmap/EnvironmentImport.h"
#include "gpu/Texture.h"
#include "texcontainer/Loader.h"

#include <glad/gl.h>

bool loadEnvironment(Texture &environment, const char *path, float maxAnisotropy)
{
    bool loaded = false;
    if (envmap::isPanoramaFile(path)) {
        texcontainer::LoadResult converted;
        converted.texture = envmap::importEnvironment(path, envmap::ImportOptions{}, converted.error);
        loaded = environment.loadFromData(std::move(converted), path, false, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR,
                                          maxAnisotropy, false, texcontainer::TARGET_CUBE);
    } else {
        texcontainer::LoadResult read = texcontainer::tryLoadFile(path);
        envmap::clearNonFiniteTexels(read.texture);
        loaded = environment.loadFromData(std::move(read), path, false, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR,
                                          maxAnisotropy, false, texcontainer::TARGET_CUBE);
    }
    if (!loaded)
        return false;
    clampEnvironmentEdges(); // still bound after the load
    return true;
}

void clampEnvironmentEdges()
{
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}
