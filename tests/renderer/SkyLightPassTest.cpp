// The sky-light pass on a hand-made G-buffer, read back from the light buffer.
#include "renderer/HandMadeGBuffer.h"
#include "renderer/SkyLightFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace vantorel::test;
using namespace vantorel::test::ibl;

struct SurfaceCase {
    float roughness, metallic, occlusion, depth;
};

class SkyLightPassTest : public SkyLightTest {
protected:
    void SetUp() override
    {
        SkyLightTest::SetUp();
        createWith(constantSky(1.0), 32, 1);
    }

    // Renders the sky light of one surface per pixel (albedo 1, normal towards the eye) into a
    // light buffer cleared to zero; returns diffuse and specular RGB per pixel.
    void renderSurfaces(const std::vector<SurfaceCase> &surfaces, std::vector<float> &diffuse, std::vector<float> &specular)
    {
        std::vector<SurfaceTexel> texels;
        for (const SurfaceCase &s : surfaces)
            texels.push_back({glm::vec3(1.0f), glm::vec3(0, 0, 1), s.roughness, s.metallic, s.occlusion, s.depth});
        HandMadeGBuffer g;
        ASSERT_TRUE(g.create(texels, texcontainer::FORMAT_RG11B10_UFLOAT_PACK32));

        // camPos far along +z makes v = +z, straight along the normals.
        const float camPos[3] = {0, 0, 1000};
        g.addSkyLight(*skyLight, camPos);
        diffuse = g.diffuse();
        specular = g.specular();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

TEST_F(SkyLightPassTest, WhiteFurnaceReflectsAllLightAtEveryRoughness)
{
    // Radiance 1 everywhere, albedo 1: a metal reflects all of it (within 2%), a dielectric
    // splits it between its lobes without loss (within 3%), at any roughness.
    std::vector<SurfaceCase> surfaces;
    for (int k = 0; k <= 10; ++k) {
        surfaces.push_back({k / 10.0f, 1.0f, 1.0f, 0.5f});
        surfaces.push_back({k / 10.0f, 0.0f, 1.0f, 0.5f});
    }
    std::vector<float> diffuse, specular;
    renderSurfaces(surfaces, diffuse, specular);
    for (std::size_t p = 0; p < surfaces.size(); ++p) {
        const double tolerance = surfaces[p].metallic > 0.5f ? 0.02 : 0.03;
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_NEAR(diffuse[p * 3 + ch] + specular[p * 3 + ch], 1.0, tolerance)
                << "roughness " << surfaces[p].roughness << " metallic " << surfaces[p].metallic;
        }
        if (surfaces[p].metallic > 0.5f) {
            EXPECT_EQ(diffuse[p * 3], 0.0f);
        }
    }
}

TEST_F(SkyLightPassTest, OcclusionScalesAndEmptyPixelsAddNothing)
{
    const std::vector<SurfaceCase> surfaces = {
        {0.5f, 0.0f, 1.0f, 0.5f}, {0.5f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.0f, 0.5f}, {0.5f, 0.0f, 1.0f, 1.0f}};
    std::vector<float> diffuse, specular;
    renderSurfaces(surfaces, diffuse, specular);
    ASSERT_GT(diffuse[0], 0.5f);
    ASSERT_GT(specular[0], 0.01f);
    // Occlusion 0.5 (stored as 128/255) halves both lobes; 0 removes them.
    const float half = 128.0f / 255.0f;
    EXPECT_NEAR(diffuse[3], half * diffuse[0], 0.01);
    EXPECT_NEAR(specular[3], half * specular[0], 0.01);
    EXPECT_EQ(diffuse[6], 0.0f);
    EXPECT_EQ(specular[6], 0.0f);
    // Depth 1.0: no geometry, nothing added to the cleared buffer.
    EXPECT_EQ(diffuse[9], 0.0f);
    EXPECT_EQ(specular[9], 0.0f);
}

// Fills every face of every level of a cube map with one value per level.
void fillLevels(GLuint cube, int baseSize, const std::vector<float> &perLevel)
{
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t level = 0; level < perLevel.size(); ++level) {
        const int size = baseSize >> level;
        const std::vector<float> texels(std::size_t(size) * size * 4, perLevel[level]);
        for (int face = 0; face < 6; ++face)
            glTexSubImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), GLint(level), 0, 0, size, size, GL_RGBA,
                            GL_FLOAT, texels.data());
    }
}

// A surface of roughness r reflects prefilterMap's level 4r, interpolated between the two levels
// around it. The maps are replaced by known ones: no irradiance (so only the single-scattering
// lobe is left) and level L of the prefiltered map holding 2^L. The same surfaces under level
// values of 1 give that lobe's weight, so the ratio of the two is the level read.
TEST_F(SkyLightPassTest, RoughnessSelectsItsPrefilteredLevel)
{
    std::vector<SurfaceCase> surfaces;
    // Above the floor the G-buffer decode puts under roughness (docs/gbuffer.md).
    for (int stored : {26, 51, 102, 128, 153, 204, 230, 255})
        surfaces.push_back({stored / 255.0f, 1.0f, 1.0f, 0.5f});
    fillLevels(skyLight->irradianceMap.id, 128, {0.0f});
    fillLevels(skyLight->prefilterMap.id, 512, {1, 1, 1, 1, 1, 1});
    std::vector<float> diffuse, weight;
    renderSurfaces(surfaces, diffuse, weight);
    fillLevels(skyLight->prefilterMap.id, 512, {1, 2, 4, 8, 16, 32});
    std::vector<float> specular;
    renderSurfaces(surfaces, diffuse, specular);

    for (std::size_t p = 0; p < surfaces.size(); ++p) {
        const double lod = 4.0 * surfaces[p].roughness;
        const double below = std::exp2(std::floor(lod));
        const double expected = below + (lod - std::floor(lod)) * below;
        ASSERT_GT(weight[p * 3], 0.1f);
        // Red and green hold 6 bits of mantissa in the light buffer: a 1.6% step each.
        for (int ch = 0; ch < 2; ++ch) {
            EXPECT_NEAR(specular[p * 3 + ch] / weight[p * 3 + ch], expected, 0.035 * expected)
                << "roughness " << surfaces[p].roughness;
        }
    }
}

} // namespace
