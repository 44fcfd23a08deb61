#pragma once

// A triangle mesh with one position, normal and texture coordinate per vertex. Texture
// coordinates are stored as (u, t) with t running down the texture's rows (row 0 at t = 0), which
// is glTF's v: the importer flips it on reading and its UV flip turns it back into t.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace scenegen {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv; // (u, t)
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::array<uint32_t, 3>> triangles; // counter-clockwise seen from outside

    uint32_t addVertex(const MeshVertex &v)
    {
        vertices.push_back(v);
        return uint32_t(vertices.size() - 1);
    }
    void addTriangle(uint32_t a, uint32_t b, uint32_t c) { triangles.push_back({a, b, c}); }
    // Two triangles a-b-c, a-c-d.
    void addQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        addTriangle(a, b, c);
        addTriangle(a, c, d);
    }
    void append(const MeshData &other);
};

// The mesh with every set of vertices equal in position, normal and uv merged into one, in order
// of first use. The builders make each face's corners anew; an indexed file shares them.
MeshData welded(const MeshData &mesh);

// Per vertex: the unit tangent along +u in the plane of the normal, and in w the sign that makes
// w (normal x tangent) point along +t (glTF's convention for the bitangent). Face tangents from
// the uv derivatives are averaged over every corner at the same point with the same normal and a
// tangent within 45 degrees, so a uv seam or a split vertex gets the same frame on both sides.
std::vector<glm::vec4> tangentFrames(const MeshData &mesh);

// glTF 2.0 binary (.glb): one mesh of one indexed triangle primitive with POSITION, NORMAL,
// TANGENT and TEXCOORD_0 and 32-bit indices, in one node of the default scene. assimp's importer
// keeps the index buffer, so a corner shared in the file is one vertex on the GPU.
std::string toGlb(const MeshData &mesh, const std::string &name);

} // namespace scenegen
