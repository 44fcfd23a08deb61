// Who owns a model's names: everything create made goes with the model.
#include "assets/Model.h"
#include "assets/ModelImport.h"

#include "ModelFiles.h"
#include "gpu/GlCallCounter.h"
#include "support/GlContextTest.h"

#include <glad/gl.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantorel::test;
using scenegen::GltfImageStorage;
using scenegen::GltfMaterial;
using scenegen::GltfNode;
using scenegen::GltfWriter;

class ModelTest : public GlContextTest { };

// Two primitives, one opaque and one MASK (both programs), each with all four textures: the
// primitives' buffers and vertex arrays, the textures, the white stand-in and the programs are
// all gone once the model is.
TEST_F(ModelTest, DestructionReleasesEveryNameItMade)
{
    GltfWriter writer;
    // One picture fills all four texture slots of both materials, so the number of textures
    // depends on how far create shares it. That is why the texture count below is only a lower
    // bound.
    const int picture = writer.addImage(
        {pngBytes(solidImage(4, 4, QColor(200, 100, 50))), "image/png", GltfImageStorage::BufferView, {}});
    GltfMaterial opaque;
    opaque.baseColorTexture = {picture, 1.0f};
    opaque.metallicRoughnessTexture = {picture, 1.0f};
    opaque.normalTexture = {picture, 1.0f};
    opaque.occlusionTexture = {picture, 1.0f};
    GltfMaterial mask = opaque;
    mask.alphaMode = "MASK";
    GltfNode node;
    node.mesh = writer.addMesh(
        "two",
        {{facingSquare(), writer.addMaterial(opaque), false}, {facingSquare(0.5f), writer.addMaterial(mask), false}});
    writer.roots.push_back(writer.addNode(node));
    QTemporaryDir dir;
    const QString file = dir.filePath("two.glb");
    writeFile(file, writer.glb());
    std::string problem;
    std::unique_ptr<ModelImport> import = ModelImport::fromFile(file.toStdString(), problem);
    ASSERT_TRUE(import) << problem;

    auto model = std::make_unique<Model>();
    {
        // The recorders are alive only around create, so their lists hold the names made there and
        // none from the import or the context setup. The lists are read afterwards through static
        // functions, once the recorders themselves are gone.
        NameRecorder<&glad_glGenTextures> textures;
        NameRecorder<&glad_glGenBuffers> buffers;
        NameRecorder<&glad_glGenVertexArrays> arrays;
        CallCounter<&glad_glCreateProgram> programs;
        ASSERT_TRUE(model->create(*import, 16.0f));
    }
    const std::vector<GLuint> &textures = NameRecorder<&glad_glGenTextures>::names();
    const std::vector<GLuint> &buffers = NameRecorder<&glad_glGenBuffers>::names();
    const std::vector<GLuint> &arrays = NameRecorder<&glad_glGenVertexArrays>::names();
    const std::vector<GLuint> &programs = CallCounter<&glad_glCreateProgram>::returned();
    ASSERT_GE(textures.size(), 2u) << "the picture and the white stand-in";
    // Two primitives with one vertex and one index buffer each give 2 x 2 = 4 names, and one
    // vertex array each gives 2.
    ASSERT_EQ(buffers.size(), 4u) << "vertices and indices of each primitive";
    ASSERT_EQ(arrays.size(), 2u);
    ASSERT_EQ(programs.size(), 2u);
    // Each name has to be a live object first. Otherwise the checks after the reset would also
    // pass for names that were generated but never became objects.
    for (GLuint t : textures)
        ASSERT_TRUE(glIsTexture(t));
    for (GLuint b : buffers)
        ASSERT_TRUE(glIsBuffer(b));
    for (GLuint a : arrays)
        ASSERT_TRUE(glIsVertexArray(a));
    for (GLuint p : programs)
        ASSERT_TRUE(glIsProgram(p));

    // GL only marks a program for deletion while it is current, and glIsProgram keeps returning
    // true until it is released. Unbinding first lets the checks see the deletion itself.
    glUseProgram(0);
    glBindVertexArray(0);
    // Destroys the model while the context is still there to answer. The name lists belong to the
    // recorders, so the references stay valid.
    model.reset();
    for (GLuint t : textures)
        EXPECT_FALSE(glIsTexture(t)) << t;
    for (GLuint b : buffers)
        EXPECT_FALSE(glIsBuffer(b)) << b;
    for (GLuint a : arrays)
        EXPECT_FALSE(glIsVertexArray(a)) << a;
    for (GLuint p : programs)
        EXPECT_FALSE(glIsProgram(p)) << p;
}

} // namespace
