// The maps a precompute makes against their double-precision references on small skies.
#include "renderer/SkyLightFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace vantorel::test;
using namespace vantorel::test::ibl;

TEST_F(SkyLightTest, BrdfTableMatchesTheReferenceIntegration)
{
    createWith(constantSky(1.0), 16, 1);
    const std::vector<float> table = brdfTable();

    // Every texel, including the grazing column i = 0 and the near-mirror row j = 0.
    std::vector<double> error(table.size());
    parallelFor(512, [&](std::size_t j) {
        for (int i = 0; i < 512; ++i) {
            const BrdfTerms ref = splitSumReference((i + 0.5) / 512, (j + 0.5) / 512, 12);
            const std::size_t k = (j * 512 + std::size_t(i)) * 2;
            error[k] = table[k] - ref.scale;
            error[k + 1] = table[k + 1] - ref.bias;
        }
    });
    double worst = 0, squares = 0;
    for (double e : error) {
        worst = std::max(worst, std::fabs(e));
        squares += e * e;
    }
    const double rms = std::sqrt(squares / double(error.size()));
    EXPECT_LE(worst, 0.01);
    EXPECT_LE(rms, 0.002);
    RecordProperty("max_error", std::to_string(worst));
    RecordProperty("rms_error", std::to_string(rms));
}

TEST_F(SkyLightTest, IrradianceOfAConstantSkyIsThatConstant)
{
    createWith(constantSky(1.7), 16, 1);
    const CubeImage irradiance = readCube(skyLight->irradianceMap.id, 0, 128);
    for (float v : irradiance.rgb) {
        ASSERT_NEAR(v, 1.7, 1.7 * 0.005);
    }
}

TEST_F(SkyLightTest, IrradianceOfAClampedCosineSkyIsAnalytic)
{
    createWith(clampedUpSky(), 128, 4);
    const CubeImage irradiance = readCube(skyLight->irradianceMap.id, 0, 128);
    // Within 2% of the peak irradiance (2/3, facing straight up) in every texel.
    const double tolerance = 0.02 * clampedCosineIrradiance(1.0);
    double worst = 0;
    for (int face = 0; face < 6; ++face) {
        for (int j = 0; j < 128; ++j) {
            for (int i = 0; i < 128; ++i) {
                const double expected = clampedCosineIrradiance(texelDirection(face, i, j, 128).y);
                worst = std::max(worst, std::fabs(irradiance.texel(face, i, j)[0] - expected));
            }
        }
    }
    EXPECT_LE(worst, tolerance);
    RecordProperty("max_error", std::to_string(worst));
}

TEST_F(SkyLightTest, PrefilterLevelZeroIsTheEnvironment)
{
    // Same size as level 0, so every texel is read at its centre. (At a 1000:1 sun edge the
    // sampler's last bits of position already weigh in more than 1%.)
    CubeImage stored;
    createWith(horizonSky(), 512, 1, &stored);
    const CubeImage mirror = readCube(skyLight->prefilterMap.id, 0, 512);
    for (std::size_t k = 0; k < stored.rgb.size(); ++k) {
        ASSERT_NEAR(mirror.rgb[k], stored.rgb[k], 0.01 * stored.rgb[k]) << "at float " << k;
    }
}

struct LobeCase {
    const char *name;
    Radiance radiance;
    int level;
    double maxRelativeRms; // sqrt(sum (gpu - ref)^2 / sum ref^2) over the sampled texels
};

class SkyLightLobeTest : public SkyLightTest, public ::testing::WithParamInterface<LobeCase> {
};

// Levels 1 to 4 against the GGX convolution of the environment's texels, on about 600 texels
// spread over each level's faces plus the brightest ones. The sun is sub-texel at the coarse mip
// levels the wide lobes read, which bounds what they can resolve (docs/image-based-lighting.md).
TEST_P(SkyLightLobeTest, PrefilterLevelMatchesTheReference)
{
    const LobeCase &c = GetParam();
    CubeImage stored;
    createWith(c.radiance, 128, 4, &stored);
    const EnvironmentSamples samples(stored);
    const int size = 512 >> c.level;
    const CubeImage level = readCube(skyLight->prefilterMap.id, c.level, size);
    const double roughness = c.level * 0.25;

    std::vector<Texel> texels = gridTexels(size);
    // The brightest texel, where an overshoot would show.
    Texel brightest{0, 0, 0};
    float peak = -1;
    for (int face = 0; face < 6; ++face) {
        for (int j = 0; j < size; ++j) {
            for (int i = 0; i < size; ++i) {
                if (level.texel(face, i, j)[2] > peak) {
                    peak = level.texel(face, i, j)[2];
                    brightest = {face, i, j};
                }
            }
        }
    }
    // The brightest texel and its neighbours, where an overshoot would show and the true peak is.
    for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di)
            texels.push_back({brightest.face, std::clamp(brightest.i + di, 0, size - 1),
                              std::clamp(brightest.j + dj, 0, size - 1)});

    std::vector<Vec3> reference(texels.size());
    parallelFor(texels.size(), [&](std::size_t k) {
        reference[k] = samples.ggxLobe(texelDirection(texels[k].face, texels[k].i, texels[k].j, size), roughness);
    });
    double squaredError = 0, squaredReference = 0, referencePeak = 0;
    for (std::size_t k = 0; k < texels.size(); ++k) {
        const float *g = level.texel(texels[k].face, texels[k].i, texels[k].j);
        const double r[3] = {reference[k].x, reference[k].y, reference[k].z};
        for (int ch = 0; ch < 3; ++ch) {
            squaredError += (g[ch] - r[ch]) * (g[ch] - r[ch]);
            squaredReference += r[ch] * r[ch];
            referencePeak = std::max(referencePeak, r[ch]);
        }
    }
    const double relativeRms = std::sqrt(squaredError / squaredReference);
    EXPECT_LE(relativeRms, c.maxRelativeRms);
    // A small, very bright sun must not turn into a brighter spot than the true lobe has.
    EXPECT_LE(peak, 1.10 * referencePeak);
    RecordProperty("relative_rms", std::to_string(relativeRms));
    RecordProperty("peak_ratio", std::to_string(peak / referencePeak));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SkyLightLobeTest,
    ::testing::Values(LobeCase{"Sun1", sunnySky(kSun, 0.02, 1000.0), 1, 0.03},
                      LobeCase{"Sun2", sunnySky(kSun, 0.02, 1000.0), 2, 0.03},
                      LobeCase{"Sun3", sunnySky(kSun, 0.02, 1000.0), 3, 0.03},
                      LobeCase{"Sun4", sunnySky(kSun, 0.02, 1000.0), 4, 0.03},
                      // The same sun across a face edge and next to a cube corner, where texels
                      // span less solid angle and are not square, and where the quadrature's
                      // error depends most on where the sun falls relative to the taps.
                      LobeCase{"EdgeSun1", sunnySky(kEdgeSun, 0.02, 1000.0), 1, 0.03},
                      LobeCase{"EdgeSun2", sunnySky(kEdgeSun, 0.02, 1000.0), 2, 0.03},
                      LobeCase{"EdgeSun3", sunnySky(kEdgeSun, 0.02, 1000.0), 3, 0.03},
                      LobeCase{"CornerSun1", sunnySky(kCornerSun, 0.02, 1000.0), 1, 0.03},
                      LobeCase{"CornerSun2", sunnySky(kCornerSun, 0.02, 1000.0), 2, 0.03},
                      LobeCase{"CornerSun3", sunnySky(kCornerSun, 0.02, 1000.0), 3, 0.03},
                      LobeCase{"Horizon1", horizonSky(), 1, 0.03}, LobeCase{"Horizon2", horizonSky(), 2, 0.03},
                      LobeCase{"Horizon3", horizonSky(), 3, 0.03}, LobeCase{"Horizon4", horizonSky(), 4, 0.03}),
    [](const ::testing::TestParamInfo<LobeCase> &info) { return std::string(info.param.name); });

// The texels along every face edge, where the atlas steps read their borders and neighbours, on
// a sky that changes across the edges.
TEST_F(SkyLightTest, PrefilterLevelsAreRightAlongFaceEdges)
{
    const Radiance tilted = [](Vec3 d) {
        const double v = 1.0 + 0.8 * d.x + 0.5 * d.z;
        return Vec3{v, v, v};
    };
    CubeImage stored;
    createWith(tilted, 64, 2, &stored);
    const EnvironmentSamples samples(stored);
    for (int lv = 1; lv <= 3; ++lv) {
        const int size = 512 >> lv;
        const CubeImage level = readCube(skyLight->prefilterMap.id, lv, size);
        struct Texel {
            int face, i, j;
        };
        std::vector<Texel> edges;
        for (int face = 0; face < 6; ++face) {
            for (int k = 0; k < size; k += 3) {
                edges.push_back({face, k, 0});
                edges.push_back({face, k, size - 1});
                edges.push_back({face, 0, k});
                edges.push_back({face, size - 1, k});
            }
        }
        std::vector<Vec3> reference(edges.size());
        parallelFor(edges.size(), [&](std::size_t k) {
            reference[k] = samples.ggxLobe(texelDirection(edges[k].face, edges[k].i, edges[k].j, size), lv * 0.25);
        });
        // Against the brightest reference texel: where the sky is darkest a little extra blur from
        // the filtered taps is a large fraction of a small value; a misplaced border is not.
        double worst = 0, brightest = 0;
        for (std::size_t k = 0; k < edges.size(); ++k) {
            const double gpu = level.texel(edges[k].face, edges[k].i, edges[k].j)[0];
            worst = std::max(worst, std::fabs(gpu - reference[k].x));
            brightest = std::max(brightest, reference[k].x);
        }
        worst /= brightest;
        EXPECT_LE(worst, 0.03) << "level " << lv;
    }
}

} // namespace

// Contexts without layered draws from the vertex stage get the maps face by face: the same maps.
TEST_F(SkyLightTest, FaceByFaceDrawsMakeTheLayeredDrawsMaps)
{
    if (!SkyLight::hasLayeredDraws())
        GTEST_SKIP() << "this context draws face by face only";
    createWith(sunnySky(kEdgeSun, 0.02, 1000.0), 64, 2);
    ASSERT_TRUE(skyLight->layeredDraws);
    const auto maps = [&] {
        std::vector<CubeImage> images{readCube(skyLight->irradianceMap.id, 0, SkyLight::kIrradianceSize)};
        for (int level = 0; level <= SkyLight::kRoughestLevel; ++level)
            images.push_back(readCube(skyLight->prefilterMap.id, level, SkyLight::kPrefilterSize >> level));
        return images;
    };
    const std::vector<CubeImage> layered = maps();
    // Another sky in between, so that a map the face-by-face run leaves out keeps that sky.
    Texture other;
    ASSERT_TRUE(uploadEnvironment(other, renderCube(64, constantSky(0.25), 1), nullptr));
    ASSERT_TRUE(skyLight->precompute(other));
    skyLight->layeredDraws = false;
    ASSERT_TRUE(skyLight->precompute(*environment));
    const std::vector<CubeImage> faceByFace = maps();
    ASSERT_EQ(layered.size(), faceByFace.size());
    for (std::size_t k = 0; k < layered.size(); ++k)
        EXPECT_EQ(layered[k].rgb, faceByFace[k].rgb) << (k == 0 ? "irradiance" : "prefilter level ") << (k ? k - 1 : 0);
}
