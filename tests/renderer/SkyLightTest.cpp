/*
 * Builds small analytic skies, lets SkyLight derive its BRDF table, irradiance map and prefiltered
 * levels from them, and compares the texels read back with references computed on the CPU.
 * SkyLightTest owns the sky, the sky light and a vertex array; createWith uploads a sky and runs
 * create(), which already includes one precompute, so a later precompute() is a rerun. Further
 * tests check the GL state left behind, the lifetime of GL names by swapping glad's function
 * pointers, and a create() that fails. SkyLightPassTest renders the lighting pass over a one-row
 * G-buffer, one surface per pixel, and reads both light targets back.
 */
#include "renderer/Renderer.h"
#include "renderer/SkyLight.h"

#include "gpu/GlCallCounter.h"
#include "gpu/GlReadback.h"
#include "renderer/GBuffer.h"
#include "renderer/IblReference.h"
#include "renderer/TestEnvironments.h"
#include "renderer/UnitCube.h"
#include "support/GlContextTest.h"
#include "support/LogCapture.h"
#include "support/ScratchDataDir.h"

#include <glad/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantorel::test;
using namespace vantorel::test::ibl;

// The largest component picks the cube face: here z = -0.82 leads clearly, so this sun lies well
// inside the -z face.
const Vec3 kSun{0.45, 0.35, -0.82};
// x = 0.71 barely beats z = 0.69, which puts the sun at the edge between the +x and +z faces.
const Vec3 kEdgeSun{0.71, 0.12, 0.69};
// The three magnitudes 0.56, 0.6 and 0.57 are nearly equal, so the sun sits by the corner where
// the -x, +y and +z faces meet.
const Vec3 kCornerSun{-0.56, 0.6, 0.57};

// Holds one sky, one SkyLight and the vertex array its draws use. gtest constructs a new fixture
// for each test, so each starts without maps until it calls createWith or create() itself.
class SkyLightTest : public GlContextTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the calls below need a current context with its entry
        // points loaded.
        GlContextTest::SetUp();
        // What renderer set-up switches on for the life of the context.
        Renderer::enableContextState();
        glGenVertexArrays(1, &fullscreenVao);
    }

    void TearDown() override
    {
        // Both objects own GL names, so they are destroyed here, ahead of the base TearDown,
        // instead of by the member destructors that run after it. A test may already have reset
        // skyLight; a second reset does nothing.
        skyLight.reset();
        environment.reset();
        glDeleteVertexArrays(1, &fullscreenVao);
        releaseCube();
        GlContextTest::TearDown();
    }

    // Uploads the environment and runs create(); `stored` gets the environment's texels.
    void createWith(const Radiance &radiance, int size, int supersample, CubeImage *stored = nullptr)
    {
        // The upload has to precede create(), which captures from this texture. ASSERT_TRUE
        // returns from this helper alone, so after a failure the calling test still runs on.
        ASSERT_TRUE(uploadEnvironment(*environment, renderCube(size, radiance, supersample), stored));
        ASSERT_TRUE(skyLight->create(*environment, fullscreenVao));
    }

    std::vector<float> brdfTable()
    {
        // Two floats per texel, scale then bias, row by row: texel (i, j) starts at (j * 512 + i)
        // * 2.
        std::vector<float> texels(std::size_t(512) * 512 * 2);
        glBindTexture(GL_TEXTURE_2D, skyLight->brdfLut.id);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RG, GL_FLOAT, texels.data());
        return texels;
    }

    // Held by pointer so that a test can destroy the sky light early, while the context is still
    // there to ask about its names.
    std::unique_ptr<SkyLight> skyLight = std::make_unique<SkyLight>();
    std::unique_ptr<Texture> environment = std::make_unique<Texture>();
    GLuint fullscreenVao = 0;
};

TEST_F(SkyLightTest, BrdfTableMatchesTheReferenceIntegration)
{
    // The table depends on view angle and roughness but not on the sky, so a tiny constant sky is
    // enough.
    createWith(constantSky(1.0), 16, 1);
    const std::vector<float> table = brdfTable();

    // Every texel, including the grazing column i = 0 and the near-mirror row j = 0.
    std::vector<double> error(table.size());
    // Each call handles one row and writes that row's own slots of error, so the threads need no
    // lock.
    parallelFor(512, [&](std::size_t j) {
        for (int i = 0; i < 512; ++i) {
            // Texel centres, as the table is sampled: column 0 stands for 0.5 / 512, about 0.001,
            // and never for exactly 0.
            const BrdfTerms ref = splitSumReference((i + 0.5) / 512, (j + 0.5) / 512, 12);
            // For i = 3, j = 2 this gives (1024 + 3) * 2 = 2054, with the scale there and the bias
            // at 2055.
            const std::size_t k = (j * 512 + std::size_t(i)) * 2;
            error[k] = table[k] - ref.scale;
            error[k + 1] = table[k + 1] - ref.bias;
        }
    });
    // Two measures with separate limits: worst catches a single bad texel, while the mean square
    // catches a small drift spread over the whole table that no single texel would reveal.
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
    // The map stores a cosine-weighted mean of the radiance, without a factor of pi, so a constant
    // sky must come back unchanged. The tolerance is 1.7 * 0.005 = 0.0085.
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
    // The error is absolute and measured against one limit, 0.02 * 2/3 or about 0.013, so texels
    // facing away from the light, where the expected value nears zero, are not held to a vanishing
    // tolerance.
    double worst = 0;
    for (int face = 0; face < 6; ++face) {
        for (int j = 0; j < 128; ++j) {
            for (int i = 0; i < 128; ++i) {
                // The expected value depends on the height y of the direction alone, so texels at
                // the same height on different faces must agree. Channel 0 stands for the colour.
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
        // The tolerance scales with the stored value, so a texel stored as 0 must come back as
        // exactly 0.
        ASSERT_NEAR(mirror.rgb[k], stored.rgb[k], 0.01 * stored.rgb[k]) << "at float " << k;
    }
}

// One sky and one prefiltered level. The level fixes both the face size, 512 >> level, and the
// roughness, level * 0.25: level 3 means 64 texels and roughness 0.75.
struct LobeCase {
    // Becomes the end of the test's name, so it must be unique in the suite and made of letters,
    // digits or underscores.
    const char *name;
    Radiance radiance;
    int level;
    // A fraction, so 0.03 allows 3%.
    double maxRelativeRms; // sqrt(sum (gpu - ref)^2 / sum ref^2) over the sampled texels
};

// Adds GetParam() to the fixture. Each case runs its own SetUp and its own capture, so no case
// sees another's maps.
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
    // The reference integrates the environment's texels rather than the analytic sky, so error
    // from rendering the sky into texels does not count against the prefilter.
    const EnvironmentSamples samples(stored);
    const int size = 512 >> c.level;
    const CubeImage level = readCube(skyLight->prefilterMap.id, c.level, size);
    const double roughness = c.level * 0.25;

    struct Texel {
        int face, i, j;
    };
    std::vector<Texel> texels;
    // About ten samples along each side, starting half a stride in. Size 256 gives stride 25 and
    // columns 12, 37, ... 237: 10 * 10 * 6 = 600 texels. Size 32 gives stride 3 and 11 columns,
    // 726 texels. The lower bound of 1 keeps the loops moving on faces under ten texels.
    const int stride = std::max(1, size / 10);
    for (int face = 0; face < 6; ++face)
        for (int j = stride / 2; j < size; j += stride)
            for (int i = stride / 2; i < size; i += stride)
                texels.push_back({face, i, j});
    // The brightest texel, where an overshoot would show.
    Texel brightest{0, 0, 0};
    // Starts below any radiance so that the first texel already replaces it. The search covers the
    // whole level, not just the grid, and ranks by channel 2; on a tie the first texel stays.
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

    // Clamping repeats texels when the brightest one lies on a face border: with i = 0, both di =
    // -1 and di = 0 give column 0, and that texel counts twice in the sums below.
    std::vector<Vec3> reference(texels.size());
    parallelFor(texels.size(), [&](std::size_t k) {
        reference[k] = samples.ggxLobe(texelDirection(texels[k].face, texels[k].i, texels[k].j, size), roughness);
    });
    // The squares are summed over all samples before dividing, so bright texels dominate. With
    // references 100 and 1 and errors 1 and 0.5 the result is sqrt(1.25 / 10001), about 0.011,
    // although the dim texel is off by half.
    double squaredError = 0, squaredReference = 0, referencePeak = 0;
    for (std::size_t k = 0; k < texels.size(); ++k) {
        const float *g = level.texel(texels[k].face, texels[k].i, texels[k].j);
        const double r[3] = {reference[k].x, reference[k].y, reference[k].z};
        for (int ch = 0; ch < 3; ++ch) {
            squaredError += (g[ch] - r[ch]) * (g[ch] - r[ch]);
            squaredReference += r[ch] * r[ch];
            // Covers the sampled texels only, whereas peak comes from the whole level. The
            // neighbours added above keep the reference's own maximum in reach when it lies one
            // texel beside the GPU's.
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

// The plain sun and the horizon run at levels 1 to 4, the edge and corner suns at 1 to 3. The
// lambda turns each name into a suffix, as in
// Levels/SkyLightLobeTest.PrefilterLevelMatchesTheReference/Sun1.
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
        // For a unit direction this stays between about 0.06 and 1.94, as sqrt(0.64 + 0.25) is
        // about 0.94, so the sky is positive everywhere. It is grey, which is why one channel is
        // compared below.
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
            // Every third texel of the first and last row and column. At level 3, with size 64, k
            // runs 0, 3, ... 63: 22 steps * 4 sides * 6 faces = 528 texels.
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

// Every map as stored, byte for byte.
std::vector<std::uint8_t> allMaps(const SkyLight &skyLight)
{
    // Appends in a fixed order, so two results can be compared with ==: the BRDF table at 4 bytes
    // per texel, then for each face the irradiance map and prefilter levels 0 to 4 at 8 bytes per
    // texel. Leaves prefilterMap bound as the cube map.
    std::vector<std::uint8_t> bytes;
    const auto append = [&bytes](const std::vector<std::uint8_t> &more) { bytes.insert(bytes.end(), more.begin(), more.end()); };
    glBindTexture(GL_TEXTURE_2D, skyLight.brdfLut.id);
    append(texImage(GL_TEXTURE_2D, 0, GL_RG, GL_HALF_FLOAT, std::size_t(512) * 512 * 4));
    for (int face = 0; face < 6; ++face) {
        const GLenum target = GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
        glBindTexture(GL_TEXTURE_CUBE_MAP, skyLight.irradianceMap.id);
        append(texImage(target, 0, GL_RGBA, GL_HALF_FLOAT, std::size_t(128) * 128 * 8));
        glBindTexture(GL_TEXTURE_CUBE_MAP, skyLight.prefilterMap.id);
        for (int level = 0; level < 5; ++level) {
            const std::size_t size = std::size_t(512 >> level);
            append(texImage(target, level, GL_RGBA, GL_HALF_FLOAT, size * size * 8));
        }
    }
    return bytes;
}

TEST_F(SkyLightTest, RunningThePrecomputeAgainGivesTheSameMaps)
{
    createWith(sunnySky(kSun, 0.02, 1000.0), 64, 2);
    // These are the maps from the precompute inside create(). The comparison below is exact, so
    // anything a first run leaves behind that alters a second one shows up, however small.
    const std::vector<std::uint8_t> first = allMaps(*skyLight);
    EXPECT_TRUE(skyLight->precompute(*environment));
    EXPECT_TRUE(allMaps(*skyLight) == first);
}

// The renderer loads its environments with anisotropic filtering for the sky box; the captures
// choose their own mip levels and must not be changed (or slowed) by it.
// Levels 2 and 3 are drawn from prefilterMap's own levels with its sampled range narrowed; the
// sky light reads all of them afterwards.
TEST_F(SkyLightTest, PrecomputeLeavesEveryPrefilterLevelSampled)
{
    createWith(horizonSky(), 16, 1);
    EXPECT_TRUE(skyLight->precompute(*environment));
    // Starts at -1, which is neither expected value, so a query that writes nothing fails the
    // test.
    GLint base = -1, max = -1;
    glBindTexture(GL_TEXTURE_CUBE_MAP, skyLight->prefilterMap.id);
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, &base);
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, &max);
    EXPECT_EQ(base, 0);
    // Levels 0 to 5 are faces of 512 down to 512 >> 5 = 16 texels.
    EXPECT_EQ(max, 5);
}

TEST_F(SkyLightTest, CapturesIgnoreTheEnvironmentsAnisotropy)
{
    createWith(sunnySky(kSun, 0.02, 1000.0), 64, 2);
    const std::vector<std::uint8_t> plain = allMaps(*skyLight);

    glBindTexture(GL_TEXTURE_CUBE_MAP, environment->id);
    // Set on the texture itself. A sampler object bound to the unit takes the place of the
    // texture's own parameters, which is how a capture can stay unaffected by this.
    glTexParameterf(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_ANISOTROPY_EXT, 16.0f);
    EXPECT_TRUE(skyLight->precompute(*environment));
    EXPECT_TRUE(allMaps(*skyLight) == plain);

    GLint sampler = -1;
    // GL_SAMPLER_BINDING reports the active unit, so unit 0 has to be selected before the query.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    EXPECT_EQ(sampler, 0) << "the capture's sampler must not stay bound";
    glBindTexture(GL_TEXTURE_CUBE_MAP, environment->id);
    glTexParameterf(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
}

// A snapshot of the caller's state that a capture is likely to disturb. A field added here must
// also be read in current() and compared in operator==, or a change to it goes unnoticed.
struct GlState {
    std::array<GLint, 4> viewport{};
    GLint drawFbo = 0, readFbo = 0, program = 0, vao = 0, cullFace = 0, depthFunc = 0;

    static GlState current()
    {
        GlState s;
        glGetIntegerv(GL_VIEWPORT, s.viewport.data());
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFbo);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFbo);
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vao);
        glGetIntegerv(GL_CULL_FACE_MODE, &s.cullFace);
        glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
        return s;
    }
    bool operator==(const GlState &o) const
    {
        return viewport == o.viewport && drawFbo == o.drawFbo && readFbo == o.readFbo && program == o.program
            && vao == o.vao && cullFace == o.cullFace && depthFunc == o.depthFunc;
    }
};

TEST_F(SkyLightTest, CreateAndPrecomputeRestoreTheStateTheyTouch)
{
    // Distinct framebuffers for drawing and reading, a program and a vertex array of the caller's.
    GLuint framebuffers[2], vao = 0;
    glGenFramebuffers(2, framebuffers);
    glGenVertexArrays(1, &vao);
    Shader callerProgram;
    ASSERT_TRUE(callerProgram.create("data/shaders/postfx.vert", "data/shaders/tonemap.frag"));

    // Draw and read framebuffers differ, because a restore through GL_FRAMEBUFFER would set both
    // to one name and fail the comparison. The parameters differ between the two calls below, so
    // state saved during create() and put back by the later precompute would fail as well.
    const auto setState = [&](GLint x, GLenum cull, GLenum depth) {
        glViewport(x, 5, 77, 66);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[0]);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[1]);
        glUseProgram(callerProgram.program);
        glBindVertexArray(vao);
        glCullFace(cull);
        glDepthFunc(depth);
    };

    // Uploaded before the state is set and recorded, so that what the upload binds plays no part
    // in the comparison.
    ASSERT_TRUE(uploadEnvironment(*environment, renderCube(16, horizonSky(), 1), nullptr));
    setState(3, GL_FRONT_AND_BACK, GL_GREATER);
    const GlState beforeCreate = GlState::current();
    ASSERT_TRUE(skyLight->create(*environment, fullscreenVao));
    EXPECT_TRUE(GlState::current() == beforeCreate);

    setState(9, GL_FRONT, GL_ALWAYS);
    const GlState beforePrecompute = GlState::current();
    EXPECT_TRUE(skyLight->precompute(*environment));
    EXPECT_TRUE(GlState::current() == beforePrecompute);

    // Everything is unbound before it is deleted. GL keeps a program that is in use alive even
    // after its deletion, so callerProgram must be out of use before it goes out of scope.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glDeleteVertexArrays(1, &vao);
    glDeleteFramebuffers(2, framebuffers);
}

// Names the capture makes, recorded through the glad entry points.
std::vector<GLuint> generatedFramebuffers, generatedRenderbuffers;
// The real entry points, saved before a recorder takes their place. They are globals because a GL
// function pointer carries no user data; a recorder called while its pointer is still null would
// crash.
PFNGLGENFRAMEBUFFERSPROC realGenFramebuffers = nullptr;
PFNGLGENRENDERBUFFERSPROC realGenRenderbuffers = nullptr;

// Calls the real function first, as the names array holds nothing useful until GL has filled it.
// The signature and calling convention must match glad's pointer type.
void GLAD_API_PTR recordFramebuffers(GLsizei n, GLuint *names)
{
    realGenFramebuffers(n, names);
    generatedFramebuffers.insert(generatedFramebuffers.end(), names, names + n);
}

void GLAD_API_PTR recordRenderbuffers(GLsizei n, GLuint *names)
{
    realGenRenderbuffers(n, names);
    generatedRenderbuffers.insert(generatedRenderbuffers.end(), names, names + n);
}

std::vector<GLuint> generatedTextures;
PFNGLGENTEXTURESPROC realGenTextures = nullptr;

void GLAD_API_PTR recordTextures(GLsizei n, GLuint *names)
{
    realGenTextures(n, names);
    generatedTextures.insert(generatedTextures.end(), names, names + n);
}

// The prefilter's atlas is the only texture a precompute makes; each run deletes its own.
TEST_F(SkyLightTest, NoCaptureTextureOutlivesARun)
{
    // Runs before the recorder is installed, so the textures made for the sky and the lasting maps
    // are not recorded.
    createWith(horizonSky(), 16, 1);
    generatedTextures.clear();
    realGenTextures = glad_glGenTextures;
    glad_glGenTextures = recordTextures;
    for (int switches = 0; switches < 3; ++switches)
        EXPECT_TRUE(skyLight->precompute(*environment));
    // The pointer is global to the process and must be put back for later tests. The loop uses
    // EXPECT, which does not return on failure, so this line is still reached.
    glad_glGenTextures = realGenTextures;

    EXPECT_EQ(generatedTextures.size(), 3u);
    for (GLuint name : generatedTextures) {
        EXPECT_FALSE(glIsTexture(name));
    }
}

TEST_F(SkyLightTest, NoCaptureFramebufferOutlivesARun)
{
    // The lists are globals, so names from an earlier test have to be cleared first.
    generatedFramebuffers.clear();
    generatedRenderbuffers.clear();
    realGenFramebuffers = glad_glGenFramebuffers;
    realGenRenderbuffers = glad_glGenRenderbuffers;
    glad_glGenFramebuffers = recordFramebuffers;
    glad_glGenRenderbuffers = recordRenderbuffers;
    {
        CallCounter<&glad_glDeleteFramebuffers> deletedFramebuffers;
        CallCounter<&glad_glDeleteRenderbuffers> deletedRenderbuffers;
        // Unlike in the texture test, the recorders are already in place, so the run inside
        // create() counts too.
        createWith(horizonSky(), 16, 1);
        for (int switches = 0; switches < 3; ++switches)
            EXPECT_TRUE(skyLight->precompute(*environment));
        // Four runs, four calls. The counts show that each run deletes its own objects; the checks
        // on the names below show that none was missed.
        EXPECT_EQ(deletedFramebuffers.count(), 4);
        EXPECT_EQ(deletedRenderbuffers.count(), 4);
    }
    glad_glGenFramebuffers = realGenFramebuffers;
    glad_glGenRenderbuffers = realGenRenderbuffers;

    // One of each per run: create's own and three environment switches.
    EXPECT_EQ(generatedFramebuffers.size(), 4u);
    EXPECT_EQ(generatedRenderbuffers.size(), 4u);
    for (GLuint name : generatedFramebuffers) {
        EXPECT_FALSE(glIsFramebuffer(name));
    }
    for (GLuint name : generatedRenderbuffers) {
        EXPECT_FALSE(glIsRenderbuffer(name));
    }
}

TEST_F(SkyLightTest, DestructionReleasesTexturesAndPrograms)
{
    createWith(constantSky(1.0), 16, 1);
    // The names are copied out first, because the members holding them are gone after reset().
    const GLuint textures[] = {skyLight->brdfLut.id, skyLight->prefilterMap.id, skyLight->irradianceMap.id};
    const GLuint programs[] = {skyLight->irradianceShader.program, skyLight->prefilterShader.program,
                               skyLight->brdfShader.program, skyLight->skyLightShader.program};
    // A program in use is merely flagged for deletion, and glIsProgram would still return true for
    // it.
    glUseProgram(0);
    skyLight.reset();
    for (GLuint t : textures) {
        EXPECT_FALSE(glIsTexture(t));
    }
    for (GLuint p : programs) {
        EXPECT_FALSE(glIsProgram(p));
    }
}

TEST_F(SkyLightTest, CreateStopsAtAMissingSkyLightShader)
{
    ASSERT_TRUE(uploadEnvironment(*environment, renderCube(16, constantSky(1.0), 1), nullptr));
    // From here to the end of the test the shader load is meant to fail. The sky is uploaded
    // beforehand, so neither its log entries nor its GL calls reach the recorders below.
    ScratchDataDir data({"shaders/skylight.frag"});
    LogCapture log;
    CallCounter<&glad_glGenFramebuffers> captures;
    CallCounter<&glad_glDrawArrays> draws;

    EXPECT_FALSE(skyLight->create(*environment, fullscreenVao));

    // The whole list is compared, so a second message, such as a follow-on error from a later
    // step, fails the test too.
    EXPECT_EQ(log.entries(), std::vector<std::string>{"Error loading shader file"});
    // The sky-light shader is loaded last: what create() made before it stays alive, owned by
    // skyLight until TearDown destroys it.
    for (GLuint t : {skyLight->brdfLut.id, skyLight->prefilterMap.id, skyLight->irradianceMap.id}) {
        EXPECT_TRUE(glIsTexture(t));
    }
    for (GLuint p : {skyLight->irradianceShader.program, skyLight->prefilterShader.program, skyLight->brdfShader.program}) {
        EXPECT_TRUE(glIsProgram(p));
    }
    EXPECT_EQ(skyLight->skyLightShader.program, 0u);
    // No precompute ran: no capture framebuffer, no draw.
    EXPECT_EQ(captures.count(), 0);
    EXPECT_EQ(draws.count(), 0);
}

// --- The sky-light pass on a hand-made G-buffer --------------------------------------------

struct SurfaceCase {
    // The first three lie in 0 to 1 and are stored in 8 bits each. A depth of 1 marks a pixel
    // without geometry.
    float roughness, metallic, occlusion, depth;
};

class SkyLightPassTest : public SkyLightTest {
protected:
    void SetUp() override
    {
        SkyLightTest::SetUp();
        // With radiance 1 from every direction, a surface of albedo 1 that loses no light reflects
        // exactly 1, so the tests can read energy straight off the pixels.
        createWith(constantSky(1.0), 32, 1);
    }

    // Renders the sky light of one surface per pixel (albedo 1, normal towards the eye) into a
    // light buffer cleared to zero; returns diffuse and specular RGB per pixel.
    void renderSurfaces(const std::vector<SurfaceCase> &surfaces, std::vector<float> &diffuse, std::vector<float> &specular)
    {
        // Pixel p shows surface p, and its colour starts at index p * 3 of both results.
        const int w = int(surfaces.size()), h = 1;
        GBuffer g;
        // Nearest filtering, here and below, keeps neighbouring pixels from mixing, as each one is
        // a separate surface.
        ASSERT_TRUE(g.albedo.createDynamic(w, h, 1, texcontainer::FORMAT_RGBA8_SRGB_PACK8, texcontainer::TARGET_2D,
                                           GL_NEAREST, GL_NEAREST, 0, false));
        ASSERT_TRUE(g.normal.createDynamic(w, h, 1, texcontainer::FORMAT_RGBA16_SFLOAT_PACK16, texcontainer::TARGET_2D,
                                           GL_NEAREST, GL_NEAREST, 0, false));
        ASSERT_TRUE(g.matInfo.createDynamic(w, h, 1, texcontainer::FORMAT_RGBA8_UNORM_PACK8, texcontainer::TARGET_2D,
                                            GL_NEAREST, GL_NEAREST, 0, false));
        ASSERT_TRUE(g.depth.createDynamic(w, h, 1, texcontainer::FORMAT_D24_UNORM_PACK32, texcontainer::TARGET_2D,
                                          GL_NEAREST, GL_NEAREST, 0, false));
        std::vector<std::uint8_t> albedo, matInfo;
        std::vector<float> normal, depth;
        for (const SurfaceCase &s : surfaces) {
            albedo.insert(albedo.end(), {255, 255, 255, 255});
            normal.insert(normal.end(), {0, 0, 1, 0});
            // Rounded to the nearest 8-bit step, so 0.5 becomes lround(127.5) = 128, which reads
            // back as 128 / 255, about 0.502. Values outside 0 to 1 would wrap around.
            matInfo.insert(matInfo.end(), {std::uint8_t(std::lround(s.roughness * 255)),
                                           std::uint8_t(std::lround(s.metallic * 255)),
                                           std::uint8_t(std::lround(s.occlusion * 255)), 0});
            depth.push_back(s.depth);
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, g.albedo.id);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, albedo.data());
        glBindTexture(GL_TEXTURE_2D, g.normal.id);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_FLOAT, normal.data());
        glBindTexture(GL_TEXTURE_2D, g.matInfo.id);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, matInfo.data());
        glBindTexture(GL_TEXTURE_2D, g.depth.id);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());

        Texture diffuseLight, specularLight;
        ASSERT_TRUE(diffuseLight.createDynamic(w, h, 1, texcontainer::FORMAT_RG11B10_UFLOAT_PACK32,
                                               texcontainer::TARGET_2D, GL_NEAREST, GL_NEAREST, 0, false));
        ASSERT_TRUE(specularLight.createDynamic(w, h, 1, texcontainer::FORMAT_RG11B10_UFLOAT_PACK32,
                                                texcontainer::TARGET_2D, GL_NEAREST, GL_NEAREST, 0, false));
        Fbo lightBuffer;
        ASSERT_TRUE(lightBuffer.attachTexture(&diffuseLight));
        ASSERT_TRUE(lightBuffer.attachTexture(&specularLight));
        ASSERT_TRUE(lightBuffer.create(false));
        lightBuffer.bind();
        glViewport(0, 0, w, h);
        // The pass is blended additively, so starting from zero leaves exactly its own
        // contribution in the targets.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);

        // Identity view-projection: the eye looks down -z from z = +inf; camPos far along +z
        // makes v = +z, straight along the normals.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float camPos[3] = {0, 0, 1000};
        glBlendFunc(GL_ONE, GL_ONE);
        glEnable(GL_BLEND);
        glDepthFunc(GL_LEQUAL);
        skyLight->render(g, camPos, identity);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);

        // Read back before this function returns, as both textures are destroyed with it.
        diffuse = texels(diffuseLight, w);
        specular = texels(specularLight, w);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    static std::vector<float> texels(const Texture &texture, int w)
    {
        // Room for one row of w pixels, three floats each. glGetTexImage writes the whole level,
        // so w must be the texture's width and its height must be 1.
        std::vector<float> rgb(std::size_t(w) * 3);
        glBindTexture(GL_TEXTURE_2D, texture.id);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_FLOAT, rgb.data());
        return rgb;
    }
};

TEST_F(SkyLightPassTest, WhiteFurnaceReflectsAllLightAtEveryRoughness)
{
    // Radiance 1 everywhere, albedo 1: a metal reflects all of it (within 2%), a dielectric
    // splits it between its lobes without loss (within 3%), at any roughness.
    std::vector<SurfaceCase> surfaces;
    // Eleven roughness steps from 0 to 1, a metal at index 2k and a dielectric at 2k + 1, so 22
    // pixels in all.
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
            // Exact zero, not a tolerance: a metal has no diffuse lobe, so all its light must come
            // from the specular target.
            EXPECT_EQ(diffuse[p * 3], 0.0f);
        }
    }
}

TEST_F(SkyLightPassTest, OcclusionScalesAndEmptyPixelsAddNothing)
{
    // The four pixels share roughness and metallic and differ in occlusion or depth alone, so
    // pixel 0, without occlusion, serves as the reference for the others.
    const std::vector<SurfaceCase> surfaces = {
        {0.5f, 0.0f, 1.0f, 0.5f}, {0.5f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.0f, 0.5f}, {0.5f, 0.0f, 1.0f, 1.0f}};
    std::vector<float> diffuse, specular;
    renderSurfaces(surfaces, diffuse, specular);
    // Makes sure there is light to scale; with two black lobes the comparisons below would pass
    // without proving anything.
    ASSERT_GT(diffuse[0], 0.5f);
    ASSERT_GT(specular[0], 0.01f);
    // Occlusion 0.5 (stored as 128/255) halves both lobes; 0 removes them.
    const float half = 128.0f / 255.0f;
    // Index 3 is the red channel of pixel 1. The tolerance leaves room for the light buffer's
    // coarse steps: with 6 mantissa bits, red moves by 1/128 between 0.5 and 1.
    EXPECT_NEAR(diffuse[3], half * diffuse[0], 0.01);
    EXPECT_NEAR(specular[3], half * specular[0], 0.01);
    EXPECT_EQ(diffuse[6], 0.0f);
    EXPECT_EQ(specular[6], 0.0f);
    // Depth 1.0: no geometry, nothing added to the cleared buffer.
    EXPECT_EQ(diffuse[9], 0.0f);
    // Pixel 3 has full occlusion value 1, so its depth alone must keep it black.
    EXPECT_EQ(specular[9], 0.0f);
}

} // namespace
