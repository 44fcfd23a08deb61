#pragma once

// A triangle mesh with one position, normal and texture coordinate per vertex. Texture
// coordinates are stored as (u, t) with t running down the texture's rows (row 0 at t = 0);
// the OBJ file gets v = 1 - t, which the importer's UV flip turns back into t.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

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

// Wavefront OBJ text with fixed six-decimal numbers (locale-independent), one object.
std::string toObj(const MeshData &mesh, const std::string &name);

} // namespace scenegen
