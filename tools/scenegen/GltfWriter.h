#pragma once

// glTF 2.0 files from code: meshes of indexed triangle primitives, a node hierarchy, metallic-
// roughness materials and their images, written as one binary .glb or as a text .gltf with its
// buffer beside it or inline. The scene's meshes are written with it, and so are the test models
// of the model import.

#include "MeshData.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <string>
#include <vector>

namespace scenegen {

// A material's texture: the image, and the normal texture's scale or the occlusion's strength.
struct GltfTextureRef {
    int image = -1; // -1: none
    float amount = 1.0f;
};

struct GltfMaterial {
    glm::vec4 baseColorFactor{1.0f};
    float metallicFactor = 1.0f;
    float roughnessFactor = 1.0f;
    GltfTextureRef baseColorTexture;
    GltfTextureRef metallicRoughnessTexture;
    GltfTextureRef normalTexture;
    GltfTextureRef occlusionTexture;
    std::string alphaMode = "OPAQUE";
    float alphaCutoff = 0.5f;
    bool doubleSided = false;
};

// Where an image's bytes go: a view of the binary buffer, a base64 data URI, or a file of its own
// (the caller writes `bytes` there, beside the model).
enum class GltfImageStorage { BufferView, DataUri, File };

struct GltfImage {
    std::string bytes; // an encoded PNG or JPEG
    std::string mimeType = "image/png";
    GltfImageStorage storage = GltfImageStorage::BufferView;
    std::string uri; // the file's name, for GltfImageStorage::File
};

struct GltfPrimitive {
    MeshData mesh;
    int material = -1;
    bool tangents = true; // TANGENT from tangentFrames, else left to the reader
};

struct GltfNode {
    std::string name;
    int mesh = -1;
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    std::vector<int> children;
};

class GltfWriter {
public:
    int addMaterial(const GltfMaterial &material);
    int addImage(const GltfImage &image);
    int addMesh(const std::string &name, std::vector<GltfPrimitive> primitives);
    int addNode(const GltfNode &node);
    // The default scene's root nodes.
    std::vector<int> roots;

    // Binary glTF: the JSON and the buffer in one file.
    std::string glb() const;
    // Text glTF. With `binUri` its buffer is that file beside it, whose bytes go to `bin`; without,
    // a base64 data URI.
    std::string gltf(const std::string &binUri = {}, std::string *bin = nullptr) const;

private:
    // The JSON, the buffer's bytes laid out into `bin`; `describeBuffer` turns them into the
    // buffer's entry.
    std::string document(std::string &bin, const std::function<std::string(const std::string &)> &describeBuffer) const;

    struct Mesh {
        std::string name;
        std::vector<GltfPrimitive> primitives;
    };
    std::vector<GltfMaterial> materials;
    std::vector<GltfImage> images;
    std::vector<Mesh> meshes;
    std::vector<GltfNode> nodes;
};

std::string base64(const std::string &bytes);

} // namespace scenegen
