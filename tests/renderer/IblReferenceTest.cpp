// Checks of the CPU references themselves, so that the GPU comparisons rest on something known.
#include "renderer/IblReference.h"
#include "renderer/ReferenceIntegrator.h"
#include "renderer/TestEnvironments.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace vantorel::test::ibl;

TEST(IblReference, CubeCoordinatesInvertCubeDirections)
{
    for (int face = 0; face < 6; ++face) {
        for (double s : {0.01, 0.3, 0.5, 0.97}) {
            for (double t : {0.02, 0.5, 0.71, 0.99}) {
                const CubeCoordinates c = cubeCoordinates(cubeDirection(face, s, t));
                EXPECT_EQ(c.face, face);
                EXPECT_NEAR(c.s, s, 1e-12);
                EXPECT_NEAR(c.t, t, 1e-12);
            }
        }
    }
}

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

// --- The reference integrator ------------------------------------------------------------------

// A view direction at n.v from n, turned about n by `turn` radians.
Vec3 viewAt(Vec3 n, double NoV, double turn)
{
    const Vec3 t = normalize(std::fabs(n.y) < 0.9 ? Vec3{n.z, 0, -n.x} : Vec3{0, -n.z, n.y});
    const Vec3 b{n.y * t.z - n.z * t.y, n.z * t.x - n.x * t.z, n.x * t.y - n.y * t.x};
    const double s = std::sqrt(1 - NoV * NoV), c = std::cos(turn), d = std::sin(turn);
    return normalize({n.x * NoV + s * (c * t.x + d * b.x), n.y * NoV + s * (c * t.y + d * b.y), n.z * NoV + s * (c * t.z + d * b.z)});
}

// A white sky comes back whole from white metals and dielectrics of any roughness at any angle,
// by either way of integrating the specular lobe where it holds (the cell sum wants lobes wide
// against a cell, the quadrature lobes narrower than the environment's detail).
TEST(ReferenceIntegrator, WhiteFurnaceReflectsTheWholeSky)
{
    const ReferenceIntegrator furnace(renderCube(64, constantSky(1.0), 1));
    const Vec3 n = normalize({0.3, 0.8, -0.5});
    for (double metallic : {0.0, 0.5, 1.0}) {
        for (double roughness : {0.08, 0.2, 0.35, 0.6, 1.0}) {
            for (double NoV : {0.97, 0.5, 0.15}) {
                const Material white{{1, 1, 1}, roughness, metallic};
                const Vec3 v = viewAt(n, NoV, 0.7);
                SCOPED_TRACE(testing::Message() << "metallic " << metallic << ", roughness " << roughness << ", n.v " << NoV);
                EXPECT_NEAR(furnace.sky(white, n, v, ReferenceIntegrator::Method::LobeQuadrature).x, 1.0, 1e-3);
                if (roughness >= 0.35) {
                    EXPECT_NEAR(furnace.sky(white, n, v, ReferenceIntegrator::Method::CellSum).x, 1.0, 2e-3);
                }
            }
        }
    }
}

// Where both ways of integrating the lobe hold, on a smooth sky with a sharp horizon far from the
// lobes, they agree.
TEST(ReferenceIntegrator, CellSumAndLobeQuadratureAgree)
{
    const ReferenceIntegrator sky(renderCube(128, clampedUpSky(), 2));
    for (double roughness : {0.2, 0.3, 0.45}) {
        for (const Vec3 &n : {Vec3{0, 1, 0}, normalize(Vec3{1, 1, 0.2}), normalize(Vec3{0.3, 0.2, 1})}) {
            for (double NoV : {0.9, 0.4}) {
                const Material red{{0.9, 0.1, 0.05}, roughness, 0.6};
                const Vec3 v = viewAt(n, NoV, 0.4);
                const Vec3 a = sky.sky(red, n, v, ReferenceIntegrator::Method::CellSum);
                const Vec3 b = sky.sky(red, n, v, ReferenceIntegrator::Method::LobeQuadrature);
                SCOPED_TRACE(testing::Message() << "roughness " << roughness << ", n.y " << n.y << ", n.v " << NoV);
                EXPECT_NEAR(a.x, b.x, 3e-3 * b.x);
                EXPECT_NEAR(a.y, b.y, 3e-3 * b.y);
            }
        }
    }
}

// A sky is the sum of its suns: suns on a fine lattice, each of irradiance its share of a white
// sky, add up to what the white sky gives, lobe by lobe.
TEST(ReferenceIntegrator, SunsOverTheWholeSphereAreTheWhiteSky)
{
    const ReferenceIntegrator furnace(renderCube(64, constantSky(1.0), 1));
    const Vec3 n = normalize({-0.2, 0.9, 0.4});
    const int count = 6000;
    for (const Material &m : {Material{{1, 1, 1}, 0.6, 1.0}, Material{{0.8, 0.3, 0.1}, 0.9, 0.4}, Material{{0.2, 0.7, 1}, 0.5, 0.0}}) {
        for (double NoV : {0.9, 0.3}) {
            const Vec3 v = viewAt(n, NoV, 2.0);
            Vec3 sum;
            for (int k = 0; k < count; ++k) {
                const double z = 1 - (2 * k + 1.0) / count, r = std::sqrt(1 - z * z), phi = k * M_PI * (3 - std::sqrt(5.0));
                const double e = 4 * M_PI / count;
                const Vec3 s = ReferenceIntegrator::sun(m, n, v, {r * std::cos(phi), r * std::sin(phi), z}, {e, e, e});
                sum = {sum.x + s.x, sum.y + s.y, sum.z + s.z};
            }
            const Vec3 sky = furnace.sky(m, n, v);
            SCOPED_TRACE(testing::Message() << "roughness " << m.roughness << ", metallic " << m.metallic << ", n.v " << NoV);
            EXPECT_NEAR(sum.x, sky.x, 2e-3);
            EXPECT_NEAR(sum.y, sky.y, 2e-3);
            EXPECT_NEAR(sum.z, sky.z, 2e-3);
        }
    }
}

// A smooth white metal mirrors the sky: what it sends towards the eye is the sky in the mirror
// direction (its Fresnel is 1), plus the little its multiple scattering adds.
TEST(ReferenceIntegrator, SmoothMetalMirrorsTheSky)
{
    const CubeImage environment = renderCube(128, clampedUpSky(), 2);
    const ReferenceIntegrator sky(environment);
    const Vec3 n = normalize({0.2, 1.0, 0.1});
    for (double NoV : {0.95, 0.6, 0.3}) {
        const Vec3 v = viewAt(n, NoV, 1.1);
        const Vec3 r{2 * NoV * n.x - v.x, 2 * NoV * n.y - v.y, 2 * NoV * n.z - v.z};
        const double mirrored = sampleBilinear(environment, r).x;
        const Vec3 reflected = sky.sky({{1, 1, 1}, 0.08, 1.0}, n, v);
        EXPECT_NEAR(reflected.x, mirrored, 0.01 * mirrored + 1e-3) << NoV;
    }
}

} // namespace
