#include "assets/LevelOfDetail.h"

#include "assets/Mesh.h"
#include "assets/TriangleGrid.h"
#include "envmap/Parallel.h"

#include <meshoptimizer.h>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtc/type_precision.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <unordered_map>

namespace {

// The simplifier's error targets, relative to the mesh's extent (its bounding box's longest
// side), each sqrt(2) times the one before, up to a 16th of the extent: an object is a few pixels
// across by the time a level that coarse may be drawn.
constexpr float kFinestRelativeError = 1.0f / 4096.0f;
constexpr int kErrorSteps = 9;

// A level shorter than this share of the one before is not worth its indices.
constexpr float kMinReduction = 0.95f;

// The positions the simplifier sees: vertices within a millionth of the mesh's extent of each other
// at one position. It finds a seam (or a pole) by vertices with the same position and different
// attributes; the scene's UV sphere has its 65 pole vertices and its two seam columns a few 1e-8
// apart, and simplified as 130 open borders it fanned long triangles out from the poles.
std::vector<float> weldedPositions(const std::vector<MeshVertex> &vertices)
{
    glm::vec3 low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
    for (const MeshVertex &v : vertices) {
        low = glm::min(low, glm::make_vec3(v.position));
        high = glm::max(high, glm::make_vec3(v.position));
    }
    const float extent = std::max({high.x - low.x, high.y - low.y, high.z - low.z});
    const float step = extent > 0.0f ? extent * 1e-6f : 1.0f;
    struct KeyHash {
        std::size_t operator()(const glm::i64vec3 &k) const
        {
            return std::size_t(std::uint64_t(k.x) * 73856093u ^ std::uint64_t(k.y) * 19349663u ^ std::uint64_t(k.z) * 83492791u);
        }
    };
    std::unordered_map<glm::i64vec3, std::size_t, KeyHash> first;
    std::vector<float> welded(3 * vertices.size());
    // Keys are clamped before the conversion: a small mesh far from the origin would not fit 64 bits.
    constexpr double kLimit = 4e18;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // Rounded, not floored: coordinates on either side of 0 (the sphere's poles) meet.
        const glm::i64vec3 key(glm::clamp(glm::round(glm::dvec3(glm::make_vec3(vertices[i].position)) / double(step)),
                                          glm::dvec3(-kLimit), glm::dvec3(kLimit)));
        const std::size_t source = first.emplace(key, i).first->second;
        std::copy(vertices[source].position, vertices[source].position + 3, welded.begin() + std::ptrdiff_t(3 * i));
    }
    return welded;
}

// A point of a surface and the surface's normal there (zero where it has none).
struct SurfacePoint {
    glm::vec3 position;
    glm::vec3 normal;
};

// The largest distance from one of `points` to the grid's triangles that face its way.
float largestDistance(const TriangleGrid &grid, const std::vector<SurfacePoint> &points)
{
    // A few points spread over the mesh first set the largest distance near its final value; the
    // rest, in their own order (neighbours after neighbours), then mostly find the triangle the
    // point before them found within it.
    float largest = 0.0f;
    std::uint32_t hint = TriangleGrid::kNone;
    constexpr std::size_t kSeeds = 16;
    for (std::size_t i = 0; i < kSeeds && !points.empty(); ++i) {
        const SurfacePoint &p = points[i * points.size() / kSeeds];
        largest = std::max(largest, grid.distance(p.position, p.normal, &hint));
    }
    for (const SurfacePoint &p : points) {
        if (const std::uint32_t t = grid.within(p.position, p.normal, largest, hint); t != TriangleGrid::kNone) {
            hint = t;
            continue;
        }
        largest = std::max(largest, grid.distance(p.position, p.normal, &hint));
    }
    return largest;
}

} // namespace

BoundingSphere boundingSphere(const std::vector<MeshVertex> &vertices)
{
    if (vertices.empty())
        return {};
    glm::vec3 low = glm::make_vec3(vertices.front().position), high = low;
    for (const MeshVertex &v : vertices) {
        low = glm::min(low, glm::make_vec3(v.position));
        high = glm::max(high, glm::make_vec3(v.position));
    }
    BoundingSphere sphere{0.5f * (low + high), 0.0f};
    for (const MeshVertex &v : vertices)
        sphere.radius = std::max(sphere.radius, glm::distance(sphere.center, glm::make_vec3(v.position)));
    return sphere;
}

LevelChain buildLevelChain(const std::vector<MeshVertex> &vertices, const std::vector<std::uint32_t> &fullIndices,
                           bool sideBySide)
{
    LevelChain chain{fullIndices, {{0, std::int32_t(fullIndices.size()), 0.0f}}};
    const std::vector<std::uint32_t> &indices = fullIndices;
    std::vector<MeshLevel> &levels = chain.levels;
    // A position that is no number has no distance to measure: such a mesh is drawn whole.
    const bool finite = std::all_of(vertices.begin(), vertices.end(), [](const MeshVertex &v) {
        return std::isfinite(v.position[0]) && std::isfinite(v.position[1]) && std::isfinite(v.position[2]);
    });
    if (vertices.empty() || indices.empty() || !finite)
        return chain;
    const float *positions = vertices.front().position;
    const std::vector<float> simplifierPositions = weldedPositions(vertices);
    // Each level is simplified from the one before: a chain costs a few times one simplification
    // of the full mesh, and on the UV sphere it gave as few triangles for a measured error as
    // simplifying each level from the full mesh did.
    std::vector<std::vector<std::uint32_t>> steps;
    for (int step = 0; step < kErrorSteps; ++step) {
        const std::vector<std::uint32_t> &from = steps.empty() ? indices : steps.back();
        std::vector<std::uint32_t> simplified(from.size());
        const float target = std::ldexp(kFinestRelativeError, step);
        simplified.resize(meshopt_simplify(simplified.data(), from.data(), from.size(), simplifierPositions.data(),
                                           vertices.size(), 3 * sizeof(float), 0, target, 0, nullptr));
        if (simplified.size() < from.size() && !simplified.empty())
            steps.push_back(std::move(simplified));
    }
    // The simplifier's own error is a mean of plane distances: on the UV sphere the levels lay up
    // to five times farther from the full mesh than it said (long triangles fanning out from the
    // poles). A level's error is measured instead, both ways: the largest distance from a vertex
    // of the full mesh to the level's surface, and from points spread over the level's triangles
    // to the full mesh's surface (a long edge's middle, where a chord cuts deepest).
    std::vector<glm::vec3> points;
    points.reserve(vertices.size());
    for (const MeshVertex &v : vertices)
        points.push_back(glm::make_vec3(v.position));
    // The full mesh's vertices with their normals, in their own order.
    std::vector<SurfacePoint> corners;
    corners.reserve(vertices.size());
    for (const MeshVertex &v : vertices) {
        const glm::vec3 n = glm::make_vec3(v.normal);
        corners.push_back({glm::make_vec3(v.position), glm::length(n) > 0.0f ? glm::normalize(n) : glm::vec3(0.0f)});
    }
    const TriangleGrid full(positions, sizeof(MeshVertex), indices);
    std::vector<float> errors(steps.size());
    const auto measure = [&](int step) {
        const std::vector<std::uint32_t> &level = steps[std::size_t(step)];
        // Each triangle's centroid and the middles of its edges (those of a seam belong to one
        // triangle each side), with the triangle's normal.
        std::vector<SurfacePoint> samples;
        samples.reserve(level.size() / 3 * 4);
        for (std::size_t t = 0; t < level.size(); t += 3) {
            const glm::vec3 a = points[level[t]], b = points[level[t + 1]], c = points[level[t + 2]];
            const glm::vec3 cross = glm::cross(b - a, c - a);
            if (glm::length(cross) == 0.0f)
                continue; // draws nothing
            const glm::vec3 n = glm::normalize(cross);
            for (const glm::vec3 &p : {(a + b + c) / 3.0f, 0.5f * (a + b), 0.5f * (b + c), 0.5f * (c + a)})
                samples.push_back({p, n});
        }
        errors[std::size_t(step)] = std::max(largestDistance(TriangleGrid(positions, sizeof(MeshVertex), level), corners),
                                             largestDistance(full, samples));
    };
    if (sideBySide)
        envmap::parallelFor(int(steps.size()), measure);
    else
        for (int step = 0; step < int(steps.size()); ++step)
            measure(step);
    // Kept: the levels no coarser level matches in error, each clearly smaller than the one before.
    for (std::size_t k = 0; k < steps.size(); ++k) {
        bool bettered = false;
        for (std::size_t j = k + 1; j < steps.size(); ++j)
            bettered = bettered || errors[j] <= errors[k];
        // No triangle facing a point's way at all: no distance (infinite).
        if (bettered || !std::isfinite(errors[k]) || float(steps[k].size()) > kMinReduction * float(levels.back().indexCount))
            continue;
        levels.push_back({std::int32_t(chain.indices.size()), std::int32_t(steps[k].size()), errors[k]});
        chain.indices.insert(chain.indices.end(), steps[k].begin(), steps[k].end());
    }
    return chain;
}

float pixelsPerUnit(const glm::vec3 &worldCenter, float worldRadius, const DetailView &view)
{
    const glm::vec3 center = glm::vec3(view.view * glm::vec4(worldCenter, 1.0f));
    // The frustum's planes from the projection's rows (inside where row 3 +- row i >= 0), left,
    // right, bottom, top, near, far; the near plane is the fifth.
    const glm::mat4 rows = glm::transpose(view.projection);
    bool reachesNear = false;
    for (int i = 0; i < 6; ++i) {
        const glm::vec4 plane = rows[3] + (i % 2 ? -1.0f : 1.0f) * rows[i / 2];
        const float distance = (glm::dot(glm::vec3(plane), center) + plane.w) / glm::length(glm::vec3(plane));
        if (distance < -worldRadius)
            return 0.0f;
        if (i == 4 && distance <= worldRadius)
            reachesNear = true;
    }
    if (reachesNear)
        return std::numeric_limits<float>::infinity();
    // A length d at distance r from the camera and depth z covers at most f d r / z^2 pixels
    // (f: pixels per unit of tan at the centre), most where it lies across the line of sight; over
    // the sphere r is at most |c| + R and z at least z_c - R.
    const float focal = 0.5f * std::max(view.projection[0][0] * float(view.width), view.projection[1][1] * float(view.height));
    const float nearest = -center.z - worldRadius;
    return focal * (glm::length(center) + worldRadius) / (nearest * nearest);
}

std::size_t coarsestLevelWithin(const std::vector<MeshLevel> &levels, float pixelsPerErrorUnit)
{
    for (std::size_t k = levels.size(); k-- > 1;) {
        // An error of 0 stays 0 however near (0 * infinity would not).
        if (levels[k].error == 0.0f || levels[k].error * pixelsPerErrorUnit <= kMaxProjectedError)
            return k;
    }
    return 0;
}

std::size_t selectLevel(const Mesh &mesh, const float *model, const DetailView &view)
{
    if (mesh.levels.size() < 2)
        return 0;
    const glm::mat4 m = glm::make_mat4(model);
    // The longest of the model's axes scales both the sphere's radius and the errors.
    const float scale = std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
    const glm::vec3 center = glm::vec3(m * glm::vec4(mesh.bounds.center, 1.0f));
    return coarsestLevelWithin(mesh.levels, pixelsPerUnit(center, mesh.bounds.radius * scale, view) * scale);
}
