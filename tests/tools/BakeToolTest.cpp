// vantorel-bake run end to end on a constant environment: every map it writes must be constant (or,
// for the BRDF table, a plausible split-sum table), in the shapes and row order its users read.
#include "ToolRun.h"

#include "texcontainer/Loader.h"
#include "texcontainer/Writer.h"

#include <QTemporaryDir>

#include <glm/geometric.hpp>
#include <glm/gtc/packing.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace texcontainer;
using vantorel::test::runTool;
using vantorel::test::ToolRun;

constexpr float kRadiance[3] = {0.25f, 1.0f, 4.0f};

// A 32x32 cube map of one radiance in every texel of every level, in a float format the loader
// reads; `poisons` are written over the first texels of face 0's level 0.
bool writeConstantCube(const std::string &path, const std::vector<float> &poisons = {})
{
    TextureData cube(TARGET_CUBE, FORMAT_RGBA32_SFLOAT_PACK32, Extent{32, 32, 1}, 1, 6, 6);
    auto *texels = reinterpret_cast<float *>(cube.data());
    for (std::size_t i = 0; i < cube.size() / 16; ++i) {
        std::copy(kRadiance, kRadiance + 3, texels + i * 4);
        texels[i * 4 + 3] = 1.0f;
    }
    auto *face0 = reinterpret_cast<float *>(cube.data(0, 0, 0));
    for (std::size_t i = 0; i < poisons.size(); ++i)
        std::fill(face0 + i * 4, face0 + i * 4 + 3, poisons[i]);
    return saveFile(cube, path, Container::Ktx);
}

float half(const TextureData &t, std::uint32_t face, std::uint32_t level, std::size_t index)
{
    return glm::unpackHalf1x16(reinterpret_cast<const std::uint16_t *>(t.data(0, face, level))[index]);
}

class BakeTool : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(writeConstantCube(dir->filePath("constant.ktx").toStdString()));
        // An output folder that does not exist yet: the tool makes it.
        run = runTool("vantorel-bake", {dir->filePath("constant.ktx"), "--out-dir", dir->filePath("maps/constant")});
    }
    static void TearDownTestSuite() { dir.reset(); }

    void SetUp() override { ASSERT_EQ(run.exitCode, 0) << run.out << run.err; }

    static LoadResult map(const char *name) { return tryLoadFile(dir->filePath("maps/constant/").toStdString() + name); }

    static inline std::unique_ptr<QTemporaryDir> dir;
    static inline ToolRun run;
};

TEST_F(BakeTool, PrintsATimeForEveryPassAndEveryFileWritten)
{
    for (const char *step :
         {"set-up (textures, programs, first precompute)", "irradiance pass", "prefilter pass", "BRDF table pass"}) {
        const std::string time = run.value(step);
        std::size_t digits = 0;
        EXPECT_TRUE(time.size() > 3 && time.compare(time.size() - 3, 3, " ms") == 0 && std::stod(time, &digits) > 0.0
                    && digits == time.size() - 3)
            << step << " has no time in\n" << run.out;
    }
    for (const char *file : {"irradiance.ktx", "prefilter.ktx", "brdf.ktx"})
        EXPECT_NE(run.out.find(std::string("wrote ") + dir->filePath("maps/constant/").toStdString() + file),
                  std::string::npos)
            << run.out;
}

// A constant environment of radiance L gives L in every texel of the irradiance map (cosine-weighted
// mean radiance) and of every precomputed prefilter level (the lobe integrates to 1).
TEST_F(BakeTool, ConstantEnvironmentGivesConstantLightingMaps)
{
    const struct {
        const char *file;
        std::uint32_t size, levels, checkedLevels;
    } cubes[] = {{"irradiance.ktx", 128, 1, 1}, {"prefilter.ktx", 512, 6, 5}};
    for (const auto &c : cubes) {
        SCOPED_TRACE(c.file);
        const LoadResult loaded = map(c.file);
        ASSERT_FALSE(loaded.texture.empty()) << loaded.error;
        const TextureData &t = loaded.texture;
        EXPECT_EQ(loaded.container, Container::Ktx);
        ASSERT_EQ(t.target(), TARGET_CUBE);
        ASSERT_EQ(t.format(), FORMAT_RGBA16_SFLOAT_PACK16);
        ASSERT_EQ(t.extent(), (Extent{c.size, c.size, 1}));
        ASSERT_EQ(t.levels(), c.levels);
        // Level 5 of the prefilter map is never rendered (the sky light reads levels 0 to 4 only).
        for (std::uint32_t level = 0; level < c.checkedLevels; ++level) {
            float worst = 0.0f;
            for (std::uint32_t face = 0; face < 6; ++face)
                for (std::size_t i = 0; i < std::size_t(t.extent(level).x) * t.extent(level).y; ++i)
                    for (int ch = 0; ch < 3; ++ch)
                        worst = std::max(worst, std::abs(half(t, face, level, i * 4 + std::size_t(ch)) / kRadiance[ch] - 1.0f));
            EXPECT_LE(worst, 0.01f) << "level " << level;
        }
    }
}

// NaN and infinite texels in a user's cube map read as 0: one NaN had made every texel of the
// irradiance map NaN (each gathers the whole sphere) and the sky light black.
TEST(BakeToolNonFinite, NonFiniteTexelsLeaveTheIrradianceMapConstant)
{
    QTemporaryDir dir;
    const std::string cube = dir.filePath("poisoned.ktx").toStdString();
    ASSERT_TRUE(writeConstantCube(cube, {NAN, INFINITY, -INFINITY}));
    const ToolRun run = runTool("vantorel-bake", {QString::fromStdString(cube), "--out-dir", dir.filePath("maps")});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const LoadResult loaded = tryLoadFile(dir.filePath("maps/irradiance.ktx").toStdString());
    ASSERT_FALSE(loaded.texture.empty()) << loaded.error;
    const TextureData &t = loaded.texture;
    ASSERT_EQ(t.format(), FORMAT_RGBA16_SFLOAT_PACK16);
    float worst = 0.0f;
    for (std::uint32_t face = 0; face < 6; ++face)
        for (std::size_t i = 0; i < std::size_t(t.extent(0).x) * t.extent(0).y; ++i)
            for (int ch = 0; ch < 3; ++ch) {
                const float v = half(t, face, 0, i * 4 + std::size_t(ch));
                ASSERT_TRUE(std::isfinite(v)) << "face " << face << ", texel " << i;
                worst = std::max(worst, std::abs(v / kRadiance[ch] - 1.0f));
            }
    EXPECT_LE(worst, 0.01f); // three texels of 6144 gone
}

// Unit direction of texel (i, j) of face `face` of a cube map of `size` texels a face, OpenGL's
// face order and orientation, row 0 first.
glm::vec3 texelDirection(std::uint32_t face, std::size_t i, std::size_t j, std::size_t size)
{
    const float s = (float(i) + 0.5f) / float(size) * 2.0f - 1.0f, t = (float(j) + 0.5f) / float(size) * 2.0f - 1.0f;
    const glm::vec3 directions[6] = {{1, -t, -s}, {-1, -t, s}, {s, 1, t}, {s, -1, -t}, {s, -t, 1}, {-s, -t, -1}};
    return glm::normalize(directions[face]);
}

// One texel far brighter than anything a half float holds, as a user's float cube map may have it:
// its light fills the irradiance of the hemisphere it faces, up to the map's largest value, and
// leaves the other side as the rest of the sky lights it. The light lists' directions, weighted by
// light, had overflowed at about 1e19 and lost the texel's light and the sky's around it. A texel
// only adds light, so no prefiltered texel may come out darker than the sky: level 1's spline had
// rung to negative radiance around it.
TEST(BakeToolExtreme, HugeTexelLightsTheHemisphereItFaces)
{
    const glm::vec3 texel = texelDirection(0, 0, 0, 32); // where writeConstantCube's first poison goes
    for (float value : {1e25f, 1e30f, 3e38f}) {
        SCOPED_TRACE(value);
        QTemporaryDir dir;
        const std::string cube = dir.filePath("huge.ktx").toStdString();
        ASSERT_TRUE(writeConstantCube(cube, {value}));
        const ToolRun run = runTool("vantorel-bake", {QString::fromStdString(cube), "--out-dir", dir.filePath("maps")});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const LoadResult loaded = tryLoadFile(dir.filePath("maps/irradiance.ktx").toStdString());
        ASSERT_FALSE(loaded.texture.empty()) << loaded.error;
        const TextureData &t = loaded.texture;
        const std::size_t size = t.extent(0).x;
        int facing = 0, away = 0, wrong = 0;
        for (std::uint32_t face = 0; face < 6; ++face)
            for (std::size_t j = 0; j < size; ++j)
                for (std::size_t i = 0; i < size; ++i) {
                    const float cosine = glm::dot(texelDirection(face, i, j, size), texel);
                    if (std::fabs(cosine) < 0.3f)
                        continue;
                    (cosine > 0 ? facing : away)++;
                    for (int ch = 0; ch < 3; ++ch) {
                        const float v = half(t, face, 0, (j * size + i) * 4 + std::size_t(ch));
                        wrong += cosine > 0 ? !(v == 65504.0f) : !(std::abs(v / kRadiance[ch] - 1.0f) <= 0.01f);
                    }
                }
        ASSERT_GT(facing, 10000);
        ASSERT_GT(away, 10000);
        EXPECT_EQ(wrong, 0) << "of " << 3 * (facing + away) << " channels";

        const LoadResult prefiltered = tryLoadFile(dir.filePath("maps/prefilter.ktx").toStdString());
        ASSERT_FALSE(prefiltered.texture.empty()) << prefiltered.error;
        for (std::uint32_t level = 1; level <= 4; ++level) {
            const std::size_t texels =
                std::size_t(prefiltered.texture.extent(level).x) * prefiltered.texture.extent(level).y;
            int darker = 0;
            float darkest = 65504.0f;
            for (std::uint32_t face = 0; face < 6; ++face)
                for (std::size_t i = 0; i < texels; ++i)
                    for (int ch = 0; ch < 3; ++ch) {
                        const float v = half(prefiltered.texture, face, level, i * 4 + std::size_t(ch));
                        darker += !(v >= 0.99f * kRadiance[ch]);
                        darkest = std::min(darkest, v / kRadiance[ch]);
                    }
            EXPECT_EQ(darker, 0) << "level " << level << ": down to " << darkest << " of the sky";
        }
    }
}

// Red = scale A, green = bias B of F0 * A + B: both in [0, 1] with A + B <= 1 (no energy gained).
// Row 0 is roughness ~0, where a mirror with F0 = 1 reflects everything; the roughest row loses
// part of it to the single-scattering visibility term.
TEST_F(BakeTool, BrdfTableIsASplitSumTableWithRowZeroSmooth)
{
    const LoadResult loaded = map("brdf.ktx");
    ASSERT_FALSE(loaded.texture.empty()) << loaded.error;
    const TextureData &t = loaded.texture;
    ASSERT_EQ(t.target(), TARGET_2D);
    ASSERT_EQ(t.format(), FORMAT_RG16_SFLOAT_PACK16);
    ASSERT_EQ(t.extent(), (Extent{512, 512, 1}));
    ASSERT_EQ(t.levels(), 1u);

    const float slack = 2e-3f; // half-float rounding
    double firstRow = 0.0, lastRow = 0.0;
    for (std::size_t j = 0; j < 512; ++j)
        for (std::size_t i = 0; i < 512; ++i) {
            const float a = half(t, 0, 0, (j * 512 + i) * 2), b = half(t, 0, 0, (j * 512 + i) * 2 + 1);
            ASSERT_TRUE(a >= -slack && a <= 1 + slack && b >= -slack && b <= 1 + slack && a + b <= 1 + slack)
                << "texel " << i << ", " << j << ": A " << a << " B " << b;
            firstRow += j == 0 ? (a + b) / 512.0 : 0.0;
            lastRow += j == 511 ? (a + b) / 512.0 : 0.0;
        }
    EXPECT_GT(firstRow, 0.97);
    EXPECT_LT(lastRow, firstRow - 0.1);
}

} // namespace
