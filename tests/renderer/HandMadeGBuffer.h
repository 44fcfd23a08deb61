#pragma once

// A G-buffer written texel by texel instead of by the geometry pass, one surface per texel of a
// single row, and a light buffer of the same size to draw the light passes of those surfaces into.

#include "gpu/Fbo.h"
#include "gpu/Texture.h"
#include "renderer/GBuffer.h"
#include "texcontainer/Format.h"

#include <glm/vec3.hpp>

#include <vector>

class SkyLight;

namespace vantorel::test {

struct SurfaceTexel {
    glm::vec3 baseColor{1.0f}; // linear
    glm::vec3 normal{0.0f, 0.0f, 1.0f};
    float roughness = 0.5f;
    float metallic = 0.0f;
    float occlusion = 1.0f;
    float depth = 0.5f;
};

class HandMadeGBuffer {
public:
    // Uploads the surfaces (layout of docs/gbuffer.md) and makes the light buffer's two targets in
    // `lightFormat`, cleared to zero and bound with the viewport set; false if a target failed.
    bool create(const std::vector<SurfaceTexel> &surfaces, texcontainer::Format lightFormat);

    // Surface `i` as the G-buffer holds it: base colour, roughness and the rest after their 8-bit
    // rounding, the normal as half floats, the depth as 24 bits. What the light passes read.
    const SurfaceTexel &stored(std::size_t i) const { return storedSurfaces[i]; }
    // Adds the surfaces' sky light to the light buffer as the frame does (additive, depth function
    // LEQUAL), with the identity view-projection of texelPosition.
    void addSkyLight(SkyLight &skyLight, const float *camPos);
    // The light buffer's targets, RGB per texel.
    std::vector<float> diffuse() const;
    std::vector<float> specular() const;

    int width = 0;
    GBuffer gBuffer;
    Texture diffuseLight;
    Texture specularLight;
    Fbo lightBuffer;

private:
    std::vector<SurfaceTexel> storedSurfaces;
};

// The texel centre's world position under an identity view-projection matrix, the inverse the
// passes then get: x across the row in (-1, 1), y 0, z = 2 depth - 1.
glm::vec3 texelPosition(int x, int width, float depth);
inline constexpr float kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace vantorel::test
