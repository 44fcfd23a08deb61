// The frame's targets as vantorel-render --view writes them, from views where the value is known:
// the grid's constant materials, a sphere seen from the front, the sky, and the combine pass's sum.
#include "SceneFixture.h"

#include "renderer/FrameViews.h"
#include "texcontainer/Srgb.h"

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <set>

namespace {

using View = FrameViews::View;

constexpr int kSide = 161; // odd: the centre pixel lies on the view axis

class FrameViewsTest : public vantorel::test::SceneFixture<kSide, kSide> {
protected:
    void TearDown() override { scene->setPose(SceneLayout::kStartPosition, 0, 0); }

    static glm::vec3 gridCentre(int i, int j)
    {
        return {float(i * SceneLayout::kGridSpacing), float(j * SceneLayout::kGridSpacing), 0.0f};
    }
    // Focal length in pixels of the square view.
    static double focal() { return kSide / 2.0 / std::tan(SceneLayout::kFieldOfView / 2.0 * M_PI / 180.0); }

    static int grey(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)); }
    static int grey16(const QImage &image, int x, int y)
    {
        return reinterpret_cast<const std::uint16_t *>(image.constScanLine(y))[x];
    }
    static glm::dvec3 rgb(const QImage &image, int x, int y)
    {
        const QRgb p = image.pixel(x, y);
        return {qRed(p), qGreen(p), qBlue(p)};
    }
    static glm::dvec3 decodedNormal(const QImage &image, int x, int y) { return rgb(image, x, y) / 255.0 * 2.0 - 1.0; }
    static glm::dvec3 linear(const QImage &image, int x, int y)
    {
        const glm::dvec3 c = rgb(image, x, y) / 255.0;
        return {texcontainer::srgbToLinear(float(c.r)), texcontainer::srgbToLinear(float(c.g)),
                texcontainer::srgbToLinear(float(c.b))};
    }
};

TEST_F(FrameViewsTest, NamesFindTheirViews)
{
    for (View view : FrameViews::all())
        EXPECT_EQ(FrameViews::find(FrameViews::name(view)), view) << FrameViews::name(view);
    EXPECT_EQ(FrameViews::find("diffuse-light"), View::DiffuseLight);
    for (const char *bad : {"", "all", "Final", "diffuse", "depth "})
        EXPECT_FALSE(FrameViews::find(bad)) << bad;
}

// The passes' outputs give every view once, the picture last, as the output is written last.
TEST_F(FrameViewsTest, EveryViewOnceInTheOrderThePassesWriteThem)
{
    const std::set<View> seen(FrameViews::all().begin(), FrameViews::all().end());
    EXPECT_EQ(FrameViews::all().size(), FrameViews::kCount);
    EXPECT_EQ(seen.size(), FrameViews::kCount);
    EXPECT_EQ(FrameViews::all().back(), View::Final);
    EXPECT_EQ(FrameViews::all().front(), View::Albedo);
}

TEST_F(FrameViewsTest, EveryViewIsTheFrameSizeInItsEncoding)
{
    scene->drawFrame();
    for (View view : FrameViews::all()) {
        SCOPED_TRACE(FrameViews::name(view));
        const QImage image = FrameViews::read(*scene, view);
        EXPECT_EQ(image.size(), QSize(kSide, kSide));
        const QImage::Format expected = view == View::Depth ? QImage::Format_Grayscale16
            : view == View::Roughness || view == View::Metallic || view == View::Occlusion
            ? QImage::Format_Grayscale8
            : QImage::Format_RGB888;
        EXPECT_EQ(image.format(), expected);
    }
    EXPECT_EQ(FrameViews::read(*scene, View::Final), scene->image());
}

// Each sphere filling the view from 0.1 in front of it: the centre pixel faces the camera, where
// the normal barely turns across the pixel, so the stored roughness is the material's (with the
// geometry pass's widening, a fraction of a code here, and its floor).
TEST_F(FrameViewsTest, GridSphereCentresHoldTheirMaterials)
{
    constexpr double kGap = 0.1; // camera to surface
    const double footprint = kGap / focal();
    const double widening = 2.0 / M_PI * 2.0 * footprint * footprint; // 2 sigma^2 (|dn/dx|^2 + |dn/dy|^2)
    const int n = SceneLayout::kGridSize;
    const int c = kSide / 2;
    struct Sphere {
        int i, j;
    };
    for (const Sphere s : {Sphere{0, 0}, Sphere{0, 1}, Sphere{3, 7}, Sphere{6, 2}, Sphere{10, 10}, Sphere{10, 0},
                           Sphere{1, 5}}) {
        SCOPED_TRACE(testing::Message() << "row " << s.i << ", column " << s.j);
        scene->setPose(QVector3D(gridCentre(s.i, s.j).x, gridCentre(s.i, s.j).y, float(1.0 + kGap)), 0, 0);
        scene->drawFrame();

        const double r = double(s.j) / n;
        const double expectedRoughness = std::max(std::pow(std::pow(r, 4.0) + widening, 0.25), 0.08);
        EXPECT_NEAR(grey(FrameViews::read(*scene, View::Roughness), c, c), expectedRoughness * 255.0, 0.6);
        EXPECT_EQ(grey(FrameViews::read(*scene, View::Metallic), c, c), std::lround(255.0 * s.i / n));
        EXPECT_EQ(grey(FrameViews::read(*scene, View::Occlusion), c, c), 255);
        EXPECT_EQ(rgb(FrameViews::read(*scene, View::Albedo), c, c), glm::dvec3(255, 0, 0));
        const glm::dvec3 normal = decodedNormal(FrameViews::read(*scene, View::Normal), c, c);
        EXPECT_NEAR(normal.x, 0.0, 1.5 / 255);
        EXPECT_NEAR(normal.y, 0.0, 1.5 / 255);
        EXPECT_NEAR(normal.z, 1.0, 1.5 / 255);
        const double near = SceneLayout::kNearPlane, far = SceneLayout::kFarPlane;
        EXPECT_NEAR(grey16(FrameViews::read(*scene, View::Depth), c, c), (kGap - near) / (far - near) * 65535.0,
                    1.0);
    }
}

// A sphere three units in front: at every pixel on it the normal is the one of the ray's hit on
// a unit sphere, so it points back at the camera and up in the picture's upper half.
TEST_F(FrameViewsTest, NormalsOfASphereFacingTheCameraPointAtIt)
{
    const glm::dvec3 centre = gridCentre(5, 5);
    const glm::dvec3 eye = centre + glm::dvec3(0, 0, 3);
    scene->setPose(QVector3D(float(eye.x), float(eye.y), float(eye.z)), 0, 0);
    scene->drawFrame();
    const QImage normals = FrameViews::read(*scene, View::Normal);
    const QImage depth = FrameViews::read(*scene, View::Depth);
    const double f = focal();
    int checked = 0;
    for (int y = 0; y < kSide; y += 4)
        for (int x = 0; x < kSide; x += 4) {
            // Ray through the pixel centre, top row first.
            const glm::dvec3 d = glm::normalize(glm::dvec3(x + 0.5 - kSide / 2.0, kSide / 2.0 - y - 0.5, -f));
            const glm::dvec3 o = eye - centre;
            const double b = glm::dot(o, d), disc = b * b - (glm::dot(o, o) - 1.0);
            if (disc < 0.15) // off the sphere, or too near its outline for the tessellation
                continue;
            const glm::dvec3 expected = o + d * (-b - std::sqrt(disc));
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const glm::dvec3 n = decodedNormal(normals, x, y);
            EXPECT_LT(glm::length(n - expected), 0.03) << n.x << " " << n.y << " " << n.z;
            EXPECT_GT(glm::dot(n, -d), 0.0);
            EXPECT_LT(grey16(depth, x, y), 65535);
            ++checked;
        }
    EXPECT_GT(checked, 200);
}

// Looking up from the start, the top row is sky: no geometry, so every G-buffer and light view holds its clear
// value, depth is the far plane, and only the HDR target and the picture show the sky.
TEST_F(FrameViewsTest, SkyIsDepthOneAndEmptyTargets)
{
    scene->setPose(SceneLayout::kStartPosition, 0, 45);
    scene->drawFrame();
    const int y = 0;
    for (int x = 0; x < kSide; x += 8) {
        SCOPED_TRACE(x);
        EXPECT_EQ(grey16(FrameViews::read(*scene, View::Depth), x, y), 65535);
        EXPECT_EQ(grey(FrameViews::read(*scene, View::Roughness), x, y), 0);
        EXPECT_EQ(grey(FrameViews::read(*scene, View::Metallic), x, y), 0);
        EXPECT_EQ(rgb(FrameViews::read(*scene, View::Albedo), x, y), glm::dvec3(0));
        EXPECT_EQ(rgb(FrameViews::read(*scene, View::Normal), x, y), glm::dvec3(128));
        EXPECT_EQ(rgb(FrameViews::read(*scene, View::DiffuseLight), x, y), glm::dvec3(0));
        EXPECT_EQ(rgb(FrameViews::read(*scene, View::SpecularLight), x, y), glm::dvec3(0));
        const glm::dvec3 sky = rgb(FrameViews::read(*scene, View::Hdr), x, y);
        EXPECT_GT(sky.b, sky.r) << "a blue sky";
    }
}

// The combine pass writes base colour x diffuse light + specular light to the HDR target: the
// views, decoded, add up to the HDR view wherever none of them is clipped. Covers the textured
// showcase objects, whose base colours are not 0 or 1 (an sRGB-decoded read of the albedo target
// would not add up).
TEST_F(FrameViewsTest, LightViewsAddUpToTheHdrView)
{
    for (const glm::vec3 eye : {glm::vec3(SceneLayout::kStartPosition.x(), SceneLayout::kStartPosition.y(),
                                          SceneLayout::kStartPosition.z()),
                                glm::vec3(-6, 1.5f, 6)}) {
        SCOPED_TRACE(testing::Message() << "camera at " << eye.x << ", " << eye.y << ", " << eye.z);
        scene->setPose(QVector3D(eye.x, eye.y, eye.z), 0, 0);
        scene->drawFrame();
        const QImage albedo = FrameViews::read(*scene, View::Albedo);
        const QImage diffuse = FrameViews::read(*scene, View::DiffuseLight);
        const QImage specular = FrameViews::read(*scene, View::SpecularLight);
        const QImage hdr = FrameViews::read(*scene, View::Hdr);
        const QImage depth = FrameViews::read(*scene, View::Depth);
        int checked = 0, midTones = 0;
        double worst = 0.0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const glm::dvec3 a = linear(albedo, x, y), d = linear(diffuse, x, y), s = linear(specular, x, y),
                                 h = linear(hdr, x, y);
                const auto clipped = [](const glm::dvec3 &v) { return std::max({v.r, v.g, v.b}) > 0.95; };
                if (grey16(depth, x, y) == 65535 || clipped(d) || clipped(s) || clipped(h))
                    continue;
                // Each term is an 8-bit sRGB code: up to half a code, at most 0.0045 in linear terms.
                const glm::dvec3 error = glm::abs(a * d + s - h);
                worst = std::max({worst, error.r, error.g, error.b});
                ++checked;
                const QRgb p = albedo.pixel(x, y);
                midTones += qGreen(p) > 40 && qGreen(p) < 215;
            }
        EXPECT_GT(checked, 1000);
        EXPECT_GT(midTones, 100);
        EXPECT_LT(worst, 0.016);
    }
}

} // namespace
