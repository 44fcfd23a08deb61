#pragma once

// The three textured showcase spheres, solid-textured: every texel is evaluated at its point on
// the unit sphere, so there is no seam and no pinching at the poles. Model +z is world down.

#include "MaterialBaker.h"

namespace scenegen {

constexpr int kSphereTextureWidth = 1024;
constexpr int kSphereTextureHeight = 512;
// Hexagons around the plastic's grip band: a whole number, so the band closes on itself;
// 16 texture columns each.
constexpr int kPlasticBandCells = 64;

SurfacePoint hammeredGold(glm::vec3 p);
SurfacePoint rustedIron(glm::vec3 p);
SurfacePoint mouldedPlastic(glm::vec3 p);

MaterialImages bakeSphereMaterial(SurfacePoint (*surface)(glm::vec3 p));

} // namespace scenegen
