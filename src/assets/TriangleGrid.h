#pragma once

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

// Triangles bucketed in a uniform grid for distance queries from points: how far a mesh's level
// of detail lies from the full mesh. A query may name the surface's normal at the point: only
// triangles facing within 60 degrees of it count then, so that a part the level left out is not
// taken for the other part it sits on.
class TriangleGrid {
public:
    // `positions` holds x, y, z at every `stride` bytes.
    TriangleGrid(const float *positions, std::size_t stride, const std::vector<std::uint32_t> &indices);

    // A triangle within `distance` of `point`, trying `hint` first (a point near the last one
    // mostly has the same one); kNone when there is none. A zero normal lets every triangle count.
    static constexpr std::uint32_t kNone = ~0u;
    std::uint32_t within(const glm::vec3 &point, const glm::vec3 &normal, float distance, std::uint32_t hint) const;
    // The distance from `point` to the nearest triangle (infinite without one) and which it is.
    float distance(const glm::vec3 &point, const glm::vec3 &normal, std::uint32_t *nearest) const;

private:
    // A triangle's corners and a sphere around it, which rejects most of a cell's triangles
    // before the exact distance.
    struct Triangle {
        glm::vec3 a, b, c;
        glm::vec3 center;
        float radius;
        glm::vec3 normal; // unit, or zero for a degenerate triangle
    };
    // The squared distance from `point` to `triangle`, or more than `limit` when it is farther or
    // faces away from `normal`.
    static float distanceSquared(const Triangle &triangle, const glm::vec3 &point, const glm::vec3 &normal, float limit);
    glm::ivec3 cellOf(const glm::vec3 &point) const;
    std::size_t cellIndex(const glm::ivec3 &cell) const;
    // Calls visit(triangle) for the triangles of every cell in [low, high], until it returns true.
    template <typename Visit>
    bool visitCells(const glm::ivec3 &low, const glm::ivec3 &high, Visit &&visit) const;

    std::vector<Triangle> triangles;
    glm::vec3 origin{0.0f};
    float cellSize = 1.0f;
    glm::ivec3 cells{0};
    std::vector<std::uint32_t> cellStart; // per cell, into cellTriangles; one more at the end
    std::vector<std::uint32_t> cellTriangles;
};
