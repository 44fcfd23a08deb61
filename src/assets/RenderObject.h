#pragma once

#include <QByteArray>

#include <glm/mat4x4.hpp>

#include <array>
#include <cstdint>
#include <memory>

class Material;
class Mesh;
struct DetailView;

// One drawable of the scene: a cached mesh, a material (shared through the material cache or
// private to this object, so its constants can be set per object) and a model matrix. Read from
// a render object XML file (see docs/assets.md).
class RenderObject {
public:
    RenderObject();
    ~RenderObject();
    RenderObject(const RenderObject &) = delete;
    RenderObject &operator=(const RenderObject &) = delete;

    // Needs the context current and the caches in existence. A private material belongs to this
    // object from the moment it is made, whether or not it loads.
    bool load(const char *path, bool sharedMaterial);
    // The model file named by the render object file `path`; empty (logged) when it cannot be read.
    static QByteArray meshFile(const char *path);
    // Binds the material, uploads proj, view and model (column-major) and draws the mesh: whole
    // without `detail`, else at the level selectLevel chooses for this frame's view. Does nothing
    // for an object whose load failed. Returns the number of triangles drawn.
    std::int32_t draw(const float *proj, const float *view, const DetailView *detail = nullptr);
    // Writes the material's constants; on a shared material every object sharing it changes.
    void setMaterialParams(float roughness, float metallic, const std::array<float, 3> &albedoColor);

    glm::mat4 model{1.0f};
    Material *material = nullptr; // owned by the material cache when sharedMaterial, else by this object
    Mesh *mesh = nullptr;         // owned by the mesh cache
    bool sharedMaterial = true;

private:
    std::unique_ptr<Material> privateMaterial;
    bool loaded = false;
};
