// Whole frames checked as images: the white furnace and the golden image of the default view.
#include "CubeSampler.h"
#include "SceneFixture.h"

#include "GltfWriter.h"
#include "ModelFiles.h"
#include "assets/Material.h"
#include "assets/Mesh.h"
#include "assets/ModelImport.h"
#include "assets/RenderObject.h"
#include "gpu/GlName.h"
#include "renderer/SceneLayout.h"
#include "support/ImageCompare.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstdlib>

namespace {

using vantorel::test::psnr;

using namespace texcontainer;
using vantorel::test::halfToFloat;

class WhiteFurnace : public vantorel::test::SceneFixture<321, 321> {};

// A cube map of radiance 1 in every texel of every level, filled by clearing each face and level.
void fillUniform(Texture &cube, int size, int levels)
{
    ASSERT_TRUE(cube.createDynamic(size, size, levels, FORMAT_RGBA16_SFLOAT_PACK16, TARGET_CUBE,
                                   GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 0.0f, false));
    const FramebufferName fbo = FramebufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    const GLfloat one[4] = {1, 1, 1, 1};
    for (int level = 0; level < levels; ++level)
        for (int face = 0; face < 6; ++face) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, cube.id,
                                   level);
            glClearBufferfv(GL_COLOR, 0, one);
        }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// In a uniform environment of radiance 1 and without the directional light, a white sphere reflects
// exactly what arrives: every pixel of it reads 1, whatever its roughness. Single-scattering GGX
// loses up to ~40% at roughness 1 without the multiple-scattering compensation.
TEST_F(WhiteFurnace, WhiteSpheresReadOneAtEveryRoughness)
{
    Renderer &r = scene->renderer;
    Texture uniform;
    fillUniform(uniform, 32, 6);
    ASSERT_TRUE(r.skyLight.precompute(uniform));
    r.dirLight.intensity = 0.0f;
    constexpr int n = SceneLayout::kGridSize;
    constexpr double spacing = SceneLayout::kGridSpacing;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            r.sphereGrid[std::size_t(n * i + j)].setMaterialParams(float(j) / 10.0f, i % 2 ? 1.0f : 0.0f, {1, 1, 1});

    scene->setPose(QVector3D(11, 11, 24), 0, 0);
    scene->drawFrame();
    const TextureData hdr = scene->hdrImage();
    const auto *h = reinterpret_cast<const unsigned short *>(hdr.data(0, 0, 0));

    const glm::mat4 viewProj = r.proj * r.view;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // The point of the sphere nearest the camera.
            glm::vec4 clip = viewProj * glm::vec4(float(i * spacing), float(j * spacing), 1.0f, 1.0f);
            const glm::vec2 ndc = glm::vec2(clip) / clip.w;
            const int x = int((ndc.x * 0.5f + 0.5f) * 321.0f), y = int((ndc.y * 0.5f + 0.5f) * 321.0f);
            const float tolerance = i % 2 ? 0.02f : 0.03f;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(halfToFloat(h[(std::size_t(y) * 321 + std::size_t(x)) * 4 + c]), 1.0f, tolerance)
                    << "metallic " << (i % 2) << " roughness " << float(j) / 10.0f;
        }
    }
}

class GoldenImage : public vantorel::test::SceneFixture<640, 360> {};

// The default view against a reference made by this renderer. A software rasteriser's results move
// by a few codes between Mesa versions and thread counts; 40 dB allows that and catches any change
// of shading, tone mapping, geometry or data. Regenerate with VANTOREL_UPDATE_GOLDEN=1, and say why
// in the commit message.
TEST_F(GoldenImage, DefaultViewMatchesTheReference)
{
    scene->drawFrame();
    const QImage actual = scene->image();
    const QString reference = QString::fromStdString(vantorel::test::sourceDir()) + "/tests/renderer/golden/default_view.png";
    QDir().mkpath("test-output");
    actual.save("test-output/default_view.png");
    if (std::getenv("VANTOREL_UPDATE_GOLDEN")) {
        ASSERT_TRUE(actual.save(reference));
        GTEST_SKIP() << "reference rewritten: " << reference.toStdString();
    }
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB888);
    ASSERT_FALSE(expected.isNull()) << "missing reference " << reference.toStdString();
    ASSERT_EQ(expected.size(), actual.size());
    EXPECT_GE(psnr(actual, expected), 40.0) << "actual image: " << QDir::current().absoluteFilePath("test-output/default_view.png").toStdString();
}

// The model path against the render objects': the pistol's own mesh, written as a glTF whose two nodes
// (a turned and moved parent, a scaled child) put back what its vertices were moved by, with a
// constant material, drawn as --model; and the same mesh file as a render object with the same
// values through a Deferred_Constant material, placed where the model stands. The same picture.
class ModelLikeness : public vantorel::test::SceneFixture<480, 270> {};

TEST_F(ModelLikeness, AGltfModelDrawsAsTheSameGeometryAsARenderObject)
{
    using namespace scenegen;
    QTemporaryDir dir;
    ModelImport pistol;
    std::string error;
    ASSERT_TRUE(pistol.read("data/meshes/raygun.glb", error)) << error;
    ASSERT_EQ(pistol.primitives.size(), 1u);

    const glm::mat4 turn = glm::translate(glm::mat4(1.0f), glm::vec3(3.0f, -2.0f, 1.0f))
        * glm::mat4_cast(glm::angleAxis(glm::radians(30.0f), glm::normalize(glm::vec3(1.0f, 1.0f, 0.0f))));
    const glm::mat4 grow = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
    const glm::mat4 undo = glm::inverse(turn * grow);
    MeshData moved;
    for (const ::MeshVertex &v : pistol.primitives[0].vertices)
        moved.addVertex({glm::vec3(undo * glm::vec4(glm::make_vec3(v.position), 1.0f)),
                         glm::normalize(glm::mat3(undo) * glm::make_vec3(v.normal)), glm::make_vec2(v.uv)});
    const std::vector<std::uint32_t> &indices = pistol.primitives[0].indices;
    for (std::size_t i = 0; i < indices.size(); i += 3)
        moved.addTriangle(indices[i], indices[i + 1], indices[i + 2]);
    GltfWriter writer;
    GltfMaterial paint;
    paint.baseColorFactor = glm::vec4(0.8f, 0.3f, 0.2f, 1.0f);
    paint.metallicFactor = 0.4f;
    paint.roughnessFactor = 0.35f;
    GltfNode child;
    child.name = "child";
    child.mesh = writer.addMesh("pistol", {{moved, writer.addMaterial(paint), false}});
    child.scale = glm::vec3(2.0f);
    GltfNode parent;
    parent.name = "parent";
    parent.translation = glm::vec3(3.0f, -2.0f, 1.0f);
    parent.rotation = glm::angleAxis(glm::radians(30.0f), glm::normalize(glm::vec3(1.0f, 1.0f, 0.0f)));
    parent.children = {writer.addNode(child)};
    writer.roots = {writer.addNode(parent)};
    const QString model = dir.filePath("pistol.glb");
    vantorel::test::writeFile(model, writer.glb());

    SceneCapture withModel;
    std::string problem;
    withModel.renderer.modelImport = ModelImport::fromFile(model.toStdString(), problem);
    ASSERT_TRUE(withModel.renderer.modelImport) << problem;
    ASSERT_TRUE(withModel.setup(480, 270));
    ASSERT_TRUE(withModel.frameModel());
    withModel.drawFrame();
    const QImage fromModel = withModel.image();

    const QString material = dir.filePath("paint.material");
    vantorel::test::writeFile(material, "<Material><Type>Deferred_Constant</Type>"
                                        "<Vert>data/shaders/geometry.vert</Vert><Frag>data/shaders/geometry_constant.frag</Frag>"
                                        "<aldeboColor>0.8 0.3 0.2</aldeboColor><roughness>0.35</roughness>"
                                        "<metallic>0.4</metallic></Material>");
    const QString object = dir.filePath("pistol.renderObject");
    vantorel::test::writeFile(object, "<RenderObject><Mesh>data/meshes/raygun.glb</Mesh><Material>"
                                          + material.toStdString() + "</Material></RenderObject>");
    RenderObject asObject;
    ASSERT_TRUE(asObject.load(object.toLocal8Bit().constData(), false));
    RenderObject &cerberus = scene->renderer.cerberus;
    Mesh *const mesh = cerberus.mesh;
    Material *const shared = cerberus.material;
    const glm::mat4 place = cerberus.model;
    cerberus.mesh = asObject.mesh;
    cerberus.material = asObject.material;
    cerberus.model = withModel.renderer.userModel->model;
    scene->camera.position = withModel.camera.position;
    scene->camera.orientation = withModel.camera.orientation;
    scene->drawFrame();
    const QImage fromObject = scene->image();
    cerberus.mesh = mesh;
    cerberus.material = shared;
    cerberus.model = place;
    scene->setPose(SceneLayout::kStartPosition, 0.0f, 0.0f);

    const double likeness = psnr(fromModel, fromObject);
    std::printf("model against the render object: %.1f dB\n", likeness);
    EXPECT_GE(likeness, 45.0);
}

} // namespace
