// A user's model read into memory (--model): the node hierarchy, the materials, the images wherever
// the file keeps them, and every file that cannot be used refused with its reason.
#include "assets/ModelImport.h"

#include "ModelFiles.h"
#include "support/LogCapture.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <glm/gtc/type_ptr.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using scenegen::GltfImageStorage;
using scenegen::GltfMaterial;
using scenegen::GltfNode;
using scenegen::GltfWriter;
using scenegen::MeshData;
using namespace vantorel::test;

// Each test gets a temporary folder of its own, which QTemporaryDir removes together with the
// fixture, so file names may repeat between tests.
class ModelImportTest : public ::testing::Test {
protected:
    // The same location in two types: a QString for writeFile and Qt's classes, a std::string for
    // ModelImport and for comparing with its messages.
    QString path(const QString &name) const { return dir.filePath(name); }
    std::string file(const QString &name) const { return path(name).toStdString(); }

    QTemporaryDir dir;
};

// A PNG of width x height RGBA pixels whose data is an empty zlib stream: a header that claims 1.6 GB
// for 60 bytes.
std::string pngHeader(std::uint32_t width, std::uint32_t height)
{
    // Appends v with its highest byte first, the order PNG uses for numbers: 20000 is 0x4E20 and
    // becomes 00 00 4E 20.
    const auto big = [](std::string &out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(char((v >> shift) & 0xFFu));
    };
    std::string png = "\x89PNG\r\n\x1a\n";
    // Appends one chunk: length, type, data, checksum. The length counts the data alone, so the
    // empty IEND has length 0 and still a checksum over its four letters.
    const auto chunk = [&](const std::string &type, const std::string &data) {
        big(png, std::uint32_t(data.size()));
        const std::string body = type + data;
        std::uint32_t crc = 0xFFFFFFFFu; // CRC-32 of the type and data, as PNG asks
        for (const char c : body) {
            crc ^= std::uint8_t(c);
            // Works bit by bit without a table: 0u - (crc & 1u) is all ones when the low bit is
            // set and 0 otherwise, so the constant is mixed in only for a set bit.
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        png += body;
        // CRC-32 starts from all ones and is stored inverted.
        big(png, ~crc);
    };
    std::string header;
    big(header, width);
    big(header, height);
    // The explicit length keeps the zero bytes; built from the pointer alone, the string would
    // stop after two.
    header += std::string("\x08\x06\x00\x00\x00", 5);
    chunk("IHDR", header);
    chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    chunk("IEND", "");
    return png;
}

// Where a vertex of the instance's primitive lands in the model. The position is extended with w =
// 1 so that the transform's translation takes effect.
glm::vec3 moved(const ModelImport &model, const ModelInstance &instance, std::size_t vertex)
{
    const MeshVertex &v = model.primitives[instance.primitive].vertices[vertex];
    return glm::vec3(instance.transform * glm::vec4(glm::make_vec3(v.position), 1.0f));
}

// Compares with a tolerance, since a rotation leaves rounding errors, for example a cosine of 90
// degrees that is not quite 0.
void expectNear(glm::vec3 actual, glm::vec3 expected)
{
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(actual[a], expected[a], 1e-5f) << "axis " << a;
}

// A square under a child node (scale 2) of a turned and moved parent, and again under a second root:
// both places are drawn, each with the product of the transforms from the root down.
TEST_F(ModelImportTest, EveryNodeOfTheHierarchyPlacesItsMeshWithTheTransformsAboveIt)
{
    GltfWriter writer;
    const int square = writer.addMesh("square", {{facingSquare(1.0f), -1, false}});
    GltfNode child;
    child.name = "child";
    child.mesh = square;
    child.scale = glm::vec3(2.0f);
    GltfNode parent;
    parent.name = "parent";
    parent.translation = glm::vec3(10.0f, 0.0f, 0.0f);
    parent.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    // The child is added first because the parent stores the index that addNode returns.
    parent.children = {writer.addNode(child)};
    GltfNode second;
    second.name = "second";
    second.mesh = square;
    second.translation = glm::vec3(0.0f, 5.0f, 0.0f);
    writer.roots = {writer.addNode(parent), writer.addNode(second)};
    writeFile(path("tree.glb"), writer.glb());

    ModelImport model;
    std::string error;
    ASSERT_TRUE(model.read(file("tree.glb"), error)) << error;
    // Geometry is shared: one primitive, with an instance for each node that places it.
    ASSERT_EQ(model.primitives.size(), 1u);
    ASSERT_EQ(model.instances.size(), 2u);
    // The square's top-right corner (1, 1, 0): scaled, turned a quarter about z, then moved.
    expectNear(moved(model, model.instances[0], 1), {8.0f, 2.0f, 0.0f});
    // The second root only moves: (1, 1, 0) + (0, 5, 0). Nothing of the first root's transforms
    // reaches it.
    expectNear(moved(model, model.instances[1], 1), {1.0f, 6.0f, 0.0f});
    // The box encloses both places: the turned square covers x 8 to 12 and y -2 to 2, the second
    // one x -1 to 1 and y 4 to 6.
    expectNear(model.boundsMin, {-1.0f, -2.0f, 0.0f});
    expectNear(model.boundsMax, {12.0f, 6.0f, 0.0f});
    // Counted per instance, not per primitive: two triangles drawn in two places.
    EXPECT_EQ(model.triangleCount(), 4u);
}

// The scalar factors all differ, so one stored in the wrong field shows up. A single mesh carries
// both materials, and the import gives a primitive for each.
TEST_F(ModelImportTest, MaterialsKeepTheirFactorsTexturesAndModes)
{
    GltfWriter writer;
    const int image = writer.addImage({pngBytes(solidImage(4, 4, QColor(10, 60, 200))), "image/png",
                                       GltfImageStorage::BufferView, {}});
    GltfMaterial m;
    m.baseColorFactor = glm::vec4(0.5f, 0.25f, 1.0f, 0.75f);
    m.metallicFactor = 0.3f;
    m.roughnessFactor = 0.6f;
    // This and the next two inputs name the same image index, which is why model.images is
    // expected to hold a single entry.
    m.metallicRoughnessTexture = {image, 1.0f};
    m.normalTexture = {image, 0.7f};
    m.occlusionTexture = {image, 0.4f};
    m.alphaMode = "MASK";
    m.alphaCutoff = 0.25f;
    m.doubleSided = true;
    GltfMaterial blend;
    blend.alphaMode = "BLEND";
    const int first = writer.addMaterial(m), second = writer.addMaterial(blend);
    GltfNode node;
    node.name = "two";
    node.mesh = writer.addMesh("two", {{facingSquare(), first, false}, {facingSquare(0.5f), second, false}});
    writer.roots = {writer.addNode(node)};
    writeFile(path("materials.glb"), writer.glb());

    ModelImport model;
    std::string error;
    ASSERT_TRUE(model.read(file("materials.glb"), error)) << error;
    ASSERT_EQ(model.primitives.size(), 2u);
    // Looked up through the primitive, so the test does not rely on how the import orders
    // model.materials.
    const ModelMaterial &a = model.materials[model.primitives[0].material];
    const ModelMaterial &b = model.materials[model.primitives[1].material];
    EXPECT_EQ(a.baseColorFactor, glm::vec4(0.5f, 0.25f, 1.0f, 0.75f));
    EXPECT_FLOAT_EQ(a.metallicFactor, 0.3f);
    EXPECT_FLOAT_EQ(a.roughnessFactor, 0.6f);
    EXPECT_FLOAT_EQ(a.normalScale, 0.7f);
    EXPECT_FLOAT_EQ(a.occlusionStrength, 0.4f);
    EXPECT_FLOAT_EQ(a.alphaCutoff, 0.25f);
    EXPECT_EQ(a.alpha, ModelMaterial::Alpha::Mask);
    EXPECT_TRUE(a.doubleSided);
    // An index of -1 means that the input has no texture; other values point into model.images.
    EXPECT_EQ(a.baseColor.image, -1);
    EXPECT_EQ(a.metallicRoughness.image, 0);
    EXPECT_EQ(a.normal.image, 0);
    EXPECT_EQ(a.occlusion.image, 0);
    ASSERT_EQ(model.images.size(), 1u); // one image, decoded once
    EXPECT_EQ(model.images[0].pixel(1, 1), qRgba(10, 60, 200, 255));
    EXPECT_EQ(b.alpha, ModelMaterial::Alpha::Blend);
    EXPECT_FALSE(b.doubleSided);
    // A flag of the whole model: one BLEND material of the two is enough to set it.
    EXPECT_TRUE(model.blendDrawnOpaque);
    // Generated only where a normal texture needs them: the first primitive's, along +x.
    EXPECT_FLOAT_EQ(model.primitives[0].vertices[0].tangent[0], 1.0f);
    EXPECT_FLOAT_EQ(model.primitives[1].vertices[0].tangent[0], 0.0f);
}

// An image in the binary buffer, in a data URI, or in a file beside the model (with the buffer in a
// .bin file too): the same pixels, top row first.
TEST_F(ModelImportTest, ImagesEmbeddedInlineOrBesideTheFileReadTheSame)
{
    // Four different pixels, so rows or channels swapped on the way cannot go unnoticed. The last
    // has alpha 128 to show that transparency is kept.
    QImage picture(2, 2, QImage::Format_RGBA8888);
    picture.setPixel(0, 0, qRgba(255, 0, 0, 255));
    picture.setPixel(1, 0, qRgba(0, 255, 0, 255));
    picture.setPixel(0, 1, qRgba(0, 0, 255, 255));
    picture.setPixel(1, 1, qRgba(255, 255, 255, 128));
    const std::string png = pngBytes(picture);
    struct Case {
        const char *name;
        GltfImageStorage storage;
        bool binary;
    };
    for (const Case &c : {Case{"embedded.glb", GltfImageStorage::BufferView, true},
                          Case{"inline.gltf", GltfImageStorage::DataUri, false},
                          Case{"beside.gltf", GltfImageStorage::File, false}}) {
        SCOPED_TRACE(c.name);
        GltfWriter writer;
        GltfMaterial m;
        m.baseColorTexture = {writer.addImage({png, "image/png", c.storage, "beside.png"}), 1.0f};
        GltfNode node;
        node.name = "square";
        node.mesh = writer.addMesh("square", {{facingSquare(), writer.addMaterial(m), true}});
        writer.roots = {writer.addNode(node)};
        // Written for the last case alone, so the embedded and inline cases have no picture beside
        // them to read from.
        if (c.storage == GltfImageStorage::File)
            writeFile(path("beside.png"), png);
        std::string bin;
        // Only gltf() receives &bin, so for the .glb it stays empty and no beside.bin is written.
        writeFile(path(c.name), c.binary ? writer.glb() : writer.gltf(c.storage == GltfImageStorage::File ? "beside.bin" : "", &bin));
        if (!bin.empty())
            writeFile(path("beside.bin"), bin);

        ModelImport model;
        std::string error;
        ASSERT_TRUE(model.read(file(c.name), error)) << error;
        ASSERT_EQ(model.images.size(), 1u);
        const QImage &read = model.images[0];
        ASSERT_EQ(read.size(), QSize(2, 2));
        EXPECT_EQ(read.pixel(0, 0), qRgba(255, 0, 0, 255));
        EXPECT_EQ(read.pixel(1, 0), qRgba(0, 255, 0, 255));
        EXPECT_EQ(read.pixel(0, 1), qRgba(0, 0, 255, 255));
        EXPECT_EQ(qAlpha(read.pixel(1, 1)), 128);
    }
}

// A glTF without TANGENT gets them made: along +u, and the bitangent glTF's normal textures take for
// their green (+Y up the image, towards decreasing t), whichever way the uvs turn.
TEST_F(ModelImportTest, GeneratedTangentsFollowGltfsUpTheImage)
{
    // Mirroring must turn the tangent to -x and leave the bitangent at +y. A bitangent taken
    // simply as normal x tangent would pass the upright case and come out as -y in the mirrored
    // one.
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "uvs mirrored left to right" : "uvs upright");
        MeshData square = facingSquare();
        // Swaps left and right in the texture only: a corner at u = 0 gets 1 and the other way
        // round, while positions and winding stay.
        if (mirrored)
            for (scenegen::MeshVertex &v : square.vertices)
                v.uv.x = 1.0f - v.uv.x;
        GltfWriter writer;
        GltfMaterial m;
        m.normalTexture = {writer.addImage({pngBytes(solidImage(1, 1, QColor(128, 128, 255))), "image/png",
                                            GltfImageStorage::BufferView, {}}),
                           1.0f};
        GltfNode node;
        node.name = "square";
        node.mesh = writer.addMesh("square", {{square, writer.addMaterial(m), false}});
        writer.roots = {writer.addNode(node)};
        writeFile(path("square.glb"), writer.glb());
        ModelImport model;
        std::string error;
        ASSERT_TRUE(model.read(file("square.glb"), error)) << error;
        for (const MeshVertex &v : model.primitives[0].vertices) {
            expectNear(glm::make_vec3(v.tangent), {mirrored ? -1.0f : 1.0f, 0.0f, 0.0f});
            expectNear(glm::make_vec3(v.bitangent), {0.0f, 1.0f, 0.0f}); // up the image is +y here
        }
    }
}

// Formats other than glTF: the diffuse colour times the diffuse texture, roughness 0.5, dielectric; a
// diffuse texture the file names but does not ship is left out, said in the log.
TEST_F(ModelImportTest, OtherFormatsKeepTheirDiffuseColourAndTexture)
{
    writeFile(path("painted.mtl"), "newmtl painted\nKd 0.5 0.25 1\nmap_Kd stripes.png\n"
                                   "newmtl bare\nKd 0.2 0.4 0.6\nmap_Kd gone.png\n");
    writeFile(path("stripes.png"), pngBytes(solidImage(2, 2, QColor(10, 20, 30))));
    // The two faces share positions and the single uv; usemtl switches the material between them,
    // which gives two primitives.
    writeFile(path("two.obj"), "mtllib painted.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\n"
                               "usemtl painted\nf 1/1 2/1 3/1\nusemtl bare\nf 2/1 4/1 3/1\n");
    // Starts before the import so that its message about gone.png is caught.
    LogCapture log;
    ModelImport model;
    std::string error;
    ASSERT_TRUE(model.read(file("two.obj"), error)) << error;
    ASSERT_EQ(model.primitives.size(), 2u);
    const ModelMaterial *painted = nullptr, *bare = nullptr;
    // Tells the two apart by whether their texture was loaded, not by order. If both had loaded,
    // or neither, one pointer would stay null and the assert below would stop the test.
    for (const ModelPrimitive &p : model.primitives)
        (model.materials[p.material].baseColor.image >= 0 ? painted : bare) = &model.materials[p.material];
    ASSERT_TRUE(painted && bare);
    EXPECT_EQ(painted->baseColorFactor, glm::vec4(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(model.images.at(std::size_t(painted->baseColor.image)).pixel(0, 0), qRgba(10, 20, 30, 255));
    // Without its texture the material keeps the colour from Kd, with alpha 1.
    EXPECT_EQ(bare->baseColorFactor, glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
    for (const ModelMaterial *m : {painted, bare}) {
        EXPECT_FLOAT_EQ(m->roughnessFactor, 0.5f);
        EXPECT_FLOAT_EQ(m->metallicFactor, 0.0f);
        EXPECT_EQ(m->alpha, ModelMaterial::Alpha::Opaque);
        EXPECT_EQ(m->normal.image, -1);
    }
    // The import still succeeds here, with a single log entry. For a glTF file a missing texture
    // is fatal instead, as the missing-texture.glb case below expects.
    EXPECT_EQ(log.entries(), std::vector<std::string>{"Model texture left out:  texture " + file("gone.png") + ": no such file"});
}

// Every file that cannot be used: one line naming it and why, never an empty reason.
TEST_F(ModelImportTest, FilesThatCannotBeUsedAreOneLineNamingTheReason)
{
    // Makes a .glb that refers to its image by name only, so the image itself can be absent,
    // unreadable or written later.
    const auto squareWithTexture = [&](const QString &uri) {
        GltfWriter writer;
        GltfMaterial m;
        m.baseColorTexture = {writer.addImage({{}, "image/png", GltfImageStorage::File, uri.toStdString()}), 1.0f};
        GltfNode node;
        node.name = "square";
        node.mesh = writer.addMesh("square", {{facingSquare(), writer.addMaterial(m), true}});
        writer.roots = {writer.addNode(node)};
        return writer.glb();
    };
    writeFile(path("missing-texture.glb"), squareWithTexture("missing.png"));
    writeFile(path("text-texture.glb"), squareWithTexture("words.png"));
    writeFile(path("words.png"), "these are words, not pixels");
    writeFile(path("fifo-texture.glb"), squareWithTexture("fifo.png"));
    writeFile(path("huge-texture.glb"), squareWithTexture("huge.png"));
    // Both sides exceed the 16384 named in the expected reason, so the picture is refused for its
    // size and not for its empty data.
    writeFile(path("huge.png"), pngHeader(20000, 20000));
    // Opening a named pipe for reading normally waits until someone writes, and here nobody does.
    // The import has to look at the kind of file before it opens it, or this test would hang.
    ASSERT_EQ(mkfifo(file("fifo.png").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(file("fifo.glb").c_str(), 0600), 0);
    QDir(dir.path()).mkdir("folder.glb");
    writeFile(path("noise.glb"), "glTF but not really");
    writeFile(path("points.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\np 1 2 3\n");
    writeFile(path("camera.dae"), cameraOnlyCollada());
    // A chain in which node i has node i + 1 as its only child. The loop writes 1100 nodes and the
    // closing {} is the last, so 1101 levels stand against the limit of 1024.
    std::string chain = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[";
    for (int i = 0; i < 1100; ++i)
        chain += "{\"children\":[" + std::to_string(i + 1) + "]},";
    chain += "{}]}";
    writeFile(path("deep.gltf"), chain);
    GltfWriter noBuffer;
    GltfNode node;
    node.name = "square";
    node.mesh = noBuffer.addMesh("square", {{facingSquare(), -1, true}});
    noBuffer.roots = {noBuffer.addNode(node)};
    // Receives the buffer's bytes but is never written to disk, so lost.bin stays absent.
    std::string bin;
    writeFile(path("lost-bin.gltf"), noBuffer.gltf("lost.bin", &bin));

    struct Case {
        const char *file;
        std::string reason;
    };
    const Case cases[] = {
        {"none.glb", "no such file"},
        {"folder.glb", "it is a folder"},
        {"fifo.glb", "not a regular file: " + file("fifo.glb")},
        {"noise.glb", ""}, // assimp's own words
        {"points.obj", "holds no triangles (points or lines only)"},
        {"camera.dae", "assimp found no geometry in it (a file of cameras, lights, bones or animation alone"},
        {"deep.gltf", "the model nests deeper than 1024 levels"},
        {"lost-bin.gltf", "GLTF: could not open referenced file \"lost.bin\""},
        {"missing-texture.glb", "texture " + file("missing.png") + ": no such file"},
        {"text-texture.glb", "texture " + file("words.png") + ": not an image Qt reads"},
        {"fifo-texture.glb", "texture " + file("fifo.png") + ": not a regular file"},
        {"huge-texture.glb", "texture " + file("huge.png") + ": 20000 x 20000 pixels, more than 16384 a side"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::string problem;
        EXPECT_EQ(ModelImport::fromFile(file(c.file), problem), nullptr);
        const std::string head = "cannot load model " + file(c.file) + ": ";
        // Searching backwards from position 0 can match at the very start only, so this demands a
        // prefix.
        ASSERT_EQ(problem.rfind(head, 0), 0u) << problem;
        EXPECT_GT(problem.size(), head.size()) << "an empty reason";
        EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
        // Compares only as many characters as the reason has, so a case may give just the
        // beginning, as camera.dae does. An empty reason matches anything, which is why the length
        // is checked separately above.
        EXPECT_EQ(problem.compare(head.size(), c.reason.size(), c.reason), 0) << problem;
    }
}

// Debian's assimp-testmodels: every glTF 2.0 file assimp itself reads whole loads, with every
// texture its materials name, but those with nothing to draw: points or lines alone (triangles
// only are drawn), or no finite vertex (BoxWithInfinites: every position infinite).
TEST(AssimpTestModels, EveryGltfFileAssimpReadsLoadsWithItsMaterials)
{
    const QString root = "/usr/share/assimp/models/glTF2";
    // An absent folder would otherwise show up only as a low count at the end.
    ASSERT_TRUE(QDir(root).exists()) << "setup.sh installs assimp-testmodels";
    int loaded = 0;
    // The call to it.next() in the body moves the iterator on, so the continue statements below
    // still reach the next file.
    for (QDirIterator it(root, {"*.gltf", "*.glb"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const std::string file = it.next().toStdString();
        {
            // A bare assimp read without post-processing decides whether the file counts. The
            // importer owns the scene, and the inner scope frees both before the real import
            // begins.
            Assimp::Importer plain;
            const aiScene *scene = plain.ReadFile(file, 0);
            if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !scene->mRootNode || !scene->mNumMeshes)
                continue;
        }
        SCOPED_TRACE(file);
        std::string problem;
        const std::unique_ptr<ModelImport> model = ModelImport::fromFile(file, problem);
        if (!model) {
            // Just these two refusals are accepted; another reason, such as a texture that cannot
            // be read, fails the test.
            const bool nothingToDraw = problem.find(": holds no triangles (points or lines only)") != std::string::npos
                || problem.find(": a vertex position is not finite") != std::string::npos;
            EXPECT_TRUE(nothingToDraw) << problem;
            continue;
        }
        ++loaded;
        EXPECT_FALSE(model->instances.empty());
    }
    // Keeps the test from passing on skipped files alone: if assimp read nothing, or every model
    // were refused with an accepted reason, the loop would raise no failure.
    EXPECT_GE(loaded, 24);
    std::printf("%d glTF 2.0 files loaded\n", loaded);
}

} // namespace
