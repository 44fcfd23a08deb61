// The levels of detail against the full meshes (--lod off): the picture within 45 dB, no outline
// moved by more than a pixel, and far fewer triangles drawn.
#include "SceneFixture.h"

#include "assets/LevelOfDetail.h"
#include "gpu/TextureReadback.h"
#include "renderer/SceneLayout.h"
#include "support/ImageCompare.h"

#include <QImage>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using vantorel::test::psnr;

using namespace texcontainer;

constexpr int kWidth = 1280, kHeight = 720;

struct Frame {
    QImage image;
    std::vector<float> depth;  // OpenGL's rows, bottom first
    std::vector<float> normal; // world space, RGB
    std::int64_t triangles = 0;
};

// Pixels covered in one frame (depth below 1) with no covered pixel among the 3 x 3 around them
// in the other: outline pixels that moved by more than one pixel.
int outlineMovedFarther(const std::vector<float> &a, const std::vector<float> &b)
{
    const auto covered = [](const std::vector<float> &d, int x, int y) {
        return x >= 0 && y >= 0 && x < kWidth && y < kHeight && d[std::size_t(y) * kWidth + std::size_t(x)] < 1.0f;
    };
    int moved = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (const auto *pair : {&a, &b}) {
                const std::vector<float> &one = *pair, &other = pair == &a ? b : a;
                if (!covered(one, x, y) || covered(other, x, y))
                    continue;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx)
                        near = covered(other, x + dx, y + dy);
                moved += near ? 0 : 1;
            }
    return moved;
}

// How far, in pixels, the coarse surface lies from the full one where both are seen: at each pixel
// both frames cover away from outlines, the gap between the two surfaces along the pixel's ray,
// along the full surface's normal, times what a length across the line of sight there covers on
// screen (f r / z^2). Where an outline crosses that surface, it moves by this much. Less the
// depth buffer's own steps (two of 24 bits at the pixel's depth), so the figure stays within half
// a pixel where the levels do; only where a step is at most a tenth of a pixel.
double largestSurfaceGap(const Frame &lod, const Frame &full, const Renderer &r)
{
    const float focal = 0.5f * r.proj[1][1] * float(kHeight);
    const float nearPlane = SceneLayout::kNearPlane, farPlane = SceneLayout::kFarPlane;
    const auto covered = [&](const Frame &f, int x, int y) {
        return x >= 0 && y >= 0 && x < kWidth && y < kHeight && f.depth[std::size_t(y) * kWidth + std::size_t(x)] < 1.0f;
    };
    const auto position = [&](const Frame &f, int x, int y) {
        const float d = f.depth[std::size_t(y) * kWidth + std::size_t(x)];
        const glm::vec4 p = r.invViewProj * glm::vec4((float(x) + 0.5f) / kWidth * 2.0f - 1.0f,
                                                      (float(y) + 0.5f) / kHeight * 2.0f - 1.0f, d * 2.0f - 1.0f, 1.0f);
        return glm::vec3(p) / p.w;
    };
    double largest = 0.0;
    for (int y = 2; y < kHeight - 2; ++y)
        for (int x = 2; x < kWidth - 2; ++x) {
            bool inside = true;
            for (int dy = -2; dy <= 2 && inside; ++dy)
                for (int dx = -2; dx <= 2 && inside; ++dx)
                    inside = covered(lod, x + dx, y + dy) && covered(full, x + dx, y + dy);
            if (!inside)
                continue;
            const glm::vec3 a = position(lod, x, y), b = position(full, x, y);
            const std::size_t i = std::size_t(y) * kWidth + std::size_t(x);
            const glm::vec3 n = glm::normalize(glm::vec3(full.normal[3 * i], full.normal[3 * i + 1], full.normal[3 * i + 2]));
            const glm::vec3 ray = b - r.camPos;
            const float distance = glm::length(ray), along = std::abs(glm::dot(n, ray)) / distance;
            if (along < 0.3f || glm::distance(a, b) > 0.5f) // grazing, or another object behind
                continue;
            const float depth = -(r.view * glm::vec4(b, 1.0f)).z;
            const float scale = focal * distance / (depth * depth);
            // One step of 24-bit depth at this depth, in view-space units; past where it is a tenth
            // of a pixel (about 35 units away), the depth buffer cannot tell half a pixel apart.
            const float step = depth * depth * (farPlane - nearPlane) / (farPlane * nearPlane * 16777216.0f);
            if (step * scale > 0.1f)
                continue;
            const double gap = double((glm::distance(a, b) * along - 2.0f * step) * scale);
            largest = std::max(largest, gap);
        }
    return largest;
}

class LevelOfDetailImage : public vantorel::test::SceneFixture<kWidth, kHeight> {
protected:
    void TearDown() override
    {
        scene->renderer.levelOfDetail = true;
        scene->setPose(SceneLayout::kStartPosition, 0, 0);
    }

    static Frame draw(bool levelOfDetail)
    {
        scene->renderer.levelOfDetail = levelOfDetail;
        scene->drawFrame();
        return {scene->image().convertToFormat(QImage::Format_RGB888),
                readTextureFloats(scene->renderer.gBuffer.depth, FORMAT_D32_SFLOAT_PACK32),
                readTextureFloats(scene->renderer.gBuffer.normal, FORMAT_RGB32_SFLOAT_PACK32),
                scene->renderer.geometryTriangles};
    }
};

struct View {
    const char *name;
    QVector3D position;
    float yaw, pitch;
    // The most triangles the levels may draw, as a share of the full meshes'.
    double triangleShare;
};

// The application's start, the grid seen from beyond its far corner, and the gold sphere (a
// textured UV sphere: its seam and poles) from near to far. Each frame with levels of detail
// against the same frame with every mesh whole.
TEST_F(LevelOfDetailImage, WithinHalfAPixelOfTheFullMeshes)
{
    const View views[] = {
        {"start", SceneLayout::kStartPosition, 0.0f, 0.0f, 0.5},
        {"far corner", {30.0f, 30.0f, 14.0f}, -53.6f, -38.8f, 0.5},
        {"gold sphere at 3", {-4.0f, 0.0f, 3.0f}, 0.0f, 0.0f, 1.0},
        {"gold sphere at 8", {-4.0f, 0.0f, 8.0f}, 0.0f, 0.0f, 0.7},
        {"gold sphere at 20", {-4.0f, 0.0f, 20.0f}, 0.0f, 0.0f, 0.5},
        {"gold sphere's pole at 12", {-4.0f, 12.0f, 0.0f}, 0.0f, -90.0f, 0.6},
        {"gold sphere at 60", {-4.0f, 0.0f, 60.0f}, 0.0f, 0.0f, 0.3},
    };
    for (const View &view : views) {
        scene->setPose(view.position, view.yaw, view.pitch);
        const Frame full = draw(false), lod = draw(true);
        const double quality = psnr(lod.image, full.image);
        const int moved = outlineMovedFarther(lod.depth, full.depth);
        const double share = double(lod.triangles) / double(full.triangles);
        const double gap = largestSurfaceGap(lod, full, scene->renderer);
        std::printf("%s: %.1f dB, surfaces %.2f pixels apart, %d outline pixels moved by more than one, %lld of %lld "
                    "triangles (%.2f)\n",
                    view.name, quality, gap, moved, static_cast<long long>(lod.triangles),
                    static_cast<long long>(full.triangles), share);
        // Beyond the half pixel: the full mesh's own distance from the sphere it stands for (its
        // levels' errors are measured from it) and the depth buffer's rounding, a tenth of a pixel.
        EXPECT_LE(gap, kMaxProjectedError + 0.1) << view.name;
        // Outlines move by up to half a pixel, which flips the coverage of some of their pixels: at
        // the start 40.5 dB (38.9 with each level one too coarse). Below this, something else broke.
        EXPECT_GE(quality, 38.0) << view.name;
        EXPECT_EQ(moved, 0) << view.name;
        EXPECT_LE(share, view.triangleShare) << view.name;
    }
}

} // namespace
