#include "assets/TriangleGrid.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The least cosine between a query's normal and a triangle's for the triangle to count.
constexpr float kMinFacing = 0.5f;

// Cells per triangle: enough that a cell holds a few triangles, few enough that a far query
// stays short.
constexpr float kCellsPerTriangle = 64.0f;

// The squared distance from p to the triangle abc (Ericson, Real-Time Collision Detection, 5.1.5).
float pointTriangleDistanceSquared(const glm::vec3 &p, const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
    const glm::vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return glm::dot(ap, ap);
    const glm::vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return glm::dot(bp, bp);
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        const glm::vec3 q = a + ab * (d1 / (d1 - d3));
        return glm::dot(p - q, p - q);
    }
    const glm::vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return glm::dot(cp, cp);
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        const glm::vec3 q = a + ac * (d2 / (d2 - d6));
        return glm::dot(p - q, p - q);
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f) {
        const glm::vec3 q = b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
        return glm::dot(p - q, p - q);
    }
    const float denominator = va + vb + vc;
    if (!(denominator > 0.0f)) // degenerate: its edges are all it has
        return std::min({glm::dot(ap, ap), glm::dot(bp, bp), glm::dot(cp, cp)});
    const glm::vec3 q = a + ab * (vb / denominator) + ac * (vc / denominator);
    return glm::dot(p - q, p - q);
}

} // namespace

TriangleGrid::TriangleGrid(const float *positions, std::size_t stride, const std::vector<std::uint32_t> &indices)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(positions);
    const auto vertex = [&](std::uint32_t i) {
        float p[3];
        std::memcpy(p, bytes + std::size_t(i) * stride, sizeof(p));
        return glm::vec3(p[0], p[1], p[2]);
    };
    triangles.reserve(indices.size() / 3);
    glm::vec3 low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
    double area = 0.0;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const glm::vec3 a = vertex(indices[t]), b = vertex(indices[t + 1]), c = vertex(indices[t + 2]);
        const glm::vec3 center = (a + b + c) / 3.0f;
        const float radius = std::sqrt(std::max({glm::dot(a - center, a - center), glm::dot(b - center, b - center),
                                                 glm::dot(c - center, c - center)}));
        const glm::vec3 cross = glm::cross(b - a, c - a);
        const float twiceArea = glm::length(cross);
        triangles.push_back({a, b, c, center, radius, twiceArea > 0.0f ? cross / twiceArea : glm::vec3(0.0f)});
        low = glm::min(low, glm::min(a, glm::min(b, c)));
        high = glm::max(high, glm::max(a, glm::max(b, c)));
        area += 0.5 * double(twiceArea);
    }
    if (triangles.empty())
        return;
    // Cells about as wide as two triangles; no more of them than kCellsPerTriangle per triangle.
    const glm::vec3 extent = high - low;
    const float longest = std::max({extent.x, extent.y, extent.z});
    cellSize = std::max(float(2.0 * std::sqrt(area / double(triangles.size()))), longest / 1024.0f);
    if (!(cellSize > 0.0f))
        cellSize = 1.0f;
    const auto countCells = [&] { return glm::ivec3(glm::floor(extent / cellSize)) + 1; };
    for (cells = countCells();
         double(cells.x) * cells.y * cells.z > kCellsPerTriangle * double(triangles.size()) + 64.0;
         cells = countCells())
        cellSize *= 1.25f;
    origin = low;

    // Each triangle in every cell its bounding box touches, gathered cell by cell.
    cellStart.assign(std::size_t(cells.x) * cells.y * cells.z + 1, 0);
    const auto forEachCell = [&](const Triangle &t, auto &&use) {
        const glm::ivec3 from = cellOf(glm::min(t.a, glm::min(t.b, t.c))), to = cellOf(glm::max(t.a, glm::max(t.b, t.c)));
        for (int z = from.z; z <= to.z; ++z)
            for (int y = from.y; y <= to.y; ++y)
                for (int x = from.x; x <= to.x; ++x)
                    use(cellIndex({x, y, z}));
    };
    for (const Triangle &t : triangles)
        forEachCell(t, [&](std::size_t cell) { ++cellStart[cell + 1]; });
    for (std::size_t i = 1; i < cellStart.size(); ++i)
        cellStart[i] += cellStart[i - 1];
    cellTriangles.resize(cellStart.back());
    std::vector<std::uint32_t> fill(cellStart.begin(), cellStart.end() - 1);
    for (std::size_t t = 0; t < triangles.size(); ++t)
        forEachCell(triangles[t], [&](std::size_t cell) { cellTriangles[fill[cell]++] = std::uint32_t(t); });
}

float TriangleGrid::distanceSquared(const Triangle &triangle, const glm::vec3 &point, const glm::vec3 &normal, float limit)
{
    if (normal != glm::vec3(0.0f) && glm::dot(normal, triangle.normal) < kMinFacing)
        return std::numeric_limits<float>::infinity();
    const float reach = glm::distance(point, triangle.center) - triangle.radius;
    if (reach > 0.0f && reach * reach > limit)
        return reach * reach;
    return pointTriangleDistanceSquared(point, triangle.a, triangle.b, triangle.c);
}

glm::ivec3 TriangleGrid::cellOf(const glm::vec3 &point) const
{
    // Clamped before the conversion: a point far outside would not fit an int.
    return glm::ivec3(glm::clamp(glm::floor((point - origin) / cellSize), glm::vec3(0.0f), glm::vec3(cells - 1)));
}

std::size_t TriangleGrid::cellIndex(const glm::ivec3 &cell) const
{
    return (std::size_t(cell.z) * std::size_t(cells.y) + std::size_t(cell.y)) * std::size_t(cells.x)
        + std::size_t(cell.x);
}

template <typename Visit>
bool TriangleGrid::visitCells(const glm::ivec3 &low, const glm::ivec3 &high, Visit &&visit) const
{
    for (int z = low.z; z <= high.z; ++z)
        for (int y = low.y; y <= high.y; ++y)
            for (int x = low.x; x <= high.x; ++x) {
                const std::size_t cell = cellIndex({x, y, z});
                for (std::uint32_t i = cellStart[cell]; i < cellStart[cell + 1]; ++i)
                    if (visit(cellTriangles[i]))
                        return true;
            }
    return false;
}

std::uint32_t TriangleGrid::within(const glm::vec3 &point, const glm::vec3 &normal, float distance,
                                   std::uint32_t hint) const
{
    const float limit = distance * distance;
    if (hint < triangles.size() && distanceSquared(triangles[hint], point, normal, limit) <= limit)
        return hint;
    if (cellTriangles.empty())
        return kNone;
    std::uint32_t found = kNone;
    const auto near = [&](std::uint32_t t) {
        found = t;
        return distanceSquared(triangles[t], point, normal, limit) <= limit;
    };
    // The point's own cell first: the nearest triangle is most often there.
    const glm::ivec3 home = cellOf(point);
    return visitCells(home, home, near) || visitCells(cellOf(point - distance), cellOf(point + distance), near) ? found
                                                                                                              : kNone;
}

float TriangleGrid::distance(const glm::vec3 &point, const glm::vec3 &normal, std::uint32_t *nearest) const
{
    *nearest = kNone;
    if (cellTriangles.empty())
        return std::numeric_limits<float>::infinity();
    // Shells of cells around the point's own, until no cell outside them can be nearer than the
    // nearest triangle found. A point outside the grid starts from the cell nearest to it: its
    // nearest point in the grid is no farther from any cell than the point itself.
    const glm::ivec3 home = cellOf(point);
    float best = std::numeric_limits<float>::max();
    const int rings = std::max({cells.x, cells.y, cells.z});
    for (int r = 0; r <= rings; ++r) {
        // The shell r cells out: in rows inside it only its two ends.
        const glm::ivec3 low = glm::max(home - r, glm::ivec3(0)), high = glm::min(home + r, cells - 1);
        for (int z = low.z; z <= high.z; ++z)
            for (int y = low.y; y <= high.y; ++y) {
                const bool rowInside = std::abs(z - home.z) < r && std::abs(y - home.y) < r;
                for (int x = low.x; x <= high.x; x += rowInside && x < home.x + r ? std::max(1, home.x + r - x) : 1) {
                    if (rowInside && std::abs(x - home.x) < r)
                        continue;
                    const std::size_t cell = cellIndex({x, y, z});
                    for (std::uint32_t i = cellStart[cell]; i < cellStart[cell + 1]; ++i) {
                        const std::uint32_t t = cellTriangles[i];
                        if (const float d = distanceSquared(triangles[t], point, normal, best); d < best) {
                            best = d;
                            *nearest = t;
                        }
                    }
                }
            }
        const float reach = float(r) * cellSize; // every unvisited cell lies at least this far
        if (best <= reach * reach)
            break;
    }
    return std::sqrt(best);
}
