#include "assets/Mesh.h"

#include "assets/AssimpImport.h"

#include <glad/gl.h>

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <QDebug>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// Tangent space, triangulation, normals, UV generation and flipped UVs (0x840069 without
// aiProcess_GenSmoothNormals). assimp rejects GenNormals together with GenSmoothNormals by an
// assertion that aborts the process in builds that keep assertions (Debian's does); where the
// assertion is compiled out, face normals are generated first and the smooth step then finds
// normals present and does nothing, so leaving it out changes no result.
constexpr unsigned kImportFlags = aiProcess_CalcTangentSpace | AssimpImport::kTriangleFlags;
static_assert(kImportFlags == (0x840069u & ~unsigned(aiProcess_GenSmoothNormals)));

void describeAttribute(GLuint location, GLint components, std::size_t offset)
{
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void *>(offset));
}

} // namespace

bool Mesh::load(const char *path)
{
    AssimpImport import;
    switch (import.read(path, kImportFlags)) {
    case AssimpImport::Result::Failed:
        qDebug() << "ERROR::ASSIMP:: " << import.error.c_str() << "\n";
        return false;
    case AssimpImport::Result::NoMesh:
        qDebug() << "ERROR:: no mesh found with file: " << path << "\n";
        return false;
    case AssimpImport::Result::Scene: break;
    }

    // Node transformations are not applied: positions stay in the mesh's own space.
    const aiMesh *mesh = import.scene->mMeshes[0];
    if (!AssimpImport::indicesInRange(*mesh)) {
        qDebug() << "ERROR::ASSIMP:: " << "a face names a vertex past the last one" << "\n";
        return false;
    }
    create(AssimpImport::vertices(*mesh), AssimpImport::triangleIndices(*mesh));
    this->path = path;
    return true;
}

void Mesh::create(const std::vector<MeshVertex> &vertices, const std::vector<std::uint32_t> &indices)
{
    create(vertices, indices, buildLevelChain(vertices, indices));
}

void Mesh::create(const std::vector<MeshVertex> &vertices, const std::vector<std::uint32_t> &indices,
                  const LevelChain &chain)
{
    indexCount = std::int32_t(indices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i)
        for (int a = 0; a < 3; ++a) {
            const float p = vertices[i].position[a];
            boundsMin[a] = i == 0 ? p : std::min(boundsMin[a], p);
            boundsMax[a] = i == 0 ? p : std::max(boundsMax[a], p);
        }
    levels = chain.levels;
    bounds = boundingSphere(vertices);

    vao = VertexArrayName::generate();
    glBindVertexArray(vao);
    vbo = BufferName::generate();
    ebo = BufferName::generate();
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data(), GL_STATIC_DRAW);
    describeAttribute(0, 3, offsetof(MeshVertex, position));
    describeAttribute(1, 2, offsetof(MeshVertex, uv));
    describeAttribute(2, 3, offsetof(MeshVertex, normal));
    describeAttribute(3, 3, offsetof(MeshVertex, tangent));
    describeAttribute(4, 3, offsetof(MeshVertex, bitangent));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(chain.indices.size() * sizeof(std::uint32_t)),
                 chain.indices.data(), GL_STATIC_DRAW);
}

std::int32_t Mesh::draw(std::size_t level) const
{
    glBindVertexArray(vao);
    const MeshLevel &drawn = levels[level];
    glDrawElements(GL_TRIANGLES, drawn.indexCount, GL_UNSIGNED_INT,
                   reinterpret_cast<const void *>(std::size_t(drawn.firstIndex) * sizeof(std::uint32_t)));
    return drawn.indexCount / 3;
}
