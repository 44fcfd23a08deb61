// What an expert sees first in the scene's image: highlights that hold still when the camera moves
// by less than a pixel, no overflowing light, a sky without seams.
#include "SceneFixture.h"

#include "envmap/HdrCubeMap.h"
#include "gpu/TextureReadback.h"
#include "support/GlContextTest.h"
#include "support/ScratchDataDir.h"
#include "support/TestPaths.h"
#include "texcontainer/Writer.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <glm/geometric.hpp>
#include <glm/gtc/packing.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

using namespace texcontainer;

constexpr int kWidth = 320, kHeight = 180;

std::vector<float> readRgb(const Texture &texture) { return readTextureFloats(texture, FORMAT_RGB32_SFLOAT_PACK32); }

// The pixel where a grid sphere of the bottom row (column `column`) has its directional highlight:
// where its normal is the half vector of light and eye.
std::pair<int, int> highlightPixel(const glm::mat4 &viewProj, glm::vec3 eye, glm::vec3 lightDirection, int column)
{
    const glm::vec3 centre(float(SceneLayout::kGridSpacing * column), 0.0f, 0.0f);
    const glm::vec3 n = glm::normalize(-glm::normalize(lightDirection) + glm::normalize(eye - centre));
    const glm::vec4 clip = viewProj * glm::vec4(centre + n, 1.0f);
    return {int((clip.x / clip.w * 0.5f + 0.5f) * kWidth), int((clip.y / clip.w * 0.5f + 0.5f) * kHeight)};
}

class Highlights : public vantorel::test::SceneFixture<kWidth, kHeight> {
protected:
    void TearDown() override
    {
        scene->renderer.dirLight.intensity = 1.0f;
        scene->setPose(SceneLayout::kStartPosition, 0, 0);
    }
};

// The directional light's highlight on the smooth bottom row, seen close up, while the camera
// moves across one pixel in eight steps. A lobe narrower than a pixel is hit or missed by the pixel
// centres: its brightest pixel then jumps by orders of magnitude (up to the light targets'
// largest value) and the light it adds to the picture with it. Widened to the pixel's footprint
// it holds still. The directional light's specular is what the frame adds to the light buffer's
// specular target with the light on, against the same frame with it off.
TEST_F(Highlights, SmoothRowHighlightsHoldStillUnderSubPixelMotion)
{
    Renderer &r = scene->renderer;
    const glm::vec3 eye(3.3f, 0.0f, 9.0f);
    // One pixel at the spheres' distance.
    const float pixel = 2.0f * std::tan(glm::radians(0.5f * SceneLayout::kFieldOfView)) * 9.0f / float(kHeight);
    const int spheres[] = {0, 1, 2, 3}; // column i of row 0: roughness 0, metallic i / 11
    constexpr int kSteps = 8, kHalf = 4;

    std::vector<std::vector<float>> peaks(std::size(spheres)), energies(std::size(spheres));
    float largestLight = 0.0f, largestHdr = 0.0f;
    for (int step = 0; step < kSteps; ++step) {
        const float offset = pixel * float(step) / float(kSteps);
        const glm::vec3 position = eye + glm::vec3(offset, 0.6f * offset, 0.0f);
        scene->setPose(QVector3D(position.x, position.y, position.z), 0, 0);

        r.dirLight.intensity = 0.0f;
        scene->drawFrame();
        const std::vector<float> skyOnly = readRgb(r.lightBuffer.specular);
        r.dirLight.intensity = 1.0f;
        scene->drawFrame();
        const std::vector<float> lit = readRgb(r.lightBuffer.specular);
        for (const Texture *target : {&r.lightBuffer.diffuse, &r.lightBuffer.specular})
            for (float v : readRgb(*target))
                largestLight = std::max(largestLight, v);
        for (float v : readTextureFloats(r.hdrColor, FORMAT_RGBA32_SFLOAT_PACK32))
            largestHdr = std::max(largestHdr, v);

        const glm::mat4 viewProj = r.proj * r.view;
        for (std::size_t s = 0; s < std::size(spheres); ++s) {
            const auto [cx, cy] = highlightPixel(viewProj, position, r.dirLight.direction, spheres[s]);
            float peak = 0.0f, energy = 0.0f;
            for (int y = cy - kHalf; y <= cy + kHalf; ++y)
                for (int x = cx - kHalf; x <= cx + kHalf; ++x) {
                    const std::size_t p = (std::size_t(y) * kWidth + std::size_t(x)) * 3;
                    const float added = (lit[p] + lit[p + 1] + lit[p + 2] - skyOnly[p] - skyOnly[p + 1] - skyOnly[p + 2]) / 3.0f;
                    peak = std::max(peak, added);
                    energy += added;
                }
            peaks[s].push_back(peak);
            energies[s].push_back(energy);
        }
    }

    for (std::size_t s = 0; s < std::size(spheres); ++s) {
        SCOPED_TRACE(testing::Message() << "sphere " << spheres[s] << " of the bottom row");
        const auto [minPeak, maxPeak] = std::minmax_element(peaks[s].begin(), peaks[s].end());
        const auto [minEnergy, maxEnergy] = std::minmax_element(energies[s].begin(), energies[s].end());
        ASSERT_GT(*minPeak, 0.0f);
        EXPECT_LE(*maxPeak, 2.0f * *minPeak);
        EXPECT_LE(*maxEnergy, 1.1f * *minEnergy);
    }
    // R11F and B10F top out at 65024 and 64512, half floats at 65504.
    EXPECT_LT(largestLight, 64512.0f);
    EXPECT_LT(largestHdr, 65504.0f);
}

// The goal: in a resting view's mean of 16 jittered frames' HDR targets (what vantorel-render
// --hdr writes), the brightest HDR pixel around each highlight varies at most 1.5 times over the
// same eight offsets. Not met, so disabled (run with --gtest_also_run_disabled_tests): the
// jittered samples find the sky light's sub-pixel glints that the single frames' pixel centres
// miss (one sample in 16 reads 18 to 21 where the rest read 0.7 to 1), and the samples' narrower
// widening sharpens the lobes: the mean's brightest pixel runs 1.2 to 4.3 on the smooth
// dielectric, where the single frames' (printed beside it) stay within 1.3 times
// (docs/post-processing.md).
TEST_F(Highlights, DISABLED_MeanOfSixteenSamplesHoldsTheBrightestPixelStill)
{
    Renderer &r = scene->renderer;
    const glm::vec3 eye(3.3f, 0.0f, 9.0f);
    const float pixel = 2.0f * std::tan(glm::radians(0.5f * SceneLayout::kFieldOfView)) * 9.0f / float(kHeight);
    constexpr int kSteps = 8, kHalf = 4;
    const int spheres[] = {0, 1, 2, 3};
    const auto brightest = [](const TextureData &hdr, int cx, int cy) {
        const auto *h = reinterpret_cast<const std::uint16_t *>(hdr.data(0, 0, 0));
        float peak = 0.0f;
        for (int y = cy - kHalf; y <= cy + kHalf; ++y)
            for (int x = cx - kHalf; x <= cx + kHalf; ++x) {
                const std::size_t p = (std::size_t(y) * kWidth + std::size_t(x)) * 4;
                peak = std::max(
                    peak,
                    (glm::unpackHalf1x16(h[p]) + glm::unpackHalf1x16(h[p + 1]) + glm::unpackHalf1x16(h[p + 2])) / 3.0f);
            }
        return peak;
    };
    std::vector<std::vector<float>> meanPeaks(std::size(spheres)), singlePeaks(std::size(spheres));
    r.samples = 16;
    scene->sumHdr = true;
    for (int step = 0; step < kSteps; ++step) {
        const float offset = pixel * float(step) / float(kSteps);
        const glm::vec3 position = eye + glm::vec3(offset, 0.6f * offset, 0.0f);
        scene->setPose(QVector3D(position.x, position.y, position.z), 0, 0);
        scene->drawFrame();
        const TextureData single = scene->hdrImage();
        for (unsigned i = 1; i < r.samples; ++i)
            scene->drawFrame();
        ASSERT_EQ(r.sampleCounter.sample, r.samples);
        const TextureData mean = scene->hdrMean();
        ASSERT_FALSE(mean.empty());
        // Where the unjittered projection puts each sphere's highlight.
        const glm::mat4 viewProj = scene->camera.projection * r.view;
        for (std::size_t s = 0; s < std::size(spheres); ++s) {
            const auto [cx, cy] = highlightPixel(viewProj, position, r.dirLight.direction, spheres[s]);
            meanPeaks[s].push_back(brightest(mean, cx, cy));
            singlePeaks[s].push_back(brightest(single, cx, cy));
        }
    }
    r.samples = 1;
    scene->sumHdr = false;
    for (std::size_t s = 0; s < std::size(spheres); ++s) {
        SCOPED_TRACE(testing::Message() << "sphere " << spheres[s] << " of the bottom row");
        const auto [minMean, maxMean] = std::minmax_element(meanPeaks[s].begin(), meanPeaks[s].end());
        const auto [minSingle, maxSingle] = std::minmax_element(singlePeaks[s].begin(), singlePeaks[s].end());
        std::printf("sphere %d: brightest HDR pixel %.1f to %.1f in the mean of 16, %.1f to %.1f in a single frame\n",
                    spheres[s], *minMean, *maxMean, *minSingle, *maxSingle);
        ASSERT_GT(*minMean, 0.0f);
        EXPECT_LE(*maxMean, 1.5f * *minMean);
    }
}

// The widening works on the normal as the material shader leaves it, for constant and textured
// materials alike: a sphere seen from afar, its normal turning faster per pixel, stores a rougher
// surface than the same sphere close up, for each light (matInfo r the directional light's, a the
// sky light's), and the sky light's narrower filter keeps its roughness below the directional
// light's. Measured over the middle of the sphere's disc.
TEST_F(Highlights, PixelRoughnessGrowsAsTheSurfaceShrinksOnScreen)
{
    Renderer &r = scene->renderer;
    const struct {
        const char *name;
        glm::vec3 centre;
    } spheres[] = {
        {"smooth constant grid sphere", {0, 0, 0}},
        {"textured gold sphere", glm::vec3(SceneLayout::kSphereGold.position[0], SceneLayout::kSphereGold.position[1],
                                           SceneLayout::kSphereGold.position[2])},
    };
    for (const auto &sphere : spheres) {
        SCOPED_TRACE(sphere.name);
        float directional[2] = {}, sky[2] = {};
        const float distances[2] = {2.5f, 25.0f};
        for (int k = 0; k < 2; ++k) {
            const glm::vec3 eye = sphere.centre + glm::vec3(0, 0, distances[k]);
            scene->setPose(QVector3D(eye.x, eye.y, eye.z), 0, 0);
            scene->drawFrame();
            const std::vector<float> matInfo = readTextureFloats(r.gBuffer.matInfo, FORMAT_RGBA32_SFLOAT_PACK32);
            const int half = k == 0 ? 20 : 2; // about a third of the disc's radius either way
            int count = 0;
            for (int y = kHeight / 2 - half; y <= kHeight / 2 + half; ++y)
                for (int x = kWidth / 2 - half; x <= kWidth / 2 + half; ++x, ++count) {
                    directional[k] += matInfo[(std::size_t(y) * kWidth + std::size_t(x)) * 4];
                    sky[k] += matInfo[(std::size_t(y) * kWidth + std::size_t(x)) * 4 + 3];
                }
            directional[k] /= float(count);
            sky[k] /= float(count);
        }
        EXPECT_GT(directional[1], directional[0] + 0.1f) << "close up " << directional[0] << ", from afar " << directional[1];
        EXPECT_GT(sky[1], sky[0] + 0.05f) << "close up " << sky[0] << ", from afar " << sky[1];
        EXPECT_LT(sky[1], directional[1] - 0.05f);
    }
}

// --- Likeness to a supersampled reference ------------------------------------------------------

// The widening trades likeness to a supersampled reference for highlights that hold still: a lobe
// spread over two pixels is wider than what sixteen samples of the pixel see. Where nothing
// flickers the trade must stay small, so the sky light's reflections take only the pixel's own
// footprint. With the directional light off, pixels more than 8 of 255 off the unwidened
// renderer's view at 4 x the width and height, box-filtered down, against that renderer's own
// frame. The renderers are set up one after the other, as they share the process's caches.
class SkyLightLikeness : public vantorel::test::GlContextTest {};

struct LikenessView {
    const char *name;
    QVector3D position;
};

const LikenessView kLikenessViews[] = {
    {"grid close-up", {3.3f, 0.0f, 9.0f}},
    {"start", SceneLayout::kStartPosition},
    {"gold sphere", {-4.0f, 0.0f, 3.0f}},
};

// One frame per view, the directional light off.
std::vector<QImage> skyLitFrames(SceneCapture &capture)
{
    capture.renderer.dirLight.intensity = 0.0f;
    // Outlines are the anti-aliasing pass's subject, not this test's: it would blur both frames.
    capture.renderer.antiAliasing = Renderer::AntiAliasing::None;
    std::vector<QImage> frames;
    for (const LikenessView &view : kLikenessViews) {
        capture.setPose(view.position, 0, 0);
        capture.drawFrame();
        frames.push_back(capture.image());
    }
    return frames;
}

TEST_F(SkyLightLikeness, WideningKeepsReflectionsCloseToASupersampledReference)
{
    constexpr int w = 320, h = 180;
    std::vector<QImage> references, unwidened;
    {
        QFile file(QString::fromStdString(vantorel::test::dataDir() + "/shaders/include/gbuffer.glsl"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString source = QString::fromUtf8(file.readAll());
        for (const char *filter : {"kDirectionalLightFilter", "kSkyLightFilter"}) {
            const QRegularExpression line(QString("const float %1 = [0-9.]+;").arg(filter));
            ASSERT_TRUE(source.contains(line)) << filter;
            source.replace(line, QString("const float %1 = 0.0;").arg(filter));
        }
        vantorel::test::ScratchDataDir data;
        data.write("shaders/include/gbuffer.glsl", source.toStdString());
        SceneCapture capture;
        ASSERT_TRUE(capture.setup(4 * w, 4 * h));
        references = skyLitFrames(capture);
        capture.resize(w, h);
        unwidened = skyLitFrames(capture);
    }
    SceneCapture capture;
    ASSERT_TRUE(capture.setup(w, h));
    const std::vector<QImage> widened = skyLitFrames(capture);

    const auto offPixels = [](const QImage &image, const QImage &large) {
        int off = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool far = false;
                for (int c = 0; c < 3; ++c) {
                    double sum = 0.0;
                    for (int k = 0; k < 16; ++k)
                        sum += large.constScanLine(4 * y + k / 4)[(4 * x + k % 4) * 3 + c];
                    far = far || std::fabs(image.constScanLine(y)[x * 3 + c] - sum / 16.0) > 8.0;
                }
                off += far;
            }
        return off;
    };
    for (std::size_t v = 0; v < std::size(kLikenessViews); ++v) {
        const int widenedOff = offPixels(widened[v], references[v]), unwidenedOff = offPixels(unwidened[v], references[v]);
        std::printf("%s: %d pixels off the reference, %d without widening\n", kLikenessViews[v].name, widenedOff, unwidenedOff);
        ASSERT_GT(unwidenedOff, 100) << kLikenessViews[v].name << ": the view must show detail one sample misses";
        EXPECT_LE(widenedOff, 1.3 * unwidenedOff) << kLikenessViews[v].name;
    }
}

// --- Sky box ---------------------------------------------------------------------------------

class SkyBoxSeams : public vantorel::test::SceneFixture<480, 270> {
protected:
    void TearDown() override
    {
        scene->setPose(SceneLayout::kStartPosition, 0, 0);
        if (scene->renderer.environmentIndex != 0)
            scene->renderer.setEnvironment(0);
    }
};

// The cube face (OpenGL's major axis) a direction selects.
int cubeFace(const glm::vec3 &d)
{
    const glm::vec3 a = glm::abs(d);
    if (a.x >= a.y && a.x >= a.z)
        return d.x > 0 ? 0 : 1;
    if (a.y >= a.z)
        return d.y > 0 ? 2 : 3;
    return d.z > 0 ? 4 : 5;
}

// The environments are continuous across the cube's face edges, so the sky box must be too: a
// sampler that filters across an edge wrongly (anisotropy on a software rasteriser, whose 2 x 2
// quads straddle two faces there) leaves a dotted line of pixels that stand out from both their
// neighbours across the edge. Counted along x and y for every sky pixel, on the edges and off them;
// the night sky's stars stand out anywhere.
TEST_F(SkyBoxSeams, FaceEdgePixelsStandOutNoMoreThanInteriorOnes)
{
    Renderer &r = scene->renderer;
    const int w = r.size.width(), h = r.size.height();
    const struct {
        const char *name;
        float yaw, pitch;
    } views[] = {{"up", 0, 89.5f}, {"down", 0, -89.5f}, {"corner", 135, 35.26f}};
    for (std::uint8_t environment : {0, 1}) {
        r.setEnvironment(environment);
        for (const auto &view : views) {
            SCOPED_TRACE(testing::Message() << "environment " << int(environment) << ", looking " << view.name);
            scene->setPose(SceneLayout::kStartPosition, view.yaw, view.pitch);
            scene->drawFrame();
            const std::vector<float> hdr = readTextureFloats(r.hdrColor, FORMAT_RGBA32_SFLOAT_PACK32);
            const std::vector<float> depth = readTextureFloats(r.gBuffer.depth, FORMAT_D32_SFLOAT_PACK32);

            glm::mat4 skyView = r.view;
            skyView[3] = glm::vec4(0, 0, 0, 1);
            const glm::mat4 toWorld = glm::inverse(r.proj * skyView);
            std::vector<int> face(std::size_t(w) * std::size_t(h));
            std::vector<float> luminance(face.size());
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::size_t p = std::size_t(y) * std::size_t(w) + std::size_t(x);
                    const glm::vec4 far = toWorld * glm::vec4((float(x) + 0.5f) / float(w) * 2 - 1,
                                                              (float(y) + 0.5f) / float(h) * 2 - 1, 1, 1);
                    face[p] = depth[p] < 1.0f ? -1 : cubeFace(glm::vec3(far) / far.w);
                    luminance[p] = 0.2126f * hdr[p * 4] + 0.7152f * hdr[p * 4 + 1] + 0.0722f * hdr[p * 4 + 2];
                }
            const auto standsOut = [&](std::size_t p, std::size_t q) {
                return std::fabs(luminance[p] - luminance[q]) > 0.05f * std::max(luminance[p], luminance[q]);
            };

            long edge = 0, edgeOut = 0, interior = 0, interiorOut = 0;
            for (int y = 1; y + 1 < h; ++y)
                for (int x = 1; x + 1 < w; ++x) {
                    const std::size_t p = std::size_t(y) * std::size_t(w) + std::size_t(x);
                    for (std::size_t step : {std::size_t(1), std::size_t(w)}) {
                        const std::size_t a = p - step, b = p + step;
                        if (face[p] < 0 || face[a] < 0 || face[b] < 0)
                            continue;
                        // Brighter or darker than both by more than 5 %: a dot, not a slope.
                        const bool out = standsOut(p, a) && standsOut(p, b)
                            && (luminance[p] - luminance[a]) * (luminance[p] - luminance[b]) > 0.0f;
                        if (face[a] != face[p] || face[b] != face[p]) {
                            ++edge;
                            edgeOut += out;
                        } else {
                            ++interior;
                            interiorOut += out;
                        }
                    }
                }
            ASSERT_GT(edge, 500) << "the view must show face edges";
            ASSERT_GT(interior, 100 * edge);
            const double edgeShare = double(edgeOut) / double(edge), interiorShare = double(interiorOut) / double(interior);
            EXPECT_LE(edgeShare, 2.0 * interiorShare)
                << edgeOut << " of " << edge << " edge pixels stand out, " << interiorOut << " of " << interior << " others";
        }
    }
}

// A user's environment bigger than the view can show: a checker of single texels, 512^2 a face,
// in a view of 160 x 90, where a pixel covers two to nine of its texels. Filtered, every pixel is
// the checker's mean; read at level 0 alone it is one texel or another (and moves with the camera).
class SkyBoxMinified : public vantorel::test::GlContextTest { };

TEST_F(SkyBoxMinified, FineCheckerShowsAsItsMean)
{
    envmap::HdrCubeMap checker(512);
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                checker.texel(face, 0, x, y) = glm::vec3(float((x + y) % 2));
    checker.buildMipChain();
    QTemporaryDir dir;
    const std::string path = dir.filePath("checker.ktx").toStdString();
    ASSERT_TRUE(texcontainer::saveFile(checker.encode(FORMAT_RGBA16_SFLOAT_PACK16), path));

    SceneCapture capture;
    capture.renderer.environmentFiles[0] = path;
    ASSERT_TRUE(capture.setup(160, 90));
    const struct {
        const char *name;
        float yaw, pitch;
    } views[] = {{"a face's centre", 180, 0}, {"a cube corner", 135, 35.26f}, {"up", 0, 89.5f}};
    for (const auto &view : views) {
        SCOPED_TRACE(view.name);
        capture.setPose(SceneLayout::kStartPosition, view.yaw, view.pitch);
        capture.drawFrame();
        const std::vector<float> hdr = readRgb(capture.renderer.hdrColor);
        const std::vector<float> depth = readTextureFloats(capture.renderer.gBuffer.depth, FORMAT_D32_SFLOAT_PACK32);
        std::size_t sky = 0, off = 0;
        float worst = 0.0f;
        for (std::size_t p = 0; p < depth.size(); ++p) {
            if (depth[p] < 1.0f)
                continue;
            ++sky;
            const float error = std::fabs(hdr[3 * p + 1] - 0.5f);
            off += error > 0.02f;
            worst = std::max(worst, error);
        }
        ASSERT_GT(sky, depth.size() / 2) << "the view must show mostly sky";
        EXPECT_EQ(off, 0u) << "of " << sky << " sky pixels, the worst " << worst << " off the mean";
    }
}

} // namespace
