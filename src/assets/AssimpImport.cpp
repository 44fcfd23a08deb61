#include "assets/AssimpImport.h"

#include "assets/meshcheck/MeshFileCheck.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/scene.h>

#include <QFile>
#include <QFileInfo>

namespace {

// The files an import opens (the model and what it names, such as an OBJ's material library or a
// glTF's buffers) must be regular files: a FIFO would block it, a device never end it.
class RegularFileSystem : public Assimp::DefaultIOSystem {
public:
    bool Exists(const char *file) const override { return QFileInfo(QFile::decodeName(file)).isFile(); }
    Assimp::IOStream *Open(const char *file, const char *mode) override
    {
        return Exists(file) ? DefaultIOSystem::Open(file, mode) : nullptr;
    }
};

void copy3(float *out, const aiVector3D *array, unsigned i)
{
    if (!array) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    out[0] = array[i].x;
    out[1] = array[i].y;
    out[2] = array[i].z;
}

// assimp leaves its error text empty where a reader gave up without one; the reason is then what
// the scene shows.
std::string refusal(const Assimp::Importer &importer, const aiScene *scene)
{
    if (const std::string text = importer.GetErrorString(); !text.empty())
        return text;
    if (!scene)
        return "assimp read nothing from it and gave no reason";
    if (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)
        return "assimp found no geometry in it (a file of cameras, lights, bones or animation alone, or one its "
               "reader did not understand, is marked incomplete)";
    return "assimp read no scene from it (no root node)";
}

} // namespace

AssimpImport::Result AssimpImport::read(const char *path, unsigned postProcess)
{
    if (std::string problem = meshFileProblem(path); !problem.empty()) {
        error = std::move(problem);
        return Result::Failed;
    }
    importer.SetIOHandler(new RegularFileSystem); // the importer owns and deletes it
    scene = importer.ReadFile(path, 0);
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !scene->mRootNode) {
        error = refusal(importer, scene);
        scene = nullptr;
        return Result::Failed;
    }
    if (scene->mNumMeshes == 0) {
        scene = nullptr;
        return Result::NoMesh;
    }
    // Validation is a step of its own after the mesh count is known: it also refuses a scene
    // without meshes, which has a message of its own.
    scene = importer.ApplyPostProcessing(aiProcess_ValidateDataStructure);
    if (scene)
        scene = importer.ApplyPostProcessing(postProcess);
    if (!scene) {
        error = refusal(importer, nullptr);
        return Result::Failed;
    }
    return Result::Scene;
}

bool AssimpImport::indicesInRange(const aiMesh &mesh)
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

std::vector<std::uint32_t> AssimpImport::triangleIndices(const aiMesh &mesh)
{
    std::vector<std::uint32_t> indices;
    indices.reserve(std::size_t(mesh.mNumFaces) * 3);
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace &face = mesh.mFaces[f];
        if (face.mNumIndices == 3)
            indices.insert(indices.end(), face.mIndices, face.mIndices + 3);
    }
    return indices;
}

std::vector<MeshVertex> AssimpImport::vertices(const aiMesh &mesh)
{
    std::vector<MeshVertex> vertices(mesh.mNumVertices);
    const aiVector3D *uv = mesh.mTextureCoords[0];
    for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
        MeshVertex &v = vertices[i];
        copy3(v.position, mesh.mVertices, i);
        v.position[3] = 1.0f;
        v.uv[0] = uv ? uv[i].x : 0.0f;
        v.uv[1] = uv ? uv[i].y : 0.0f;
        // Point clouds and lines get no normals, meshes without UVs no tangent frame: zeros then.
        copy3(v.normal, mesh.mNormals, i);
        copy3(v.tangent, mesh.mTangents, i);
        copy3(v.bitangent, mesh.mBitangents, i);
    }
    return vertices;
}
