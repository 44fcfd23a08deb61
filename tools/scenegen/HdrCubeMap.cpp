/*
 * Holds the faces of a cube map with their mip levels, fills them and packs them into bytes as
 * halves. render() overwrites level 0, splat() adds to it and buildMipChain() derives the smaller
 * levels from it, so they have to run in that order before halfRgba() reads the result.
 */
#include "HdrCubeMap.h"

#include "CubeMapLayout.h"
#include "HalfFloat.h"
#include "Parallel.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace scenegen {

HdrCubeMap::HdrCubeMap(int size)
{
    // Size 8 gives the levels 8, 4, 2, 1. With a power of two each level is exactly half the one
    // before, so the 2 x 2 averages in buildMipChain() cover every texel.
    for (int s = size; s >= 1; s /= 2)
        sizes.push_back(s);
    for (auto &face : images)
        for (int s : sizes)
            face.emplace_back(size_t(s) * size_t(s), glm::vec3(0.0f));
}

void HdrCubeMap::render(const Radiance &radiance, const SampleCount &samples)
{
    const int n = sizes[0];
    const float texelAngle = 2.0f / float(n); // at the face centre; smaller towards the corners
    parallelFor(kCubeFaces * n, [&](int row) {
        // Each row writes only its own texels, so the order of the rows does not matter.
        const int face = row / n, y = row % n;
        for (int x = 0; x < n; ++x) {
            const float sc = (2.0f * (float(x) + 0.5f)) / float(n) - 1.0f;
            const float tc = (2.0f * (float(y) + 0.5f)) / float(n) - 1.0f;
            const int k = std::max(1, samples(glm::normalize(cubeFaceDirection(face, sc, tc)), texelAngle));
            glm::vec3 sum(0.0f);
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i) {
                    // Samples sit at the centres of a k x k grid inside the texel: n = 4, x = 0
                    // and k = 2 give u = -0.875 and -0.625, on both sides of the texel centre at
                    // -0.75.
                    const float u = (float(x) + (float(i) + 0.5f) / float(k)) * 2.0f / float(n) - 1.0f;
                    const float v = (float(y) + (float(j) + 0.5f) / float(k)) * 2.0f / float(n) - 1.0f;
                    sum += radiance(glm::normalize(cubeFaceDirection(face, u, v)));
                }
            texel(face, 0, x, y) = sum / float(k * k);
        }
    });
}

void HdrCubeMap::splat(glm::vec3 direction, glm::vec3 energy)
{
    const int n = sizes[0];
    const CubeFaceCoord c = cubeFaceCoord(direction);
    const float fx = c.s * float(n) - 0.5f, fy = c.t * float(n) - 0.5f;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float ax = fx - float(x0), ay = fy - float(y0);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            // At the border of a face the clamp puts the outer share on the border texel, so the
            // four weights still add up to 1 and no energy is lost.
            const int x = std::clamp(x0 + i, 0, n - 1), y = std::clamp(y0 + j, 0, n - 1);
            const float w = (i ? ax : 1.0f - ax) * (j ? ay : 1.0f - ay);
            // Dividing by the solid angle turns energy into radiance, so that a texel's share does
            // not depend on its size.
            texel(c.face, 0, x, y) += energy * (w / cubeTexelSolidAngle(n, x, y));
        }
}

void HdrCubeMap::buildMipChain()
{
    for (int level = 1; level < levelCount(); ++level) {
        const int n = sizes[level];
        for (int face = 0; face < kCubeFaces; ++face)
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                    texel(face, level, x, y) =
                        0.25f * (texel(face, level - 1, 2 * x, 2 * y) + texel(face, level - 1, 2 * x + 1, 2 * y) +
                                 texel(face, level - 1, 2 * x, 2 * y + 1) +
                                 texel(face, level - 1, 2 * x + 1, 2 * y + 1));
    }
}

std::vector<uint8_t> HdrCubeMap::halfRgba(int face, int level) const
{
    const std::vector<glm::vec3> &image = images[face][level];
    std::vector<uint8_t> bytes(image.size() * 8);
    uint8_t *out = bytes.data();
    for (const glm::vec3 &c : image) {
        const uint16_t h[4] = {floatToHalf(c.r), floatToHalf(c.g), floatToHalf(c.b), floatToHalf(1.0f)};
        for (uint16_t v : h) {
            *out++ = uint8_t(v & 0xffu);
            *out++ = uint8_t(v >> 8);
        }
    }
    return bytes;
}

} // namespace scenegen
