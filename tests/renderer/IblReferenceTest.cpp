// Checks of the CPU references themselves, so that the GPU comparisons rest on something known.
#include "renderer/IblReference.h"
#include "renderer/TestEnvironments.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace vantorel::test::ibl;

TEST(IblReference, TexelSolidAnglesCoverTheSphere)
{
    for (int size : {1, 7, 32}) {
        double total = 0;
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i)
                total += 6 * texelSolidAngle(i, j, size);
        EXPECT_NEAR(total, 4 * M_PI, 1e-12) << size;
    }
}

TEST(IblReference, SplitSumTendsToFresnelForAMirrorAndConverges)
{
    // r -> 0: the lobe is the mirror direction, so A + B F0-weights to Schlick at n.v.
    for (double nv : {0.05, 0.3, 0.7, 0.99}) {
        const BrdfTerms t = splitSumReference(nv, 0.001);
        EXPECT_NEAR(t.bias, std::pow(1 - nv, 5), 1e-4);
        EXPECT_NEAR(t.scale, 1 - std::pow(1 - nv, 5), 1e-4);
    }
    // The order the GPU comparison uses agrees with a much higher one: to 3e-4, and to 1.5e-3 at
    // the most grazing angles, where a sharp lobe's wide tail dominates (a seventh of what it judges).
    for (double nv : {0.5 / 512, 0.01, 0.2, 0.9}) {
        for (double r : {0.5 / 512, 0.06, 0.25, 0.5, 1.0}) {
            const BrdfTerms low = splitSumReference(nv, r, 12), high = splitSumReference(nv, r, 40);
            const double tolerance = nv < 0.05 ? 1.5e-3 : 3e-4;
            EXPECT_NEAR(low.scale, high.scale, tolerance) << nv << " " << r;
            EXPECT_NEAR(low.bias, high.bias, tolerance) << nv << " " << r;
        }
    }
}

TEST(IblReference, NumericIrradianceMatchesTheClampedCosineFormula)
{
    const EnvironmentSamples samples(renderCube(48, clampedUpSky(), 4));
    for (double ny : {1.0, 0.6, 0.0, -0.5, -1.0}) {
        const Vec3 n = normalize({std::sqrt(1 - ny * ny), ny, 0.0});
        EXPECT_NEAR(samples.irradiance(n).x, clampedCosineIrradiance(ny), 2e-3) << ny;
    }
}

} // namespace
