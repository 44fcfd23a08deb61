#pragma once

// Synthetic environments for the image-based-lighting tests and their references, on the CPU.

#include "renderer/IblReference.h"

#include <cstddef>
#include <functional>

namespace vantorel::test::ibl {

using Radiance = std::function<Vec3(Vec3 direction)>;

Radiance constantSky(double value);
// L(l) = max(0, l.y).
Radiance clampedUpSky();
// A smooth blue sky with a sun disc of the given angular radius, `ratio` times brighter than
// the sky around it.
Radiance sunnySky(Vec3 sunDirection, double radius, double ratio);
// Sky of 1 above a sharp horizon, ground of 0.05 below.
Radiance horizonSky();

// Level 0 of a cube map, each texel the mean of supersample x supersample point values.
CubeImage renderCube(int size, const Radiance &radiance, int supersample);

// Runs body(0) .. body(count - 1) on a few threads; the references are slow in double precision.
void parallelFor(std::size_t count, const std::function<void(std::size_t)> &body);

} // namespace vantorel::test::ibl
