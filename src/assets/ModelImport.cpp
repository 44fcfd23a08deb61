#include "assets/ModelImport.h"

#include "assets/AssimpImport.h"
#include "texcontainer/Loader.h"

#include <glad/gl.h>

#include <assimp/GltfMaterial.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Triangles, normals and UVs as every model gets them; tangents come from the file or are made
// below, where assimp's step would give a shared vertex the tangent of the last face using it.
constexpr unsigned kModelFlags = AssimpImport::kTriangleFlags;

// The largest texture side any OpenGL here stores (llvmpipe's GL_MAX_TEXTURE_SIZE); the upload
// checks the context's own limit again. Judged from the image header, before any pixel is decoded.
constexpr int kMaxImageSide = 16384;

glm::vec3 position(const MeshVertex &v) { return glm::make_vec3(v.position); }

glm::mat4 toGlm(const aiMatrix4x4 &m)
{
    glm::mat4 out; // assimp's matrices are row-major
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[c][r] = m[unsigned(r)][unsigned(c)];
    return out;
}

// Per vertex, the tangent along +u in the normal's plane, summed over the faces using the vertex,
// and the bitangent glTF asks for, w (normal x tangent) with w chosen so that it points towards
// decreasing t (up the image), where a normal map's green points. Vertices without a usable uv
// gradient keep zeros (the shader then takes any frame: the map is flat there).
void generateTangents(ModelPrimitive &primitive)
{
    std::vector<MeshVertex> &vs = primitive.vertices;
    std::vector<glm::vec3> alongU(vs.size(), glm::vec3(0.0f)), alongT(vs.size(), glm::vec3(0.0f));
    for (std::size_t i = 0; i + 2 < primitive.indices.size(); i += 3) {
        const std::uint32_t a = primitive.indices[i], b = primitive.indices[i + 1], c = primitive.indices[i + 2];
        const glm::vec3 e1 = position(vs[b]) - position(vs[a]), e2 = position(vs[c]) - position(vs[a]);
        const float du1 = vs[b].uv[0] - vs[a].uv[0], dt1 = vs[b].uv[1] - vs[a].uv[1];
        const float du2 = vs[c].uv[0] - vs[a].uv[0], dt2 = vs[c].uv[1] - vs[a].uv[1];
        const float det = du1 * dt2 - du2 * dt1;
        if (!(std::abs(det) > 1e-20f))
            continue;
        // Not normalised: larger faces weigh more.
        const glm::vec3 u = (e1 * dt2 - e2 * dt1) / det, t = (e2 * du1 - e1 * du2) / det;
        for (std::uint32_t k : {a, b, c}) {
            alongU[k] += u;
            alongT[k] += t;
        }
    }
    for (std::size_t k = 0; k < vs.size(); ++k) {
        const glm::vec3 n = glm::make_vec3(vs[k].normal);
        glm::vec3 tangent = alongU[k] - n * glm::dot(n, alongU[k]);
        const float length = glm::length(tangent);
        if (!(length > 1e-20f) || !std::isfinite(length))
            continue;
        tangent /= length;
        const glm::vec3 side = glm::cross(n, tangent);
        const glm::vec3 bitangent = glm::dot(side, -alongT[k]) < 0.0f ? -side : side;
        std::copy_n(glm::value_ptr(tangent), 3, vs[k].tangent);
        std::copy_n(glm::value_ptr(bitangent), 3, vs[k].bitangent);
    }
}

std::uint32_t wrapMode(int mode)
{
    switch (mode) {
    case aiTextureMapMode_Clamp:
    case aiTextureMapMode_Decal: return GL_CLAMP_TO_EDGE;
    case aiTextureMapMode_Mirror: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
    }
}

// Why `reader` cannot give an image this renderer stores; empty when it can. The size comes from
// the header alone.
QString imageProblem(QImageReader &reader)
{
    if (!reader.canRead())
        return "not an image Qt reads (" + reader.errorString() + ")";
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxImageSide || size.height() > kMaxImageSide))
        return QString("%1 x %2 pixels, more than %3 a side").arg(size.width()).arg(size.height()).arg(kMaxImageSide);
    return {};
}

// Decodes and records the images a model's materials name, each once.
class ImageTable {
public:
    ImageTable(const aiScene &scene, const QString &folder, std::vector<QImage> &images)
        : scene(scene), folder(folder), images(images)
    {
    }

    // The image `name` (a file beside the model, or an embedded "*N") as an index into `images`;
    // -1 with `error` set when it cannot be read.
    int find(const aiString &name, std::string &error)
    {
        if (const aiTexture *embedded = scene.GetEmbeddedTexture(name.C_Str()))
            return remember("*" + std::string(name.C_Str()), [&] { return decodeEmbedded(*embedded); }, error);
        const QString file = locate(QString::fromUtf8(name.C_Str()));
        return remember(QFile::encodeName(file).toStdString(), [&] { return decodeFile(file); }, error);
    }

private:
    struct Decoded {
        QImage image;
        QString problem;
    };

    template <typename Decode>
    int remember(const std::string &key, Decode decode, std::string &error)
    {
        if (const auto found = indices.find(key); found != indices.end())
            return found->second;
        Decoded decoded = decode();
        if (!decoded.problem.isEmpty()) {
            error = decoded.problem.toStdString();
            return -1;
        }
        images.push_back(decoded.image.convertToFormat(QImage::Format_RGBA8888));
        indices.emplace(key, int(images.size() - 1));
        return int(images.size() - 1);
    }

    // A relative name is beside the model; glTF's URIs may be percent-encoded.
    QString locate(const QString &name) const
    {
        const QString plain = QDir(folder).filePath(name);
        if (QFileInfo::exists(plain))
            return QDir::cleanPath(plain);
        return QDir::cleanPath(QDir(folder).filePath(QUrl::fromPercentEncoding(name.toUtf8())));
    }

    static Decoded decodeFile(const QString &file)
    {
        const QFileInfo info(file);
        const QString named = "texture " + file + ": ";
        if (!info.exists())
            return {{}, named + "no such file"};
        if (!info.isFile())
            return {{}, named + "not a regular file"};
        if (std::uintmax_t(info.size()) >= texcontainer::kMaxFileSize)
            return {{}, named + "2 GiB or larger"};
        QImageReader reader(file);
        return read(reader, named);
    }

    static Decoded decodeEmbedded(const aiTexture &texture)
    {
        const QString named = QString("embedded texture %1: ").arg(texture.mFilename.length ? texture.mFilename.C_Str() : "");
        if (texture.mHeight != 0) { // raw texels, b g r a
            if (int(texture.mWidth) > kMaxImageSide || int(texture.mHeight) > kMaxImageSide)
                return {{}, named + "larger than " + QString::number(kMaxImageSide) + " a side"};
            QImage image(int(texture.mWidth), int(texture.mHeight), QImage::Format_ARGB32);
            for (unsigned y = 0; y < texture.mHeight; ++y)
                std::copy_n(reinterpret_cast<const uchar *>(texture.pcData + std::size_t(y) * texture.mWidth),
                            std::size_t(texture.mWidth) * 4, image.scanLine(int(y)));
            return {std::move(image), {}};
        }
        QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(texture.pcData), int(texture.mWidth));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        return read(reader, named);
    }

    // The image behind `reader`, or why not, after `named`.
    static Decoded read(QImageReader &reader, const QString &named)
    {
        if (const QString problem = imageProblem(reader); !problem.isEmpty())
            return {{}, named + problem};
        QImage image = reader.read();
        if (image.isNull())
            return {{}, named + reader.errorString()};
        return {std::move(image), {}};
    }

    const aiScene &scene;
    QString folder;
    std::vector<QImage> &images;
    std::map<std::string, int> indices;
};

bool isGltf(const aiScene &scene)
{
    // Only the glTF readers record an alpha mode, and they do for every material.
    aiString mode;
    return scene.mNumMaterials > 0 && scene.mMaterials[0]->Get(AI_MATKEY_GLTF_ALPHAMODE, mode) == AI_SUCCESS;
}

// The texture of `type` (slot 0) into `slot`; false with `error` when it names an image that
// cannot be read. A material without one keeps slot.image at -1.
bool readTexture(const aiMaterial &material, aiTextureType type, ImageTable &table, ModelTexture &slot,
                 std::string &error)
{
    aiString name;
    if (material.GetTexture(type, 0, &name) != AI_SUCCESS)
        return true;
    slot.image = table.find(name, error);
    if (slot.image < 0)
        return false;
    int mode = aiTextureMapMode_Wrap;
    if (material.Get(AI_MATKEY_MAPPINGMODE_U(type, 0), mode) == AI_SUCCESS)
        slot.wrapS = wrapMode(mode);
    mode = aiTextureMapMode_Wrap;
    if (material.Get(AI_MATKEY_MAPPINGMODE_V(type, 0), mode) == AI_SUCCESS)
        slot.wrapT = wrapMode(mode);
    return true;
}

bool readGltfMaterial(const aiMaterial &in, ImageTable &table, ModelMaterial &out, std::string &error)
{
    aiColor4D color;
    if (in.Get(AI_MATKEY_BASE_COLOR, color) == AI_SUCCESS || in.Get(AI_MATKEY_COLOR_DIFFUSE, color) == AI_SUCCESS)
        out.baseColorFactor = glm::vec4(color.r, color.g, color.b, color.a);
    in.Get(AI_MATKEY_METALLIC_FACTOR, out.metallicFactor);
    in.Get(AI_MATKEY_ROUGHNESS_FACTOR, out.roughnessFactor);
    in.Get(AI_MATKEY_GLTF_TEXTURE_SCALE(aiTextureType_NORMALS, 0), out.normalScale);
    in.Get(AI_MATKEY_GLTF_TEXTURE_STRENGTH(aiTextureType_LIGHTMAP, 0), out.occlusionStrength);
    in.Get(AI_MATKEY_GLTF_ALPHACUTOFF, out.alphaCutoff);
    aiString mode;
    if (in.Get(AI_MATKEY_GLTF_ALPHAMODE, mode) == AI_SUCCESS) {
        const std::string m = mode.C_Str();
        out.alpha = m == "MASK" ? ModelMaterial::Alpha::Mask
                                : m == "BLEND" ? ModelMaterial::Alpha::Blend : ModelMaterial::Alpha::Opaque;
    }
    int twoSided = 0;
    if (in.Get(AI_MATKEY_TWOSIDED, twoSided) == AI_SUCCESS)
        out.doubleSided = twoSided != 0;
    // The glTF reader files the packed metallic-roughness texture as UNKNOWN, occlusion as LIGHTMAP.
    return readTexture(in, aiTextureType_BASE_COLOR, table, out.baseColor, error)
        && readTexture(in, aiTextureType_UNKNOWN, table,
                       out.metallicRoughness, error)
        && readTexture(in, aiTextureType_NORMALS, table, out.normal, error)
        && readTexture(in, aiTextureType_LIGHTMAP, table, out.occlusion, error);
}

// Other formats: the diffuse colour and texture, roughness 0.5, dielectric. A texture that cannot
// be read is left out (said in the log): such files often name textures they do not ship.
void readOtherMaterial(const aiMaterial &in, ImageTable &table, ModelMaterial &out)
{
    aiColor4D color;
    if (in.Get(AI_MATKEY_COLOR_DIFFUSE, color) == AI_SUCCESS)
        out.baseColorFactor = glm::vec4(color.r, color.g, color.b, 1.0f);
    out.metallicFactor = 0.0f;
    out.roughnessFactor = 0.5f;
    std::string problem;
    if (!readTexture(in, aiTextureType_DIFFUSE, table, out.baseColor, problem)) {
        qDebug() << "Model texture left out: " << problem.c_str();
        out.baseColor = ModelTexture{};
    }
}

} // namespace

bool ModelImport::read(const std::string &file, std::string &error)
{
    *this = ModelImport{};
    path = file;
    AssimpImport import;
    switch (import.read(file.c_str(), kModelFlags)) {
    case AssimpImport::Result::Failed: error = import.error; return false;
    case AssimpImport::Result::NoMesh: error = "holds no mesh"; return false;
    case AssimpImport::Result::Scene: break;
    }
    const aiScene &scene = *import.scene;
    const bool gltf = isGltf(scene);

    ImageTable table(scene, QFileInfo(QFile::decodeName(file.c_str())).absolutePath(), images);
    materials.resize(std::max(1u, scene.mNumMaterials));
    for (unsigned m = 0; m < scene.mNumMaterials; ++m) {
        if (gltf) {
            if (!readGltfMaterial(*scene.mMaterials[m], table, materials[m], error))
                return false;
        } else {
            readOtherMaterial(*scene.mMaterials[m], table, materials[m]);
        }
        blendDrawnOpaque = blendDrawnOpaque || materials[m].alpha == ModelMaterial::Alpha::Blend;
    }

    std::vector<int> primitiveOf(scene.mNumMeshes, -1);
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh &mesh = *scene.mMeshes[m];
        if (!AssimpImport::indicesInRange(mesh)) {
            error = "mesh " + std::to_string(m) + ": a face names a vertex past the last one";
            return false;
        }
        ModelPrimitive primitive;
        primitive.indices = AssimpImport::triangleIndices(mesh);
        if (primitive.indices.empty())
            continue; // points or lines only
        primitive.vertices = AssimpImport::vertices(mesh);
        primitive.material = std::min(mesh.mMaterialIndex, std::uint32_t(materials.size() - 1));
        if (!mesh.mTangents && mesh.mTextureCoords[0] && materials[primitive.material].normal.image >= 0)
            generateTangents(primitive);
        primitiveOf[m] = int(primitives.size());
        primitives.push_back(std::move(primitive));
    }
    if (primitives.empty()) {
        error = "holds no triangles (points or lines only)";
        return false;
    }

    // Every node from the root down, each with the product of the transforms above it; the depth
    // and the copies are bounded by the file check.
    std::vector<std::pair<const aiNode *, glm::mat4>> pending{{scene.mRootNode, glm::mat4(1.0f)}};
    while (!pending.empty()) {
        const auto [node, parent] = pending.back();
        pending.pop_back();
        const glm::mat4 transform = parent * toGlm(node->mTransformation);
        for (unsigned i = 0; i < node->mNumMeshes; ++i)
            if (node->mMeshes[i] < scene.mNumMeshes && primitiveOf[node->mMeshes[i]] >= 0)
                instances.push_back({std::uint32_t(primitiveOf[node->mMeshes[i]]), transform});
        for (unsigned c = node->mNumChildren; c-- > 0;) // the first child comes off the stack first
            pending.emplace_back(node->mChildren[c], transform);
    }
    if (instances.empty()) {
        error = "no node of its scene holds a triangle mesh";
        return false;
    }

    bool first = true;
    for (const ModelInstance &instance : instances)
        for (const MeshVertex &v : primitives[instance.primitive].vertices) {
            const glm::vec3 p = glm::vec3(instance.transform * glm::vec4(position(v), 1.0f));
            boundsMin = first ? p : glm::min(boundsMin, p);
            boundsMax = first ? p : glm::max(boundsMax, p);
            first = false;
        }
    if (!std::isfinite(boundsMin.x + boundsMin.y + boundsMin.z + boundsMax.x + boundsMax.y + boundsMax.z)) {
        error = "a vertex position is not finite";
        return false;
    }
    return true;
}

std::unique_ptr<ModelImport> ModelImport::fromFile(const std::string &file, std::string &problem)
{
    const QFileInfo info(QFile::decodeName(file.c_str()));
    std::string reason = !info.exists() ? "no such file" : info.isDir() ? "it is a folder" : "";
    auto model = std::make_unique<ModelImport>();
    if (reason.empty() && model->read(file, reason))
        return model;
    problem = "cannot load model " + file + ": " + reason;
    return nullptr;
}

std::size_t ModelImport::triangleCount() const
{
    std::size_t count = 0;
    for (const ModelInstance &instance : instances)
        count += primitives[instance.primitive].indices.size() / 3;
    return count;
}

ModelImport ModelImport::merged() const
{
    ModelImport one;
    one.path = path;
    one.materials = {materials.front()};
    one.images = images;
    one.boundsMin = boundsMin;
    one.boundsMax = boundsMax;
    ModelPrimitive all;
    for (const ModelInstance &instance : instances) {
        const ModelPrimitive &p = primitives[instance.primitive];
        const std::uint32_t base = std::uint32_t(all.vertices.size());
        const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(instance.transform)));
        for (MeshVertex v : p.vertices) {
            const glm::vec3 moved = glm::vec3(instance.transform * glm::vec4(position(v), 1.0f));
            std::copy_n(glm::value_ptr(moved), 3, v.position);
            const glm::vec3 n = normals * glm::make_vec3(v.normal);
            std::copy_n(glm::value_ptr(n), 3, v.normal);
            all.vertices.push_back(v);
        }
        for (std::uint32_t index : p.indices)
            all.indices.push_back(base + index);
    }
    one.primitives.push_back(std::move(all));
    one.instances.push_back({0, glm::mat4(1.0f)});
    return one;
}
