#pragma once

#include <glad/gl.h>

#include "gpu/Shader.h"

class SkyLight;
class Texture;

// The lighting precompute's floor: a cube-capture precompute's 37 draws (the cube once per face of the
// irradiance map and of prefilter levels 0 to 4, through 90-degree capture views, then the BRDF
// table's full-screen triangle) into the same maps, where each fragment makes a single
// environment read and writes it. What SkyLight::precompute costs beyond it is its filtering.
class PrecomputeFloor {
public:
    PrecomputeFloor() = default;
    PrecomputeFloor(const PrecomputeFloor &) = delete;
    PrecomputeFloor &operator=(const PrecomputeFloor &) = delete;

    // Builds the copy programs from data/shaders/bench; false when one fails (Shader logs why).
    bool create();
    // Draws into skyLight's maps; leaves framebuffer 0 and vertex array 0 bound.
    void run(const SkyLight &skyLight, const Texture &environment, GLuint fullscreenVao);

private:
    Shader cube;
    Shader table;
};
