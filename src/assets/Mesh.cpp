#include "assets/Mesh.h"

#include "assets/MeshFileCheck.h"

#include <glad/gl.h>

#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <vector>

namespace {

// Tangent space, triangulation, normals, UV generation and flipped UVs (0x840069 without
// aiProcess_GenSmoothNormals). assimp rejects GenNormals together with GenSmoothNormals by an
// assertion that aborts the process in builds that keep assertions (Debian's does); where the
// assertion is compiled out, face normals are generated first and the smooth step then finds
// normals present and does nothing, so leaving it out changes no result.
constexpr unsigned kImportFlags = aiProcess_CalcTangentSpace | aiProcess_Triangulate | aiProcess_GenNormals
    | aiProcess_GenUVCoords | aiProcess_FlipUVs;
static_assert(kImportFlags == (0x840069u & ~unsigned(aiProcess_GenSmoothNormals)));

// Beyond the flags above: the import's own check of what the file's reader built (indices past
// the vertices, counts that disagree), run before the steps above, which read through them. It
// runs as a step of its own after the mesh count is known, since it also refuses a scene
// without meshes, which has a message of its own.
constexpr unsigned kValidateFlags = aiProcess_ValidateDataStructure;

// The files an import opens (the model and what it names, such as an OBJ's material library)
// must be regular files: a FIFO would block it, a device never end it.
class RegularFileSystem : public Assimp::DefaultIOSystem {
public:
    bool Exists(const char *file) const override { return QFileInfo(QFile::decodeName(file)).isFile(); }
    Assimp::IOStream *Open(const char *file, const char *mode) override
    {
        return Exists(file) ? DefaultIOSystem::Open(file, mode) : nullptr;
    }
};

// Whether every face index names one of the vertices.
bool indicesInRange(const aiMesh &mesh)
{
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace &face = mesh.mFaces[f];
        for (unsigned i = 0; i < face.mNumIndices; ++i) {
            if (face.mIndices[i] >= mesh.mNumVertices)
                return false;
        }
    }
    return true;
}

void copy3(float *out, const aiVector3D *array, unsigned i)
{
    // Point clouds and lines get no normals, meshes without UVs no tangent frame: zeros then.
    if (!array) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    out[0] = array[i].x;
    out[1] = array[i].y;
    out[2] = array[i].z;
}

void describeAttribute(GLuint location, GLint components, std::size_t offset)
{
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void *>(offset));
}

} // namespace

bool Mesh::load(const char *path)
{
    if (const std::string problem = meshFileProblem(path); !problem.empty()) {
        qDebug() << "ERROR::ASSIMP:: " << problem.c_str() << "\n";
        return false;
    }
    Assimp::Importer importer;
    importer.SetIOHandler(new RegularFileSystem); // the importer owns and deletes it
    const aiScene *scene = importer.ReadFile(path, 0);
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !scene->mRootNode) {
        qDebug() << "ERROR::ASSIMP:: " << importer.GetErrorString() << "\n";
        return false;
    }
    if (scene->mNumMeshes == 0) {
        qDebug() << "ERROR:: no mesh found with file: " << path << "\n";
        return false;
    }
    scene = importer.ApplyPostProcessing(kValidateFlags);
    if (scene)
        scene = importer.ApplyPostProcessing(kImportFlags);
    if (!scene) {
        qDebug() << "ERROR::ASSIMP:: " << importer.GetErrorString() << "\n";
        return false;
    }

    // Node transformations are not applied: positions stay in the mesh's own space.
    const aiMesh *mesh = scene->mMeshes[0];
    if (!indicesInRange(*mesh)) {
        qDebug() << "ERROR::ASSIMP:: " << "a face names a vertex past the last one" << "\n";
        return false;
    }
    std::vector<MeshVertex> vertices(mesh->mNumVertices);
    for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
        MeshVertex &v = vertices[i];
        copy3(v.position, mesh->mVertices, i);
        v.position[3] = 1.0f;
        const aiVector3D *uv = mesh->mTextureCoords[0];
        v.uv[0] = uv ? uv[i].x : 0.0f;
        v.uv[1] = uv ? uv[i].y : 0.0f;
        copy3(v.normal, mesh->mNormals, i);
        copy3(v.tangent, mesh->mTangents, i);
        copy3(v.bitangent, mesh->mBitangents, i);
    }
    // Triangulation leaves points and lines as they are; their indices would break the triangle list.
    std::vector<std::uint32_t> indices;
    indices.reserve(std::size_t(mesh->mNumFaces) * 3);
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        const aiFace &face = mesh->mFaces[f];
        if (face.mNumIndices == 3)
            indices.insert(indices.end(), face.mIndices, face.mIndices + 3);
    }
    indexCount = std::int32_t(indices.size());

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
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);

    this->path = path;
    return true;
}

void Mesh::draw() const
{
    glBindVertexArray(vao);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
}
