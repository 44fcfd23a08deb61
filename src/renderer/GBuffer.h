#pragma once

#include "gpu/Fbo.h"
#include "gpu/Texture.h"

// Geometry buffer: the textures are owned here and attached to fbo, which only refers to them.
// Channel layout: docs/gbuffer.md.
struct GBuffer {
    Fbo fbo;
    Texture albedo;  // colour 0, sRGB
    Texture normal;  // colour 1, world-space normal
    Texture matInfo; // colour 2, roughness / metallic / occlusion
    Texture depth;
};
