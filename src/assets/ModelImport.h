#pragma once

#include "assets/Mesh.h"

#include <QImage>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A texture slot of a model's material: which decoded image, and how it repeats.
struct ModelTexture {
    int image = -1; // into ModelImport::images; -1 when the material has none
    // GL_REPEAT, GL_CLAMP_TO_EDGE or GL_MIRRORED_REPEAT along u and v
    std::uint32_t wrapS = 0x2901;
    std::uint32_t wrapT = 0x2901;
};

// A glTF 2.0 metallic-roughness material (docs/assets.md has how other formats map onto it).
struct ModelMaterial {
    enum class Alpha : std::uint8_t { Opaque, Mask, Blend };

    glm::vec4 baseColorFactor{1.0f};
    float metallicFactor = 1.0f;
    float roughnessFactor = 1.0f;
    float normalScale = 1.0f;
    float occlusionStrength = 1.0f;
    float alphaCutoff = 0.5f;
    Alpha alpha = Alpha::Opaque;
    bool doubleSided = false;
    ModelTexture baseColor;         // sRGB
    ModelTexture metallicRoughness; // linear: g roughness, b metallic
    ModelTexture normal;            // linear, tangent space
    ModelTexture occlusion;         // linear: r
};

// One triangle mesh of the file (a glTF primitive): vertices in the mesh's own space.
struct ModelPrimitive {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices; // three per triangle
    std::uint32_t material = 0;
};

// One place where the node hierarchy puts a primitive: the product of the node transforms from
// the root down.
struct ModelInstance {
    std::uint32_t primitive = 0;
    glm::mat4 transform{1.0f};
};

// A user's model file read into memory, everything a draw needs but OpenGL: every triangle mesh of
// every node with the hierarchy's transforms, the materials and their decoded images. Made without
// a context, so a file that cannot be used is refused before a window opens.
class ModelImport {
public:
    // Reads `path` (a glTF 2.0 file, or any other format assimp reads) and the images its
    // materials name. False with `error` saying why in one line, naming the file at fault when it
    // is not the model itself.
    bool read(const std::string &path, std::string &error);

    // The same, for a file named on a command line: null with `problem` set to the one line
    // "cannot load model PATH: reason".
    static std::unique_ptr<ModelImport> fromFile(const std::string &path, std::string &problem);

    std::size_t triangleCount() const;
    // The same triangles as one primitive in the model's space, drawn with the first material:
    // the benchmark's measure of what the primitives cost beyond their triangles.
    ModelImport merged() const;

    std::string path;
    std::vector<ModelPrimitive> primitives;
    std::vector<ModelInstance> instances;
    std::vector<ModelMaterial> materials;
    std::vector<QImage> images; // RGBA8888, row 0 at t = 0
    // The box around every instance's vertices, in the model's space.
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};
    // Some material asks for alpha blending, which the deferred frame draws as opaque.
    bool blendDrawnOpaque = false;
};
