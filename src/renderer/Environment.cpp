/*
 * Loads an environment cube map in two steps: a read that needs no OpenGL and records any refusal
 * in `data.error`, then an upload that consumes the read and clamps the edges of the map it leaves
 * bound. The overload taking a path chains the two.
 */
#include "renderer/Environment.h"

#include "envmap/EnvironmentImport.h"
#include "gpu/Texture.h"

#include <glad/gl.h>

#include <utility>

EnvironmentData readEnvironment(const std::string &path)
{
    EnvironmentData read{path, envmap::readEnvironment(path, envmap::ImportOptions{})};
    // An import error is kept as it is: the cube map check runs on a texture that was read.
    if (read.data.error.empty())
        read.data.error = Texture::targetProblem(read.data.texture, texcontainer::TARGET_CUBE);
    return read;
}

bool loadEnvironment(Texture &environment, EnvironmentData read, float maxAnisotropy)
{
    if (!environment.loadFromData(std::move(read.data), read.path.c_str(), false, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR,
                                  maxAnisotropy, false, texcontainer::TARGET_CUBE))
        return false;
    clampEnvironmentEdges(); // still bound after the load
    return true;
}

bool loadEnvironment(Texture &environment, const char *path, float maxAnisotropy)
{
    return loadEnvironment(environment, readEnvironment(path), maxAnisotropy);
}

void clampEnvironmentEdges()
{
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}
