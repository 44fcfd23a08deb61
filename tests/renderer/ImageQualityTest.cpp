// What an expert sees first in the scene's image: highlights that hold still when the camera moves
// by less than a pixel, and no overflowing light.
#include "CubeSampler.h"
#include "SceneFixture.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace texcontainer;
using vantorel::test::halfToFloat;

constexpr int kWidth = 320, kHeight = 180;

std::vector<float> readRgb(const Texture &texture)
{
    std::vector<float> rgb(std::size_t(kWidth) * kHeight * 3);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_FLOAT, rgb.data());
    return rgb;
}

class Highlights : public vantorel::test::SceneFixture<kWidth, kHeight> {
protected:
    void TearDown() override
    {
        scene->renderer.dirLight.intensity = 1.0f;
        scene->setPose(QVector3D(0, 4, 20), 0, 0);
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
    // One pixel at the spheres' distance (the vertical field of view is 75 degrees).
    const float pixel = 2.0f * std::tan(glm::radians(37.5f)) * 9.0f / float(kHeight);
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
        const TextureData hdr = scene->hdrImage();
        const auto *h = reinterpret_cast<const unsigned short *>(hdr.data(0, 0, 0));
        for (std::size_t k = 0; k < std::size_t(kWidth) * kHeight * 4; ++k)
            largestHdr = std::max(largestHdr, halfToFloat(h[k]));

        const glm::mat4 viewProj = r.proj * r.view;
        for (std::size_t s = 0; s < std::size(spheres); ++s) {
            // Where the sphere's normal is the half vector of light and eye.
            const glm::vec3 centre(2.2f * float(spheres[s]), 0.0f, 0.0f);
            const glm::vec3 l = -glm::normalize(r.dirLight.direction);
            const glm::vec3 n = glm::normalize(l + glm::normalize(position - centre));
            const glm::vec4 clip = viewProj * glm::vec4(centre + n, 1.0f);
            const int cx = int((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
            const int cy = int((clip.y / clip.w * 0.5f + 0.5f) * kHeight);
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

} // namespace
