// Whole frames checked as images: the white furnace and the golden image of the default view.
#include "CubeSampler.h"
#include "SceneFixture.h"

#include "assets/Material.h"
#include "gpu/GlName.h"
#include "renderer/SceneLayout.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QImage>

#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstdlib>

namespace {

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

double psnr(const QImage &a, const QImage &b)
{
    double sum = 0.0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *pa = a.constScanLine(y), *pb = b.constScanLine(y);
        for (int x = 0; x < a.width() * 3; ++x) {
            const double d = double(pa[x]) - double(pb[x]);
            sum += d * d;
        }
    }
    const double mse = sum / (double(a.width()) * a.height() * 3);
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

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

} // namespace
