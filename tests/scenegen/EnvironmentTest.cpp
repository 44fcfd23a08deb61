// Sky model, cube-map layout, half floats and the environment maps as the build wrote them.

#include "envmap/CubeMapLayout.h"
#include "Directions.h"
#include "envmap/HalfFloat.h"
#include "Landscape.h"
#include "NightEnvironment.h"
#include "ParkEnvironment.h"
#include "PreethamSky.h"

#include "support/TestPaths.h"
#include "texcontainer/Loader.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <cstring>

using envmap::floatToHalf;
using envmap::halfToFloat;
using envmap::cubeFaceDirection;
using envmap::cubeFaceCoord;
using envmap::cubeTexelSolidAngle;
using envmap::kCubeFaces;
using envmap::CubeFaceCoord;

namespace scenegen {
namespace {

TEST(HalfFloat, RoundsToNearestEvenAndSaturates)
{
    // The float comparison in the loop cannot tell -0.0 from 0.0, so the sign of zero is pinned by
    // its bits alone. In the last row neighbouring halves are 1 apart below 2048, so 2047.9 rounds
    // up to 2048, the first value of the next exponent.
    const struct {
        float value;
        uint16_t bits;
        bool exact; // the half holds the value itself
    } cases[] = {
        {0.0f, 0x0000, true},
        {-0.0f, 0x8000, true},
        {1.0f, 0x3c00, true},
        {-2.0f, 0xc000, true},
        {65504.0f, 0x7bff, true},
        {6.103515625e-5f, 0x0400, true},               // smallest normal
        {5.9604645e-8f, 0x0001, true},                 // smallest subnormal
        {1e6f, 0x7bff, false},                         // saturates instead of infinity
        {-1e6f, 0xfbff, false},
        {INFINITY, 0x7bff, false},
        {2.9802322e-8f, 0x0000, false},                // half the smallest subnormal: tie to even
        {1.0f + 1.0f / 2048.0f, 0x3c00, false},        // tie between 0x3c00 and 0x3c01
        {1.0f + 3.0f / 2048.0f, 0x3c02, false},        // tie between 0x3c01 and 0x3c02
        {1.0f + 1.0f / 1024.0f + 1.0f / 4096.0f, 0x3c01, false},
        {2047.9f, 0x6800, false},                      // carries into the next exponent
    };
    for (const auto &c : cases) {
        EXPECT_EQ(floatToHalf(c.value), c.bits) << c.value;
        // Rows that were rounded or clamped cannot come back: 1e6 is stored as 0x7bff, which reads
        // as 65504.
        if (c.exact) {
            EXPECT_EQ(halfToFloat(c.bits), c.value);
        }
    }
}

TEST(CubeMapLayout, FaceCoordinatesInvertFaceDirectionsAndSolidAnglesCoverTheSphere)
{
    // The samples stay inside -1..1, because a direction exactly on a cube edge belongs to two
    // faces and the face index would be ambiguous. Coordinates come back in 0..1, so sc = 0.6 must
    // return s = 0.8.
    for (int face = 0; face < kCubeFaces; ++face)
        for (float sc : {-0.95f, -0.3f, 0.0f, 0.6f})
            for (float tc : {-0.7f, 0.1f, 0.99f}) {
                const CubeFaceCoord c = cubeFaceCoord(glm::normalize(cubeFaceDirection(face, sc, tc)));
                EXPECT_EQ(c.face, face);
                EXPECT_NEAR(c.s, 0.5f * (sc + 1.0f), 1e-5f);
                EXPECT_NEAR(c.t, 0.5f * (tc + 1.0f), 1e-5f);
            }
    // The solid angle does not depend on the face, so one face is summed and multiplied by six;
    // each face covers 4 pi / 6, about 2.094.
    double total = 0.0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            total += cubeTexelSolidAngle(64, x, y);
    EXPECT_NEAR(6.0 * total, 4.0 * 3.14159265358979, 1e-4);
}

TEST(PreethamSky, ZenithScaleAndShape)
{
    const glm::vec3 sun = fromAzimuthElevation(0.5f, 30.0f * kDegree);
    const PreethamSky sky(2.2f, sun, 0.9f);
    const glm::vec3 zenith = sky.radiance(glm::vec3(0, 1, 0));
    EXPECT_NEAR(luminance(zenith), 0.9f, 0.05f); // the RGB conversion keeps luminance to a few percent
    EXPECT_GT(zenith.b, zenith.r);                // blue sky
    // Brighter near the sun than opposite it at the same elevation, brightest towards the horizon.
    const glm::vec3 nearSun = sky.radiance(fromAzimuthElevation(0.5f, 40.0f * kDegree));
    // Both directions share an elevation, so only the distance from the sun differs: 10 degrees
    // for the first, 110 for this one, measured over the zenith.
    const glm::vec3 away = sky.radiance(fromAzimuthElevation(0.5f + kPi, 40.0f * kDegree));
    EXPECT_GT(luminance(nearSun), 2.0f * luminance(away));
    // The low direction is farther from the sun than the high one, about 86 degrees against 62, so
    // the sun's glow cannot be what makes it brighter.
    EXPECT_GT(luminance(sky.radiance(fromAzimuthElevation(2.0f, 2.0f * kDegree))),
              luminance(sky.radiance(fromAzimuthElevation(2.0f, 60.0f * kDegree))));
    // Symmetric about the sun's vertical plane.
    EXPECT_NEAR(luminance(sky.radiance(fromAzimuthElevation(0.5f + 1.0f, 20.0f * kDegree))),
                luminance(sky.radiance(fromAzimuthElevation(0.5f - 1.0f, 20.0f * kDegree))), 1e-4f);
}

TEST(Landscape, SkylineStandsAboveTheHorizonAllAround)
{
    const Landscape land(20240611u);
    // The skyline is an elevation in radians, sampled at every whole degree of azimuth.
    for (int i = 0; i < 360; ++i) {
        const float az = float(i) * kDegree;
        EXPECT_GT(land.skyline(az), 0.0f);
        EXPECT_LT(land.skyline(az), 20.0f * kDegree);
    }
    EXPECT_EQ(land.sample(glm::vec3(0, 1, 0)).layer, LandscapeLayer::Sky);
    EXPECT_EQ(land.sample(glm::vec3(0, -1, 0)).layer, LandscapeLayer::Ground);
    // Straight down along a unit vector, the distance to the ground is the eye height itself.
    EXPECT_NEAR(land.sample(glm::vec3(0, -1, 0)).distance, Landscape::kEyeHeight, 1e-4f);
}

// Level-0 texel of a loaded RGBA16F cube map as floats.
glm::vec3 texel(const texcontainer::TextureData &t, int face, int level, int x, int y)
{
    // The width is taken from the requested level, so the row stride is right for smaller levels
    // too.
    const uint32_t n = t.extent(uint32_t(level)).x;
    // Four 16-bit channels make 8 bytes a texel, with rows tightly packed: at n = 4, texel (3, 2)
    // starts at byte (2 * 4 + 3) * 8 = 88. Nothing checks x and y here, so they must be below n.
    const uint8_t *p = t.data(0, uint32_t(face), uint32_t(level)) + (size_t(y) * n + size_t(x)) * 8;
    uint16_t h[3];
    // Copied rather than cast, since a byte pointer promises no 16-bit alignment. The fourth
    // channel is not read.
    std::memcpy(h, p, sizeof h);
    return {halfToFloat(h[0]), halfToFloat(h[1]), halfToFloat(h[2])};
}

glm::vec3 texelDirection(int n, int face, int x, int y)
{
    // Aims at the texel's centre: for n = 4, columns 0 and 3 map to -0.75 and 0.75, so an edge is
    // never hit.
    return glm::normalize(cubeFaceDirection(face, (2.0f * float(x) + 1.0f) / float(n) - 1.0f,
                                            (2.0f * float(y) + 1.0f) / float(n) - 1.0f));
}

struct EnvironmentCase {
    const char *file;
    // Must be of unit length, because the sky mask compares its plain dot product with a cosine.
    glm::vec3 light;      // where the sun or the moon stands
    float minimumRatio;   // its brightest texel against the mean of the rest of the sky
};

class GeneratedEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(GeneratedEnvironment, IsAFullHalfFloatCubeMapWithItsLightBrightestAboveTheHorizon)
{
    const EnvironmentCase c = GetParam();
    const texcontainer::TextureData t = texcontainer::loadFile(vantorel::test::dataDir() + "/textures/" + c.file);
    // Fatal, as everything below reads extents and texels.
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.target(), texcontainer::TARGET_CUBE);
    EXPECT_EQ(t.format(), texcontainer::FORMAT_RGBA16_SFLOAT_PACK16);
    EXPECT_EQ(t.faces(), 6u);
    const uint32_t n = t.extent(0).x;
    EXPECT_GE(n, 512u);
    EXPECT_EQ(t.extent(0).y, n);
    EXPECT_EQ(t.levels(), texcontainer::TextureData::maxLevels(t.extent(0)));

    float brightest = 0.0f;
    glm::vec3 brightestDirection(0.0f);
    double skySum = 0.0;
    int skyCount = 0, nonPositive = 0;
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < int(n); ++y)
            for (int x = 0; x < int(n); ++x) {
                const glm::vec3 v = texel(t, face, 0, x, y);
                // Written as a negated test so that NaN, which fails every comparison, is counted
                // too. Bad texels are tallied and checked once, since a face of 512 x 512 would
                // otherwise allow over 1.5 million separate failures.
                if (!(v.r > 0.0f && v.g > 0.0f && v.b > 0.0f) || !std::isfinite(v.r + v.g + v.b))
                    ++nonPositive;
                const glm::vec3 d = texelDirection(int(n), face, x, y);
                const float l = luminance(v);
                if (l > brightest) {
                    brightest = l;
                    brightestDirection = d;
                }
                // The mean leaves out directions below about 11.5 degrees of elevation and those
                // within 5 degrees of the light, which would raise the very average it is compared
                // with.
                if (d.y > 0.2f && glm::dot(d, c.light) < std::cos(5.0f * kDegree)) {
                    skySum += l;
                    ++skyCount;
                }
            }
    EXPECT_EQ(nonPositive, 0);
    EXPECT_GT(brightestDirection.y, 0.0f);
    // One degree spans several texels: at 512 a side, a texel in the middle of a face is about
    // 0.22 degrees wide.
    EXPECT_GT(glm::dot(brightestDirection, glm::normalize(c.light)), std::cos(1.0f * kDegree));
    EXPECT_GT(brightest, c.minimumRatio * float(skySum / skyCount));

    // Each smaller level is the 2x2 box average of the one above.
    for (int level = 1; level < int(t.levels()); ++level)
        for (int face = 0; face < 6; face += 5) {
            // Samples the corner block of faces 0 and 5 only. Reading texel (1, 1) needs the level
            // above to be at least 2 x 2, which holds while the chain ends at 1 x 1.
            const glm::vec3 avg = 0.25f * (texel(t, face, level - 1, 0, 0) + texel(t, face, level - 1, 1, 0) +
                                           texel(t, face, level - 1, 0, 1) + texel(t, face, level - 1, 1, 1));
            const glm::vec3 v = texel(t, face, level, 0, 0);
            // The tolerance is relative above 1 and absolute below it: 0.02 for an average of 10,
            // 0.002 for 0.5. It leaves room for rounding to half floats.
            EXPECT_NEAR(v.g, avg.g, 2e-3f * std::max(1.0f, avg.g)) << c.file << " level " << level;
        }
}

// The expected directions come from the environment classes themselves, so moving a light there
// without rebuilding its file makes the direction check fail.
INSTANTIATE_TEST_SUITE_P(Scene, GeneratedEnvironment,
                         ::testing::Values(EnvironmentCase{"park_cubemap.ktx", ParkEnvironment(512).sunDirection(), 100.0f},
                                           EnvironmentCase{"sky_night_hdr.dds", NightEnvironment(512).moonDirection(), 100.0f}));

} // namespace
} // namespace scenegen
