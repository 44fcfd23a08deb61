#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

class Mesh;
struct MeshVertex;

// One level of a mesh's detail chain: a range of the mesh's index buffer, drawn with the same
// vertex buffer, and how far its surface may lie from the full mesh's, in the mesh's own units.
struct MeshLevel {
    std::int32_t firstIndex = 0;
    std::int32_t indexCount = 0;
    float error = 0.0f;
};

// A sphere holding every vertex of a mesh, in the mesh's own units.
struct BoundingSphere {
    glm::vec3 center{0.0f};
    float radius = 0.0f;
};

BoundingSphere boundingSphere(const std::vector<MeshVertex> &vertices);

// A mesh's index buffer with its levels of detail: level 0 is the given list as it stands (all of
// it, error 0); each coarser level is simplified from the one before (meshoptimizer, the vertices
// left where they are) and follows in `indices`. A level is kept only when it has clearly fewer
// triangles; errors grow from level to level.
struct LevelChain {
    std::vector<std::uint32_t> indices;
    std::vector<MeshLevel> levels;
};
// `sideBySide` measures the levels on several threads; a caller that builds many chains at once
// runs them side by side instead. No OpenGL: any thread may build one.
LevelChain buildLevelChain(const std::vector<MeshVertex> &vertices, const std::vector<std::uint32_t> &indices,
                           bool sideBySide = true);

// What the choice of a level needs of the frame: the camera's matrices and the viewport in pixels.
struct DetailView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    int width = 0;
    int height = 0;
};

// A level may be drawn when its error, projected, moves no point of the surface (and so no point
// of an outline) by more than this many pixels.
constexpr float kMaxProjectedError = 0.5f;

// The most pixels one unit of length (in world space) covers anywhere inside the sphere: 0 when
// the sphere is wholly outside the view, infinite when it reaches the camera's near plane.
float pixelsPerUnit(const glm::vec3 &worldCenter, float worldRadius, const DetailView &view);

// The coarsest of `levels` (errors growing from level 0) whose error times `pixelsPerErrorUnit`
// is at most kMaxProjectedError; level 0 when none is.
std::size_t coarsestLevelWithin(const std::vector<MeshLevel> &levels, float pixelsPerErrorUnit);

// The level `mesh` is drawn at with the given model matrix (column-major): the rule above with
// the mesh's bounding sphere, placed and scaled by the model matrix.
std::size_t selectLevel(const Mesh &mesh, const float *model, const DetailView &view);
