// A user's model drawn into a G-buffer of the renderer's formats: what each glTF material input
// writes, read back per channel.
#include "assets/Model.h"
#include "assets/ModelImport.h"

#include "ModelFiles.h"
#include "SphereMesh.h"
#include "gpu/Fbo.h"
#include "support/GlContextTest.h"
#include "support/LogCapture.h"

#include <glad/gl.h>

#include <QTemporaryDir>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using namespace vantorel::test;
using scenegen::GltfImageStorage;
using scenegen::GltfMaterial;
using scenegen::GltfNode;
using scenegen::GltfWriter;
using namespace texcontainer;

constexpr int kSize = 64;

class ModelDrawTest : public GlContextTest {
protected:
    void SetUp() override
    {
        GlContextTest::SetUp();
        for (auto [texture, format] : {std::pair{&albedo, FORMAT_RGBA8_SRGB_PACK8}, {&normal, FORMAT_RGBA16_SFLOAT_PACK16},
                                       {&matInfo, FORMAT_RGBA8_UNORM_PACK8}}) {
            ASSERT_TRUE(texture->createDynamic(kSize, kSize, 1, format, TARGET_2D, GL_NEAREST, GL_NEAREST, 0.0f, false));
            fbo.attachTexture(texture);
        }
        ASSERT_TRUE(depth.createDynamic(kSize, kSize, 1, FORMAT_D24_UNORM_PACK32, TARGET_2D, GL_NEAREST, GL_NEAREST,
                                        0.0f, false));
        fbo.setDepthTexture(&depth);
        ASSERT_TRUE(fbo.create(true));
    }

    void TearDown() override
    {
        glDisable(GL_FRAMEBUFFER_SRGB);
        GlContextTest::TearDown();
    }

    // The single-material square (or `writer` as it stands) uploaded and drawn face on, filling the view.
    void draw(GltfWriter &writer, const char *name = "model.glb")
    {
        const QString file = dir.filePath(name);
        writeFile(file, writer.glb());
        std::string problem;
        std::unique_ptr<ModelImport> import = ModelImport::fromFile(file.toStdString(), problem);
        ASSERT_TRUE(import) << problem;
        drawImport(*import);
    }

    void drawImport(ModelImport &import, float half = 1.0f)
    {
        model = std::make_unique<Model>();
        ASSERT_TRUE(model->create(import, 16.0f));
        fbo.bind();
        glViewport(0, 0, kSize, kSize);
        const GLfloat zero[4] = {0, 0, 0, 0}, far = 1.0f;
        for (int i = 0; i < 3; ++i)
            glClearBufferfv(GL_COLOR, i, zero);
        glClearBufferfv(GL_DEPTH, 0, &far);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        const glm::mat4 proj = glm::ortho(-half, half, -half, half, 0.1f, 10.0f);
        const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 5), glm::vec3(0), glm::vec3(0, 1, 0));
        model->draw(glm::value_ptr(proj), glm::value_ptr(view));
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_EQ(integer(GL_FRONT_FACE), GL_CCW);
    }

    static GLint integer(GLenum name)
    {
        GLint v = 0;
        glGetIntegerv(name, &v);
        return v;
    }

    // Bytes of colour attachment `i` (RGBA8) at pixel (x, y), y from the top.
    std::array<int, 4> bytes(int i, int x, int y) const
    {
        std::array<std::uint8_t, 4> b{};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo.id);
        glReadBuffer(GL_COLOR_ATTACHMENT0 + GLenum(i));
        glReadPixels(x, kSize - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, b.data());
        return {b[0], b[1], b[2], b[3]};
    }

    glm::vec3 worldNormal(int x, int y) const
    {
        float n[4] = {};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo.id);
        glReadBuffer(GL_COLOR_ATTACHMENT1);
        glReadPixels(x, kSize - 1 - y, 1, 1, GL_RGBA, GL_FLOAT, n);
        return glm::vec3(n[0], n[1], n[2]);
    }

    float depthAt(int x, int y) const
    {
        float d = 0.0f;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo.id);
        glReadPixels(x, kSize - 1 - y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
        return d;
    }

    static int image(GltfWriter &writer, const QImage &picture)
    {
        return writer.addImage({pngBytes(picture), "image/png", GltfImageStorage::BufferView, {}});
    }

    // One square, one material.
    static void square(GltfWriter &writer, const GltfMaterial &material, bool tangents = false)
    {
        GltfNode node;
        node.name = "square";
        node.mesh = writer.addMesh("square", {{facingSquare(), writer.addMaterial(material), tangents}});
        writer.roots.push_back(writer.addNode(node));
    }

    QTemporaryDir dir;
    Texture albedo, normal, matInfo, depth;
    Fbo fbo;
    std::unique_ptr<Model> model;
};

// matInfo: r roughness (the geometry pass's floor and widening leave a flat square's as it is), g
// metallic, b occlusion. The packed texture's blue is metallic and its green roughness; occlusion
// reads red, 1 + strength (red - 1).
TEST_F(ModelDrawTest, MetallicRoughnessAndOcclusionWithTheirFactorsAndStrength)
{
    struct Case {
        QColor packed;
        float metallicFactor, roughnessFactor;
        int occlusionRed;
        float strength;
        int roughness, metallic, occlusion; // expected bytes
    };
    const Case cases[] = {
        {QColor(10, 60, 200), 1.0f, 1.0f, 51, 1.0f, 60, 200, 51},
        {QColor(10, 60, 200), 0.5f, 2.0f, 51, 0.5f, 120, 100, 153},
        {QColor(255, 255, 0), 1.0f, 0.25f, 255, 1.0f, 64, 0, 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.packed.name().toStdString() + " strength " + std::to_string(c.strength));
        GltfWriter writer;
        GltfMaterial m;
        m.metallicFactor = c.metallicFactor;
        m.roughnessFactor = c.roughnessFactor;
        m.metallicRoughnessTexture = {image(writer, solidImage(4, 4, c.packed)), 1.0f};
        m.occlusionTexture = {image(writer, solidImage(4, 4, QColor(c.occlusionRed, 0, 0))), c.strength};
        square(writer, m);
        draw(writer);
        const std::array<int, 4> info = bytes(2, 32, 32);
        EXPECT_NEAR(info[0], std::min(c.roughness, 255), 1);
        EXPECT_NEAR(info[1], c.metallic, 1);
        EXPECT_NEAR(info[2], c.occlusion, 1);
    }
}

// A normal texture's tilt along red (+u, right) and green (glTF: up the image), scaled in x and y.
// The square's texture is upright, so up the image is +y; its tangents are made on import.
TEST_F(ModelDrawTest, NormalTextureTiltsAlongTheImageAxesByItsScale)
{
    const glm::vec3 tilted = glm::normalize(glm::vec3(0.3f, 0.4f, 0.866f));
    const QColor encoded(int(std::lround((tilted.x * 0.5f + 0.5f) * 255.0f)),
                         int(std::lround((tilted.y * 0.5f + 0.5f) * 255.0f)),
                         int(std::lround((tilted.z * 0.5f + 0.5f) * 255.0f)));
    for (const float scale : {1.0f, 2.0f, 0.5f}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        GltfWriter writer;
        GltfMaterial m;
        m.normalTexture = {image(writer, solidImage(4, 4, encoded)), scale};
        square(writer, m);
        draw(writer);
        const glm::vec3 expected = glm::normalize(glm::vec3(tilted.x * scale, tilted.y * scale, tilted.z));
        const glm::vec3 n = worldNormal(32, 32);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(n[a], expected[a], 0.01f) << "axis " << a;
    }
}

// alphaMode MASK: pixels whose base colour alpha (factor x texture) is below the cutoff are not
// drawn. The left half's texel has alpha 0.2, the right half's 0.9.
TEST_F(ModelDrawTest, MaskDropsWhatIsBelowTheCutoffAndBlendIsDrawnOpaqueSaidOnce)
{
    QImage halves(2, 1, QImage::Format_RGBA8888);
    halves.setPixel(0, 0, qRgba(255, 255, 255, 51));
    halves.setPixel(1, 0, qRgba(255, 255, 255, 230));
    struct Case {
        const char *mode;
        float cutoff;
        bool left, right;
    };
    for (const Case &c : {Case{"MASK", 0.1f, true, true}, Case{"MASK", 0.5f, false, true},
                          Case{"MASK", 0.95f, false, false}, Case{"OPAQUE", 0.95f, true, true},
                          Case{"BLEND", 0.95f, true, true}}) {
        SCOPED_TRACE(std::string(c.mode) + " cutoff " + std::to_string(c.cutoff));
        GltfWriter writer;
        GltfMaterial m;
        m.baseColorTexture = {image(writer, halves), 1.0f};
        m.alphaMode = c.mode;
        m.alphaCutoff = c.cutoff;
        square(writer, m);
        LogCapture log;
        draw(writer);
        EXPECT_EQ(depthAt(16, 32) < 1.0f, c.left);
        EXPECT_EQ(depthAt(48, 32) < 1.0f, c.right);
        EXPECT_EQ(bytes(0, 16, 32)[0] > 0, c.left);
        const std::vector<std::string> expectedLog =
            std::string(c.mode) == "BLEND"
                ? std::vector<std::string>{"Model material drawn opaque, alphaMode BLEND:  " + dir.filePath("model.glb").toStdString()}
                : std::vector<std::string>{};
        EXPECT_EQ(log.entries(), expectedLog);
    }
}

// Base colour is factor x texture (sRGB), stored sRGB-encoded; a node with a negative scale (a
// mirror) is drawn, not culled, with its normal facing out.
TEST_F(ModelDrawTest, BaseColourTimesFactorAndMirroredNodesFaceOut)
{
    GltfWriter writer;
    GltfMaterial m;
    m.baseColorFactor = glm::vec4(0.5f, 1.0f, 1.0f, 1.0f);
    m.baseColorTexture = {image(writer, solidImage(4, 4, QColor(188, 100, 0))), 1.0f};
    GltfNode node;
    node.name = "mirrored";
    node.mesh = writer.addMesh("square", {{facingSquare(), writer.addMaterial(m), false}});
    node.scale = glm::vec3(-1.0f, 1.0f, 1.0f);
    writer.roots.push_back(writer.addNode(node));
    draw(writer);
    ASSERT_LT(depthAt(32, 32), 1.0f);
    const std::array<int, 4> colour = bytes(0, 32, 32);
    // sRGB 188 is linear 0.5; half of it is linear 0.25, sRGB 137.
    EXPECT_NEAR(colour[0], 137, 1);
    EXPECT_NEAR(colour[1], 100, 1);
    EXPECT_EQ(colour[2], 0);
    EXPECT_GT(worldNormal(32, 32).z, 0.99f);
}

// Each node's primitive at the level of detail its own placement allows: whole when the frame gives
// no view, coarser the smaller it stands in the view, the same rule for every draw.
TEST_F(ModelDrawTest, EveryDrawTakesTheLevelOfDetailItsPlaceAllows)
{
    GltfWriter writer;
    const int ball = writer.addMesh("ball", {{scenegen::welded(scenegen::buildSphere(64, 32)), -1, true}});
    GltfNode near, far;
    near.name = "near";
    near.mesh = ball;
    far.name = "far";
    far.mesh = ball;
    far.translation = glm::vec3(0.0f, 0.0f, -400.0f);
    writer.roots = {writer.addNode(near), writer.addNode(far)};
    writeFile(dir.filePath("balls.glb"), writer.glb());
    std::string problem;
    std::unique_ptr<ModelImport> import = ModelImport::fromFile(dir.filePath("balls.glb").toStdString(), problem);
    ASSERT_TRUE(import) << problem;
    Model balls;
    ASSERT_TRUE(balls.create(*import, 16.0f));
    ASSERT_GT(balls.primitives.front()->levels.size(), 1u);
    fbo.bind();
    glViewport(0, 0, kSize, kSize);
    const glm::mat4 proj = glm::perspective(glm::radians(75.0f), 1.0f, 0.01f, 1000.0f);
    const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 3), glm::vec3(0), glm::vec3(0, 1, 0));
    const std::int32_t whole = balls.primitives.front()->indexCount / 3;
    EXPECT_EQ(balls.draw(glm::value_ptr(proj), glm::value_ptr(view)), 2 * whole);
    DetailView detail;
    detail.view = view;
    detail.projection = proj;
    detail.width = detail.height = 1080;
    const Mesh &mesh = *balls.primitives.front();
    const glm::mat4 nearPlace(1.0f), farPlace = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -400.0f));
    const std::size_t nearLevel = selectLevel(mesh, glm::value_ptr(nearPlace), detail);
    const std::size_t farLevel = selectLevel(mesh, glm::value_ptr(farPlace), detail);
    ASSERT_LT(nearLevel, farLevel);
    EXPECT_EQ(balls.draw(glm::value_ptr(proj), glm::value_ptr(view), &detail),
              mesh.levels[nearLevel].indexCount / 3 + mesh.levels[farLevel].indexCount / 3);
}

// Debian's BoxTextured in its three forms (buffer and image beside the .gltf, both embedded as data
// URIs, a .glb): the front face shows the Cesium logo upright, sky above the hills.
TEST_F(ModelDrawTest, BoxTexturedShowsItsTextureUprightInEveryForm)
{
    for (const char *file : {"BoxTextured-glTF/BoxTextured.gltf", "BoxTextured-glTF-Embedded/BoxTextured.gltf",
                             "BoxTextured-glTF-Binary/BoxTextured.glb"}) {
        SCOPED_TRACE(file);
        std::string problem;
        std::unique_ptr<ModelImport> import =
            ModelImport::fromFile(std::string("/usr/share/assimp/models/glTF2/") + file, problem);
        ASSERT_TRUE(import) << problem;
        drawImport(*import, 0.5f); // the box spans -0.5 to 0.5; its +z face looks at the camera
        const std::array<int, 4> sky = bytes(0, 32, 12), hills = bytes(0, 32, 52);
        EXPECT_GT(sky[2], sky[1] + 40) << "blue above";
        EXPECT_GT(hills[1], hills[2] + 40) << "green below";
        EXPECT_GT(sky[2], 150);
    }
}

} // namespace
