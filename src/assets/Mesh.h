#pragma once

#include "assets/LevelOfDetail.h"
#include "gpu/GlName.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One record of a mesh's vertex buffer: 60 bytes of floats, no padding.
struct MeshVertex {
    float position[4]; // x, y, z, 1
    float uv[2];       // texture-coordinate channel 0, or (0, 0)
    float normal[3];
    float tangent[3];
    float bitangent[3];
};
static_assert(sizeof(MeshVertex) == 60, "the vertex layout is read by shaders at fixed offsets");

// The GPU copy of the first mesh of a model file: an interleaved vertex buffer, 32-bit indices and
// a vertex array reading them at attribute locations 0 (position), 1 (uv), 2 (normal),
// 3 (tangent) and 4 (bitangent). Drawn as indexed triangles, whole or at one of its coarser levels
// of detail: index lists into the same vertices, after the full mesh's in the same index buffer.
class Mesh {
public:
    Mesh() = default;
    Mesh(const Mesh &) = delete;
    Mesh &operator=(const Mesh &) = delete;

    // Imports `path` with assimp (triangulated, tangent space, UVs flipped). Vectors the import
    // does not provide read as zeros; faces that are not triangles are left out.
    bool load(const char *path);
    // Uploads vertices and triangle indices (three per triangle, each below vertices.size(),
    // which the caller has checked) into new buffers and a vertex array, with the levels of
    // detail after the full list. A model's primitives are made this way, each a mesh of its own.
    void create(const std::vector<MeshVertex> &vertices, const std::vector<std::uint32_t> &indices);
    // The same with the chain already built (buildLevelChain on these vertices).
    void create(const std::vector<MeshVertex> &vertices, const std::vector<std::uint32_t> &indices,
                const LevelChain &chain);
    // Binds the vertex array (left bound) and draws the level's indices (level 0: the full mesh's);
    // a program must be current. Returns the number of triangles drawn.
    std::int32_t draw(std::size_t level = 0) const;

    // Destroyed in reverse order: the vertex array first, then the vertex and index buffers.
    BufferName ebo;
    BufferName vbo;
    VertexArrayName vao;
    std::int32_t indexCount = 0; // of the full mesh
    std::string path; // set by a successful load; the mesh cache's key
    // Object-space box of the vertices (zeros for a mesh without any).
    std::array<float, 3> boundsMin{};
    std::array<float, 3> boundsMax{};
    // Level 0 is the full mesh; errors grow with the level (LevelOfDetail.h).
    std::vector<MeshLevel> levels;
    BoundingSphere bounds;
};
