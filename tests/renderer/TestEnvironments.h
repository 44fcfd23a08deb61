#pragma once

// Synthetic environments for the image-based-lighting tests and their references, on the CPU.

#include "renderer/IblReference.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// A member of the seeded family of environments the maps must hold their margins on. Every
// value that makes it (directions, sizes, brightness) comes from the seed, so a seed is a
// reproducible draw of the skies a user may bring.
struct FamilyEnvironment {
    std::string name; // kind, index and face size, e.g. "sun3_512"
    std::string description; // the drawn parameters, for the test's record
    int size = 0;
    int supersample = 1;
    Radiance radiance;
};

// Suns of 0.5 to 5 degrees across at 1e2 to 1e5 times the sky (anywhere, next to face edges,
// next to corners), smooth gradients, sharp horizons, fine checkers and dim rooms lit by a few
// bright windows; half of each kind at 128 texels a face and half at 512.
std::vector<FamilyEnvironment> environmentFamily(std::uint64_t seed);

// Runs body(0) .. body(count - 1) on a few threads; the references are slow in double precision.
void parallelFor(std::size_t count, const std::function<void(std::size_t)> &body, unsigned maxThreads = 4);

} // namespace vantorel::test::ibl
