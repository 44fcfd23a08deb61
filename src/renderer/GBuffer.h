#pragma once

#include "gpu/Fbo.h"
#include "gpu/Texture.h"

// The geometry buffer: three colour targets and depth (layout in docs/gbuffer.md). The record
// owns the textures; the Fbo only refers to them.
struct GBuffer {
    Fbo fbo;
    Texture albedo;
    Texture normal;
    Texture matInfo;
    Texture depth;
};
