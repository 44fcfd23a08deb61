#pragma once

#include "gpu/Fbo.h"
#include "gpu/Texture.h"

// Light accumulation targets: diffuse light before the base colour, and specular radiance.
struct LightBuffer {
    Fbo fbo;
    Texture diffuse;  // colour 0
    Texture specular; // colour 1
};
