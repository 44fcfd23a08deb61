/*
 * Joins and welds indexed triangle meshes, derives a tangent frame per vertex and writes a mesh as
 * binary glTF. Tangents are built in three stages: face directions are summed at their corners,
 * matching corners at one point are pooled, and the result is projected back into each vertex's
 * own normal plane. Vertices and triangles keep their order throughout, so indices and the
 * returned frames line up with the input mesh.
 */
#include "MeshData.h"

#include "GltfWriter.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>

namespace scenegen {

void MeshData::append(const MeshData &other)
{
    // Taken before the insert, since it shifts the appended indices: with 4 vertices present, the
    // other mesh's index 0 becomes 4.
    const uint32_t base = uint32_t(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (const auto &t : other.triangles)
        triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
}

MeshData welded(const MeshData &mesh)
{
    // Keyed on the exact bits: two corners merge only where the builder computed the same values.
    using Key = std::array<uint32_t, 8>;
    const auto keyOf = [](const MeshVertex &v) {
        const float values[8] = {v.position.x, v.position.y, v.position.z, v.normal.x,
                                 v.normal.y,   v.normal.z,   v.uv.x,       v.uv.y};
        // Comparing bits keeps 0.0 and -0.0 apart, although they are equal as floats.
        Key key;
        std::memcpy(key.data(), values, sizeof values);
        return key;
    };
    MeshData out;
    std::map<Key, uint32_t> first;
    std::vector<uint32_t> remap(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        // On a duplicate, emplace leaves the map alone and returns the first entry, so inputs A,
        // B, A give the output A, B and the remap 0, 1, 0.
        const auto [it, added] = first.emplace(keyOf(mesh.vertices[i]), uint32_t(out.vertices.size()));
        if (added)
            out.vertices.push_back(mesh.vertices[i]);
        remap[i] = it->second;
    }
    out.triangles.reserve(mesh.triangles.size());
    for (const auto &t : mesh.triangles)
        out.triangles.push_back({remap[t[0]], remap[t[1]], remap[t[2]]});
    return out;
}

namespace {

glm::vec3 inPlane(glm::vec3 v, glm::vec3 n) { return v - n * glm::dot(n, v); }

// Zero marks "no direction" for the code below, where a plain normalize would yield NaN and spread
// through the sums.
glm::vec3 normalizedOrZero(glm::vec3 v)
{
    const float length = glm::length(v);
    return length > 1e-20f ? v / length : glm::vec3(0.0f);
}

// Any unit vector perpendicular to n, for a vertex whose faces give no uv direction.
glm::vec3 perpendicular(glm::vec3 n)
{
    // Crossing with an axis nearly parallel to n would give a vector close to zero, so y replaces
    // x once n leans towards x.
    const glm::vec3 axis = std::fabs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    return glm::normalize(glm::cross(n, axis));
}

} // namespace

std::vector<glm::vec4> tangentFrames(const MeshData &mesh)
{
    const size_t count = mesh.vertices.size();
    std::vector<glm::vec3> tangent(count, glm::vec3(0.0f)), bitangent(count, glm::vec3(0.0f));
    for (const auto &t : mesh.triangles) {
        const MeshVertex &a = mesh.vertices[t[0]], &b = mesh.vertices[t[1]], &c = mesh.vertices[t[2]];
        const glm::vec3 e1 = b.position - a.position, e2 = c.position - a.position;
        const glm::vec2 d1 = b.uv - a.uv, d2 = c.uv - a.uv;
        const float det = d1.x * d2.y - d2.x * d1.y;
        // A triangle whose uv corners coincide or lie on a line has no u direction to solve for,
        // and it adds nothing to its corners.
        if (std::fabs(det) < 1e-20f)
            continue;
        // Solves e1 = T d1.x + B d1.y and e2 = T d2.x + B d2.y for T and B. With d1 = (1, 0) and
        // d2 = (0, 1), T is along e1 and B along e2. Normalizing gives large and small faces equal
        // weight.
        const glm::vec3 faceTangent = normalizedOrZero((e1 * d2.y - e2 * d1.y) / det);
        const glm::vec3 faceBitangent = normalizedOrZero((e2 * d1.x - e1 * d2.x) / det);
        for (uint32_t i : t) {
            const glm::vec3 n = mesh.vertices[i].normal;
            tangent[i] += normalizedOrZero(inPlane(faceTangent, n));
            bitangent[i] += normalizedOrZero(inPlane(faceBitangent, n));
        }
    }
    for (size_t i = 0; i < count; ++i) {
        tangent[i] = normalizedOrZero(tangent[i]);
        bitangent[i] = normalizedOrZero(bitangent[i]);
    }

    // Corners at one point (within a hair of the mesh's size) with the same normal and similar
    // frames share their mean; vertices are swept in order of x.
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (const MeshVertex &v : mesh.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    // A mesh 10 units across its bounding box gets a tolerance of 0.0001. Without vertices the box
    // is still infinite, hence the guard.
    const float epsilon = count ? 1e-5f * glm::length(hi - lo) : 0.0f;
    const float sameNormal = 0.9999f, similarFrame = std::cos(0.25f * 3.14159265f);
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
        return mesh.vertices[x].position.x < mesh.vertices[y].position.x;
    });
    std::vector<bool> done(count, false);
    std::vector<glm::vec3> smoothTangent = tangent, smoothBitangent = bitangent;
    std::vector<uint32_t> group;
    for (size_t k = 0; k < count; ++k) {
        const uint32_t a = order[k];
        if (done[a])
            continue;
        const MeshVertex &va = mesh.vertices[a];
        group.assign(1, a);
        // Sorting by x lets the search stop at the first vertex beyond the tolerance instead of
        // testing all pairs.
        for (size_t m = k + 1; m < count && mesh.vertices[order[m]].position.x - va.position.x <= epsilon; ++m) {
            const uint32_t b = order[m];
            const MeshVertex &vb = mesh.vertices[b];
            // Candidates are compared with the group's first vertex, using the unpooled frames, so
            // earlier merges don't affect later tests. The bitangent test separates mirrored uv
            // halves whose tangents agree. A zero tangent has dot product 0, below 0.707, and so
            // is not pooled.
            if (done[b] || glm::distance(vb.position, va.position) > epsilon
                || glm::dot(vb.normal, va.normal) < sameNormal || glm::dot(tangent[b], tangent[a]) < similarFrame
                || glm::dot(bitangent[b], bitangent[a]) < similarFrame)
                continue;
            group.push_back(b);
            done[b] = true;
        }
        if (group.size() == 1)
            continue;
        glm::vec3 t(0.0f), bt(0.0f);
        for (uint32_t i : group) {
            t += tangent[i];
            bt += bitangent[i];
        }
        // The sums can stay unnormalized: the tangent is normalized after projection, and the
        // bitangent is used just for its sign.
        for (uint32_t i : group) {
            smoothTangent[i] = t;
            smoothBitangent[i] = bt;
        }
    }

    std::vector<glm::vec4> frames(count);
    for (size_t i = 0; i < count; ++i) {
        const glm::vec3 n = mesh.vertices[i].normal;
        glm::vec3 t = normalizedOrZero(inPlane(smoothTangent[i], n));
        if (t == glm::vec3(0.0f))
            t = perpendicular(n);
        // For n = (0, 0, 1) and t = (1, 0, 0) the cross product is (0, 1, 0), so a bitangent of
        // (0, -1, 0) gives w = -1. A zero bitangent gives 1.
        const float w = glm::dot(glm::cross(n, t), smoothBitangent[i]) < 0.0f ? -1.0f : 1.0f;
        frames[i] = glm::vec4(t, w);
    }
    return frames;
}

std::string toGlb(const MeshData &mesh, const std::string &name)
{
    GltfWriter writer;
    GltfNode node;
    node.name = name;
    // The mesh is added first because the node refers to it by the returned value; the node is
    // then listed as a root.
    node.mesh = writer.addMesh(name, {{mesh, -1, true}});
    writer.roots.push_back(writer.addNode(node));
    return writer.glb();
}

} // namespace scenegen
