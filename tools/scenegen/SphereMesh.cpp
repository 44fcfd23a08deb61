#include "SphereMesh.h"

#include "Directions.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace scenegen {

SphereFrame sphereFrame(float u, float t)
{
    // t = 0 at the -z pole; phi = 0 (u = 0) on -y, increasing towards +x so that
    // n x (dP/du) points along dP/dt.
    const float theta = t * kPi, phi = u * 2.0f * kPi;
    const float s = std::sin(theta), c = std::cos(theta);
    const glm::vec3 p(s * std::sin(phi), -s * std::cos(phi), -c);
    const glm::vec3 tangent(std::cos(phi), std::sin(phi), 0.0f);
    const glm::vec3 bitangent(c * std::sin(phi), -c * std::cos(phi), s);
    return {p, tangent, bitangent};
}

MeshData buildSphere(int segments, int rings)
{
    MeshData mesh;
    for (int j = 0; j <= rings; ++j)
        for (int i = 0; i <= segments; ++i) {
            const float u = float(i) / float(segments), t = float(j) / float(rings);
            const glm::vec3 p = sphereFrame(u, t).position;
            mesh.addVertex({p, p, glm::vec2(u, t)});
        }
    const uint32_t row = uint32_t(segments + 1);
    // Triangles in bands of kBand segments from pole to pole, not ring after ring: llvmpipe reuses a
    // shaded vertex only within short runs of a draw's indices, and a band meets its vertices again
    // sooner than a ring of 64 segments does (a frame: 337,000 vertex-shader invocations, not 391,000).
    constexpr int kBand = 16;
    for (int first = 0; first < segments; first += kBand)
        for (int j = 0; j < rings; ++j)
            for (int i = first; i < std::min(first + kBand, segments); ++i) {
                const uint32_t a = uint32_t(j) * row + uint32_t(i), b = a + 1, c = a + row + 1, d = a + row;
                // Counter-clockwise from outside; the pole rings need one triangle per segment.
                if (j == 0)
                    mesh.addTriangle(a, c, d);
                else if (j == rings - 1)
                    mesh.addTriangle(a, b, c);
                else
                    mesh.addQuad(a, b, c, d);
            }
    return mesh;
}

} // namespace scenegen
