#pragma once

// Small synthetic environment cube maps for the image-based-lighting tests, and read-back helpers.

#include "renderer/IblReference.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class Texture;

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

// An RGBA16F cube map with a full mipmap chain (box-filtered by the driver) made from `image`,
// edges clamped, as the environment maps are. The texels as stored (half floats) read back into
// `stored`.
bool uploadEnvironment(Texture &environment, const CubeImage &image, CubeImage *stored);

// One level of a cube-map texture as RGB floats.
CubeImage readCube(std::uint32_t texture, int level, int size);

// Runs body(0) .. body(count - 1) on a few threads; the references are slow in double precision.
void parallelFor(std::size_t count, const std::function<void(std::size_t)> &body);

} // namespace vantorel::test::ibl
