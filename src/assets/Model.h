#pragma once

#include "assets/Mesh.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ModelImport;

// A user's model on the GPU (`--model`): one Mesh per primitive of the file, drawn once for every
// node that holds it, each draw with its primitive's glTF metallic-roughness material, into the
// same G-buffer channels as the scene's own materials (docs/assets.md). Needs the context current
// for its whole life.
class Model {
public:
    Model() = default;
    Model(const Model &) = delete;
    Model &operator=(const Model &) = delete;

    // Uploads `import` (its vertex, index and image arrays are released as they go) and builds the
    // programs. Logs the failing component's entry and returns false when a texture or program
    // cannot be made; says once in the log when a material asks for blending, drawn opaque.
    bool create(ModelImport &import, float maxAnisotropy);
    // Every draw, with the frame's matrices (column-major) and `model` in front of each node's
    // transform, each primitive whole without `detail`, else at the level selectLevel chooses for
    // it where it stands. Leaves culling on and counter-clockwise front faces, as it found them.
    // Returns the number of triangles drawn.
    std::int64_t draw(const float *proj, const float *view, const DetailView *detail = nullptr);

    // Where the model stands in the world: in front of every node transform.
    glm::mat4 model{1.0f};
    // The box around all of the model in its own space (node transforms applied).
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};

    // One per primitive of the file, in its order.
    std::vector<std::unique_ptr<Mesh>> primitives;
    std::size_t drawCount() const { return draws.size(); }
    std::string path;

    struct Surface {
        const Texture *baseColor = nullptr;
        const Texture *metallicRoughness = nullptr;
        const Texture *normal = nullptr;
        const Texture *occlusion = nullptr;
        glm::vec4 baseColorFactor{1.0f};
        float metallicFactor = 1.0f;
        float roughnessFactor = 1.0f;
        float normalScale = 0.0f; // 0 without a normal texture: the white stand-in then reads flat
        float occlusionStrength = 1.0f;
        float alphaCutoff = 0.5f;
        bool mask = false;
        bool doubleSided = false;
    };
    std::vector<Surface> surfaces;

    // Opaque and blended materials; MASK ones, which discard, have a program of their own so that
    // the others keep early depth testing.
    Shader opaqueShader;
    Shader maskShader;

private:
    struct Draw {
        const Mesh *mesh;
        std::uint32_t surface;
        glm::mat4 transform;
        bool mirrored; // a negative determinant: glTF turns the winding order round
    };
    // Sorted by program, then surface: each program and each material's inputs are set once.
    std::vector<Draw> draws;
    std::vector<std::unique_ptr<Texture>> textures;
    // White, 1 x 1: stands in for every texture a material lacks (factor x 1 = factor).
    Texture white;
};
