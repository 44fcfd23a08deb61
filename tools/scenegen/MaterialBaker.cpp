/*
 * Samples a surface callback into a grid, then turns height slopes between neighbouring texels
 * into normals and copies the material values into three images. The grid must be complete before
 * the second pass, which reads the rows above and below its own. Rows go through parallelFor, so
 * the callback must not rely on call order.
 */
#include "MaterialBaker.h"

#include "envmap/Parallel.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <vector>

namespace scenegen {
using envmap::parallelFor;

MaterialImages bakeMaterial(int width, int height, bool wrapU, const std::function<TexelSurface(int x, int y)> &texel)
{
    std::vector<TexelSurface> grid(size_t(width) * size_t(height));
    parallelFor(height, [&](int y) {
        for (int x = 0; x < width; ++x)
            grid[size_t(y) * size_t(width) + size_t(x)] = texel(x, y);
    });
    auto at = [&](int x, int y) -> const TexelSurface & { return grid[size_t(y) * size_t(width) + size_t(x)]; };

    MaterialImages out{Image(width, height), Image(width, height), Image(width, height)};
    parallelFor(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            const TexelSurface &c = at(x, y);
            // Coincident points, such as texels at a sphere's pole, give slope 0 instead of a
            // division by zero; a rise of 0.1 over 0.2 gives 0.5.
            auto slope = [](const TexelSurface &a, const TexelSurface &b) {
                const float d = glm::distance(a.position, b.position);
                return d > 1e-9f ? (b.point.height - a.point.height) / d : 0.0f;
            };
            // Adding width keeps the remainder non-negative: for width 4, x = 0 wraps to x0 = 3.
            const int x0 = wrapU ? (x + width - 1) % width : std::max(x - 1, 0);
            const int x1 = wrapU ? (x + 1) % width : std::min(x + 1, width - 1);
            const int y0 = std::max(y - 1, 0), y1 = std::min(y + 1, height - 1);
            const float du = slope(at(x0, y), at(x1, y));
            const float dt = slope(at(x, y0), at(x, y1));
            const glm::vec3 n = glm::normalize(glm::vec3(-du, -dt, 1.0f));
            out.albedo.at(x, y) = glm::vec4(c.point.albedo, 1.0f);
            out.normal.at(x, y) = glm::vec4(n, 1.0f);
            out.composite.at(x, y) = glm::vec4(c.point.occlusion, c.point.roughness, c.point.metallic, 1.0f);
        }
    });
    return out;
}

} // namespace scenegen
