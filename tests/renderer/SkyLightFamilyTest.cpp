// The maps the renderer makes, on a seeded family of environments none of the precompute's
// numbers were chosen on, against the double-precision references: the margin a user's own sky
// gets. The maps' constants (kernel alphas, tap counts, lod biases, the sun's share) were fitted on
// the family of kFittingSeed; the test draws the family of kCheckingSeed.
#include "renderer/SkyLightFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace vantorel::test;
using namespace vantorel::test::ibl;

constexpr std::uint64_t kFittingSeed = 17;
constexpr std::uint64_t kCheckingSeed = 1713;

// The checking family, or with VANTOREL_FAMILY_SEED=fitting the one the constants are fitted on.
std::uint64_t familySeed()
{
    const char *which = std::getenv("VANTOREL_FAMILY_SEED");
    return which && std::string(which) == "fitting" ? kFittingSeed : kCheckingSeed;
}

// The margins every member must keep.
constexpr double kLevelRms = 0.02;       // levels 1-4, relative RMS
constexpr double kLevelTexel = 0.10;     // levels 1-3, any texel where the reference is bright enough
constexpr double kBrightEnough = 0.05;   // ... at least this share of the level's maximum
constexpr double kPeakRatio = 1.10;      // the level's brightest texel against the reference's
constexpr double kIrradianceRms = 0.02;  // relative RMS
constexpr double kIrradianceMax = 0.05;  // any texel, as a share of the map's maximum

Vec3 direction(const Texel &t, int size)
{
    return texelDirection(t.face, t.i, t.j, size);
}

// Up to `count` directions of the environment's brightest spots, each at least 10 degrees from
// the ones before: the suns and windows, where the maps' errors concentrate.
std::vector<Vec3> brightestSpots(const CubeImage &environment, int count)
{
    std::vector<Vec3> spots;
    const int n = environment.size;
    for (int s = 0; s < count; ++s) {
        double best = -1;
        Vec3 where;
        for (int face = 0; face < 6; ++face) {
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    const Vec3 d = texelDirection(face, i, j, n);
                    const bool taken = std::any_of(spots.begin(), spots.end(),
                                                   [&](Vec3 o) { return dot(o, d) > std::cos(0.1745); });
                    const float *c = environment.texel(face, i, j);
                    const double value = c[0] + c[1] + c[2];
                    if (!taken && value > best) {
                        best = value;
                        where = d;
                    }
                }
            }
        }
        spots.push_back(where);
    }
    return spots;
}

// Texels of a level within `radius` radians of a spot, on any face, at most about `budget` of them
// (every k-th row and column where there are more).
std::vector<Texel> texelsAround(Vec3 spot, double radius, int size, int budget)
{
    std::vector<Texel> inside;
    const double cosRadius = std::cos(radius);
    for (int face = 0; face < 6; ++face)
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i)
                if (dot(texelDirection(face, i, j, size), spot) >= cosRadius)
                    inside.push_back({face, i, j});
    const int step = std::max(1, int(std::ceil(std::sqrt(double(inside.size()) / budget))));
    std::vector<Texel> kept;
    for (const Texel &t : inside)
        if (t.i % step == 0 && t.j % step == 0)
            kept.push_back(t);
    return kept;
}

// The brightest texel of a level and its eight neighbours on its face.
std::vector<Texel> aroundBrightest(const CubeImage &level, float *peak)
{
    Texel brightest{0, 0, 0};
    *peak = -1;
    const int size = level.size;
    for (int face = 0; face < 6; ++face)
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i)
                for (int ch = 0; ch < 3; ++ch)
                    if (level.texel(face, i, j)[ch] > *peak) {
                        *peak = level.texel(face, i, j)[ch];
                        brightest = {face, i, j};
                    }
    std::vector<Texel> texels;
    for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di)
            texels.push_back({brightest.face, std::clamp(brightest.i + di, 0, size - 1),
                              std::clamp(brightest.j + dj, 0, size - 1)});
    return texels;
}

// How a map compares with its reference on a set of texels.
struct Comparison {
    double relativeRms = 0;    // over the grid and the brightest texels
    double worstTexel = 0;     // relative, where the reference is bright enough
    double worstOfMax = 0;     // absolute, as a share of the reference's maximum
    double peakRatio = 0;      // the map's brightest texel over the reference's brightest
};

Comparison compare(const CubeImage &map, const std::vector<Texel> &rmsTexels, const std::vector<Texel> &moreTexels,
                   const std::function<Vec3(Vec3)> &reference, float mapPeak)
{
    std::vector<Texel> all = rmsTexels;
    all.insert(all.end(), moreTexels.begin(), moreTexels.end());
    std::vector<Vec3> ref(all.size());
    parallelFor(all.size(), [&](std::size_t k) { ref[k] = reference(direction(all[k], map.size)); }, 8);

    std::array<double, 3> maximum{};
    for (const Vec3 &r : ref)
        maximum = {std::max(maximum[0], r.x), std::max(maximum[1], r.y), std::max(maximum[2], r.z)};
    Comparison c;
    double squaredError = 0, squaredReference = 0;
    for (std::size_t k = 0; k < all.size(); ++k) {
        const float *g = map.texel(all[k].face, all[k].i, all[k].j);
        const double r[3] = {ref[k].x, ref[k].y, ref[k].z};
        for (int ch = 0; ch < 3; ++ch) {
            const double e = g[ch] - r[ch];
            if (k < rmsTexels.size()) {
                squaredError += e * e;
                squaredReference += r[ch] * r[ch];
            }
            if (r[ch] >= kBrightEnough * maximum[ch])
                c.worstTexel = std::max(c.worstTexel, std::fabs(e) / r[ch]);
            c.worstOfMax = std::max(c.worstOfMax, std::fabs(e) / maximum[ch]);
        }
    }
    c.relativeRms = std::sqrt(squaredError / squaredReference);
    c.peakRatio = mapPeak / *std::max_element(maximum.begin(), maximum.end());
    return c;
}

struct FamilyCase {
    std::string name;
    std::string description;
    // A generated member; empty for one of the scene's own environment files.
    FamilyEnvironment generated;
    const char *file = nullptr;
    int size = 0;
};

void PrintTo(const FamilyCase &c, std::ostream *os)
{
    *os << c.name << " (" << c.description << ")";
}

std::vector<FamilyCase> familyCases()
{
    std::vector<FamilyCase> cases;
    for (FamilyEnvironment &e : environmentFamily(familySeed()))
        cases.push_back({e.name, e.description, e, nullptr, e.size});
    // The scene's two skies as the renderer loads them (their own mips), and at 128 texels a face.
    for (int size : {512, 128}) {
        cases.push_back({"park_" + std::to_string(size), "the scene's day sky", {}, "data/textures/park_cubemap.ktx", size});
        cases.push_back({"night_" + std::to_string(size), "the scene's night sky", {}, "data/textures/sky_night_hdr.dds", size});
    }
    return cases;
}

class SkyLightFamilyTest : public SkyLightTest, public ::testing::WithParamInterface<FamilyCase> {
protected:
    // The environment of the case on the GPU with its stored texels in `stored`.
    void makeEnvironment(const FamilyCase &c, CubeImage &stored)
    {
        if (!c.file) {
            ASSERT_TRUE(uploadEnvironment(*environment, renderCube(c.size, c.generated.radiance, c.generated.supersample),
                                          &stored));
            return;
        }
        Texture file;
        ASSERT_TRUE(file.loadFromFile(c.file, false, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 0.0f, false));
        GLint fileSize = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &fileSize);
        const int level = int(std::lround(std::log2(double(fileSize) / c.size)));
        ASSERT_EQ(fileSize >> level, c.size);
        ASSERT_TRUE(uploadEnvironment(*environment, readCube(file.id, level, c.size), &stored));
    }
};

TEST_P(SkyLightFamilyTest, MapsKeepTheirMarginsOnAnySky)
{
    const FamilyCase &c = GetParam();
    RecordProperty("environment", c.description);
    CubeImage stored;
    makeEnvironment(c, stored);
    ASSERT_TRUE(skyLight->create(*environment, fullscreenVao));
    const EnvironmentSamples samples(stored);
    const std::vector<Vec3> spots = brightestSpots(stored, 4);

    std::string summary = c.name + ":";
    char text[96];
    for (int lv = 1; lv <= 4; ++lv) {
        const int size = 512 >> lv;
        const CubeImage level = readCube(skyLight->prefilterMap.id, lv, size);
        float peak = 0;
        std::vector<Texel> rmsTexels = gridTexels(size);
        const std::vector<Texel> brightest = aroundBrightest(level, &peak);
        rmsTexels.insert(rmsTexels.end(), brightest.begin(), brightest.end());
        // The lobe's core and more around each bright spot: about 1.5 times the angle where GGX
        // falls to a tenth of its peak (tan of the half vector 1.47 alpha).
        std::vector<Texel> more;
        if (lv <= 3) {
            const double radius = 1.5 * 2.0 * std::atan(1.47 * (lv * 0.25) * (lv * 0.25));
            for (const Vec3 &spot : spots) {
                const std::vector<Texel> around = texelsAround(spot, std::max(radius, 0.05), size, 250);
                more.insert(more.end(), around.begin(), around.end());
            }
        }
        const Comparison m = compare(level, rmsTexels, more, [&](Vec3 d) { return samples.ggxLobe(d, lv * 0.25); }, peak);
        EXPECT_LE(m.relativeRms, kLevelRms) << "level " << lv;
        if (lv <= 3) {
            EXPECT_LE(m.worstTexel, kLevelTexel) << "level " << lv;
        }
        EXPECT_LE(m.peakRatio, kPeakRatio) << "level " << lv;
        std::snprintf(text, sizeof text, " L%d %.2f%% %.1f%% %.3f", lv, 100 * m.relativeRms, 100 * m.worstTexel, m.peakRatio);
        summary += text;
        RecordProperty("level" + std::to_string(lv) + "_relative_rms", std::to_string(m.relativeRms));
        RecordProperty("level" + std::to_string(lv) + "_worst_texel", std::to_string(m.worstTexel));
    }

    // Irradiance: the grid, and the ring where the brightest spot's cosine term ends, where a
    // few harmonics miss a point-like sun the most.
    const CubeImage irradiance = readCube(skyLight->irradianceMap.id, 0, 128);
    float peak = 0;
    std::vector<Texel> rmsTexels = gridTexels(128);
    const std::vector<Texel> brightest = aroundBrightest(irradiance, &peak);
    rmsTexels.insert(rmsTexels.end(), brightest.begin(), brightest.end());
    std::vector<Texel> terminator;
    for (int face = 0; face < 6; ++face)
        for (int j = 1; j < 128; j += 3)
            for (int i = 1; i < 128; i += 3)
                if (std::fabs(dot(texelDirection(face, i, j, 128), spots[0])) < 0.05)
                    terminator.push_back({face, i, j});
    const Comparison e = compare(irradiance, rmsTexels, terminator, [&](Vec3 d) { return samples.irradiance(d); }, peak);
    EXPECT_LE(e.relativeRms, kIrradianceRms);
    EXPECT_LE(e.worstOfMax, kIrradianceMax);
    std::snprintf(text, sizeof text, " E %.2f%% %.2f%%max", 100 * e.relativeRms, 100 * e.worstOfMax);
    summary += text;
    RecordProperty("irradiance_relative_rms", std::to_string(e.relativeRms));
    RecordProperty("irradiance_worst_of_max", std::to_string(e.worstOfMax));
    std::printf("%s  [%s]\n", summary.c_str(), c.description.c_str());
}

INSTANTIATE_TEST_SUITE_P(Seeded, SkyLightFamilyTest, ::testing::ValuesIn(familyCases()),
                         [](const ::testing::TestParamInfo<FamilyCase> &info) { return info.param.name; });

} // namespace
