#pragma once

#include <glad/gl.h>

#include "gpu/GlName.h"
#include "gpu/Texture.h"
#include "renderer/SkyLight.h"
#include "texcontainer/TextureData.h"

#include <QString>

// The renderer's image-based-lighting precompute run on an environment file outside the scene:
// the environment loaded as the renderer loads its own, the global state the renderer's set-up
// switches on, a vertex array for the full-screen triangle, and the real SkyLight. Its maps are
// read back texel for texel. Needs a current OpenGL context for its whole life.
class LightingBake {
public:
    LightingBake() = default;
    LightingBake(const LightingBake &) = delete;
    LightingBake &operator=(const LightingBake &) = delete;

    // False with the reason in one line for a file the loader refuses and for anything but a
    // cube map.
    bool loadEnvironment(const QString &path, QString *error);
    // SkyLight::create on the loaded environment (the first precompute included); false when a
    // texture or program failed (logged).
    bool create();

    // The maps as OpenGL holds them, every face and level, first row = the texture's row 0.
    texcontainer::TextureData irradiance() const;
    texcontainer::TextureData prefilter() const;
    texcontainer::TextureData brdf() const;

    Texture environment;
    SkyLight skyLight;

private:
    VertexArrayName fullscreenVao; // ours; SkyLight only refers to it
};
