/*
 * Turns a render object XML file into something that can be drawn. Loading resolves the two paths
 * in the file to a mesh and a material and sets `loaded` last; drawing tests that flag before it
 * touches either pointer. The mesh comes from its cache, the material from its cache or from an
 * object made here, and later code reaches both kinds through the same raw pointer.
 */
#include "assets/RenderObject.h"

#include "assets/LevelOfDetail.h"
#include "assets/Material.h"
#include "assets/MaterialCache.h"
#include "assets/Mesh.h"
#include "assets/MeshCache.h"
#include "assets/XmlFile.h"
#include "gpu/Shader.h"

#include <glm/gtc/type_ptr.hpp>

#include <QDebug>
#include <QFile>

RenderObject::RenderObject() = default;
RenderObject::~RenderObject() = default;

bool RenderObject::load(const char *path, bool sharedMaterial)
{
    this->sharedMaterial = sharedMaterial;
    QDomDocument document;
    if (!readXmlFile(path, "Failed to open render object file: ", document))
        return false;
    // The encoded bytes serve as cache keys, compared exactly, so two spellings of one path load
    // twice.
    const QByteArray meshPath = QFile::encodeName(childText(document, "Mesh"));
    const QByteArray materialPath = QFile::encodeName(childText(document, "Material"));

    mesh = MeshCache::get(meshPath.constData());
    if (!mesh) {
        qDebug() << "Failed to open mesh file: " << meshPath.constData();
        return false;
    }
    if (sharedMaterial) {
        material = MaterialCache::get(materialPath.constData());
        if (!material) {
            qDebug() << "Failed to open material file: " << materialPath.constData();
            return false;
        }
    } else {
        privateMaterial = std::make_unique<Material>();
        // Set before loading, so a failed load leaves it non-null; draw therefore tests `loaded`,
        // not this pointer.
        material = privateMaterial.get();
        if (!material->load(materialPath.constData())) {
            qDebug() << "Failed to open material file: " << materialPath.constData();
            return false;
        }
    }
    loaded = true;
    return true;
}

QByteArray RenderObject::meshFile(const char *path)
{
    QDomDocument document;
    if (!readXmlFile(path, "Failed to open render object file: ", document))
        return {};
    return QFile::encodeName(childText(document, "Mesh"));
}

std::int32_t RenderObject::draw(const float *proj, const float *view, const DetailView *detail)
{
    if (!loaded)
        return 0;
    material->bind();
    material->shader->setMat4("proj", proj);
    material->shader->setMat4("view", view);
    material->shader->setMat4("model", glm::value_ptr(model));
    // selectLevel gets the same model matrix as the shader, so the level suits the object where it
    // is drawn.
    return mesh->draw(detail ? selectLevel(*mesh, glm::value_ptr(model), *detail) : 0);
}

void RenderObject::setMaterialParams(float roughness, float metallic, const std::array<float, 3> &albedoColor)
{
    // Still null when load was never called or stopped at the mesh.
    if (!material)
        return;
    material->albedoColor = albedoColor;
    material->metallic = metallic;
    material->roughness = roughness;
}
