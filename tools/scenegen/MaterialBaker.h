#pragma once

// Bakes a procedural surface into albedo, normal and composite (occlusion, roughness, metallic)
// images. The surface is sampled once per texel; the tangent-space normal comes from the height
// differences to the neighbouring texels divided by their distance on the surface, with the
// tangent along the columns (+u) and the bitangent along the rows (+t).

#include "Image.h"

#include <glm/vec3.hpp>

#include <functional>

namespace scenegen {

struct SurfacePoint {
    glm::vec3 albedo{0.5f};  // linear base colour (F0 for metals)
    float roughness = 0.5f;  // perceptual
    float metallic = 0.0f;
    float occlusion = 1.0f;
    float height = 0.0f;     // displacement along the normal, in the same units as the positions
};

struct TexelSurface {
    glm::vec3 position;      // where the texel centre lies, to measure texel spacing
    SurfacePoint point;
};

struct MaterialImages {
    Image albedo, normal, composite;
};

// `texel(x, y)` describes the texel's centre. Columns wrap when wrapU is set (a sphere's seam);
// at other borders the difference is one-sided.
MaterialImages bakeMaterial(int width, int height, bool wrapU, const std::function<TexelSurface(int x, int y)> &texel);

} // namespace scenegen
