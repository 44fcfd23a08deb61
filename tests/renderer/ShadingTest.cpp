// The light passes and the tone map against the formulas they compute, on inputs written by hand
// and outputs read back as 32-bit floats: faults too small for the golden image's tolerance show
// here by orders of magnitude.
#include "HandMadeGBuffer.h"
#include "renderer/CubeMapUpload.h"
#include "renderer/SkyLightFixture.h"

#include "gpu/Fbo.h"
#include "gpu/Shader.h"
#include "gpu/TextureInputs.h"
#include "renderer/Renderer.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using namespace vantorel::test;
using namespace vantorel::test::ibl;
using texcontainer::FORMAT_RGBA32_SFLOAT_PACK32;

constexpr double kPi = 3.14159265358979323846;

struct DirectionalLightUniforms {
    glm::vec3 lightDir, camPos;
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
};

class Shading : public SkyLightTest {
protected:
    void drawFullScreen() const
    {
        glBindVertexArray(fullscreenVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    // The directional-light pass over the surfaces, into their light buffer cleared to `before`
    // (or, with `add`, added to what it holds). Reads the BRDF table of `skyLight`.
    void drawDirectionalLight(HandMadeGBuffer &g, const DirectionalLightUniforms &light, float before = 0.0f, bool add = false)
    {
        if (dirLight.program == 0) {
            ASSERT_TRUE(dirLight.create("data/shaders/postfx.vert", "data/shaders/dirLight.frag"));
        }
        ASSERT_TRUE(skyLight->brdfLut.id != 0) << "the pass reads the sky light's BRDF table";
        const std::array<TextureInput, 5> inputs = {{{"normal", &g.gBuffer.normal},
                                                     {"matInfo", &g.gBuffer.matInfo},
                                                     {"depth", &g.gBuffer.depth},
                                                     {"albedo", &g.gBuffer.albedo},
                                                     {"BRDFTexture", &skyLight->brdfLut}}};
        g.lightBuffer.bind();
        glViewport(0, 0, g.width, 1);
        if (!add) {
            glClearColor(before, before, before, before);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glUseProgram(dirLight.program);
        assignTextureUnits(dirLight, inputs);
        dirLight.setVec3("lightDir", &light.lightDir.x);
        dirLight.setVec3("lightColor", &light.color.x);
        dirLight.setFloat("lightIntensity", light.intensity);
        dirLight.setVec3("camPos", &light.camPos.x);
        dirLight.setMat4("invViewProj", kIdentityMatrix);
        bindTextureInputs(inputs);
        if (add) {
            glBlendFunc(GL_ONE, GL_ONE);
            glEnable(GL_BLEND);
        }
        drawFullScreen();
        glDisable(GL_BLEND);
    }

    Shader dirLight;
};

// --- Directional light ---------------------------------------------------------------------------

// Split-sum table lookup as the sampler does it: bilinear between texel centres, edges clamped.
BrdfTerms brdfLookup(const std::vector<float> &table, double NoV, double roughness)
{
    const int size = int(std::lround(std::sqrt(double(table.size() / 2))));
    const auto axis = [size](double t, int &i0, int &i1, double &f) {
        const double x = std::clamp(t * size - 0.5, 0.0, double(size - 1));
        i0 = int(std::floor(x));
        i1 = std::min(i0 + 1, size - 1);
        f = x - i0;
    };
    int x0, x1, y0, y1;
    double fx, fy;
    axis(NoV, x0, x1, fx);
    axis(roughness, y0, y1, fy);
    const auto at = [&](int x, int y) {
        const std::size_t p = (std::size_t(y) * std::size_t(size) + std::size_t(x)) * 2;
        return glm::dvec2(table[p], table[p + 1]);
    };
    const glm::dvec2 ab = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
    return {ab.x, ab.y};
}

// The material's lobes for one channel of the base colour, as a mix by metallic of a dielectric
// (F0 0.04) and a metal (F0 the base colour): specular single and multiple scattering, and the
// share of light the dielectric's two lobes leave to its diffuse lobe, times (1 - metallic).
struct ChannelLobes {
    double single, multiple, diffuse;
};

ChannelLobes materialLobes(double baseColor, double metallic, BrdfTerms terms)
{
    const SpecularAlbedo dielectric = specularAlbedo(0.04, terms), metal = specularAlbedo(baseColor, terms);
    return {(1 - metallic) * dielectric.single + metallic * metal.single,
            (1 - metallic) * dielectric.multiple + metallic * metal.multiple,
            (1 - metallic) * (1 - dielectric.single - dielectric.multiple)};
}

// One surface per texel lit by the directional light, each seen from several directions. The
// material is the mix by metallic of a dielectric, D V F(0.04), and a metal, D V F(F0 = base
// colour); each part's multiple-scattering lobe and the dielectric's diffuse lobe (Lambert, fed
// by what the dielectric's two specular lobes leave) are spread evenly over the light's
// directions, their albedo from the BRDF table as in the sky light. The light buffer holds the
// metal's F0 (1 - w) part and the diffuse in target 0 (multiplied by the base colour later) and
// the rest in target 1 (docs/gbuffer.md).
TEST_F(Shading, DirectionalLightIsTheClosedFormForMetalsAndDielectrics)
{
    createWith(constantSky(0.0), 32, 1); // for its BRDF table
    const glm::vec3 n45 = glm::normalize(glm::vec3(1, 0, 1));
    const std::vector<SurfaceTexel> surfaces = {
        {{1.0f, 0.766f, 0.336f}, {0, 0, 1}, 0.3f, 1.0f},   // gold
        {{0.56f, 0.57f, 0.58f}, n45, 0.6f, 1.0f},          // iron, turned
        {{0.9f, 0.1f, 0.1f}, {0, 0, 1}, 0.3f, 0.0f},       // red plastic
        {{0.2f, 0.5f, 0.9f}, n45, 0.8f, 0.0f},             // blue, rough and turned
        {{0.5f, 0.5f, 0.5f}, {0, 0, 1}, 0.45f, 0.5f},      // half metal
        {{1.0f, 0.2f, 0.0f}, n45, 0.9f, 0.4f},             // rough, partly metal
        {{0.8f, 0.8f, 0.8f}, glm::normalize(glm::vec3(-1, 0, 2)), 0.2f, 1.0f},
    };
    HandMadeGBuffer g;
    ASSERT_TRUE(g.create(surfaces, FORMAT_RGBA32_SFLOAT_PACK32));
    const std::vector<float> table = brdfTable();

    const glm::vec3 warm(1.0f, 0.9f, 0.7f);
    const DirectionalLightUniforms views[] = {
        {{0, 0, -1.5f}, {0, 0, 50}, warm, 2.5f},        // the scene's light, behind the eye
        {{0.8f, 0, -0.6f}, {2, 0, 3}, warm, 2.5f},      // from the left, eye to the right
        {{-0.9f, 0.1f, -0.2f}, {-3, 1, 2}, warm, 2.5f}, // grazing light, VoH small
        {{0, -1, 0}, {0, 4, 0.5f}, warm, 2.5f},         // light from above, eye high up
    };
    std::vector<float> brightest(surfaces.size(), 0.0f);
    double largestMultiple = 0;
    for (const DirectionalLightUniforms &view : views) {
        drawDirectionalLight(g, view);
        const std::vector<float> target0 = g.diffuse(), target1 = g.specular();

        for (int i = 0; i < g.width; ++i) {
            const SurfaceTexel &s = g.stored(std::size_t(i));
            SCOPED_TRACE(testing::Message() << "surface " << i << ", light (" << view.lightDir.x << ", " << view.lightDir.y
                                            << ", " << view.lightDir.z << ")");
            const glm::dvec3 n = glm::normalize(glm::dvec3(s.normal));
            const glm::dvec3 l = -glm::normalize(glm::dvec3(view.lightDir));
            const glm::dvec3 v = glm::normalize(glm::dvec3(view.camPos) - glm::dvec3(texelPosition(i, g.width, s.depth)));
            const glm::dvec3 h = glm::normalize(v + l);
            const double NoL = std::clamp(glm::dot(n, l), 0.0, 1.0), NoV = std::clamp(glm::dot(n, v), 1e-4, 1.0);
            const Microfacet f = microfacet(std::clamp(glm::dot(n, h), 0.0, 1.0), NoV, NoL, std::clamp(glm::dot(v, h), 0.0, 1.0), s.roughness);
            const BrdfTerms terms = brdfLookup(table, NoV, s.roughness);
            const double m = s.metallic, fDielectric = 0.04 + 0.96 * f.w;
            for (int c = 0; c < 3; ++c) {
                const ChannelLobes lobes = materialLobes(s.baseColor[c], m, terms);
                const double irradiance = double(view.color[c]) * view.intensity * NoL;
                const double lobe = irradiance * f.d * f.v;
                const double expected0 = irradiance * lobes.diffuse / kPi + m * lobe * (1.0 - f.w);
                const double expected1 = lobe * ((1.0 - m) * fDielectric + m * f.w) + irradiance * lobes.multiple / kPi;
                largestMultiple = std::max(largestMultiple, irradiance * lobes.multiple / kPi / (expected0 * s.baseColor[c] + expected1));
                EXPECT_NEAR(target0[std::size_t(i) * 3 + std::size_t(c)], expected0, 2e-4 * expected0 + 1e-6) << "target 0, channel " << c;
                EXPECT_NEAR(target1[std::size_t(i) * 3 + std::size_t(c)], expected1, 2e-4 * expected1 + 1e-6) << "target 1, channel " << c;
            }
            brightest[std::size_t(i)] = std::max(brightest[std::size_t(i)], target0[std::size_t(i) * 3] + target1[std::size_t(i) * 3]);
        }
    }
    // Every surface is lit well in some view, so each comparison above had something to compare,
    // and the rough metals' multiple scattering is a good part of their light somewhere.
    for (std::size_t i = 0; i < surfaces.size(); ++i)
        EXPECT_GT(brightest[i], 0.2f) << "surface " << i;
    EXPECT_GT(largestMultiple, 0.1);
}

// A sky is the sum of its suns. Under a white sky and under white suns from every direction of a
// fine lattice, each sun as bright as its share of the sky, a surface sends the same light
// towards the eye: rough white metals and dielectrics and a rough half metal the whole sky's
// worth, a red half metal its red and its green part. Both passes' lobes come from the same
// energy model, so the sums agree to the lattice's quadrature error.
TEST_F(Shading, DirectionalLightOverTheWholeSkyIsTheSkyLightsFurnace)
{
    createWith(constantSky(1.0), 32, 1);
    const glm::vec3 n45 = glm::normalize(glm::vec3(1, 0, 1)), grazing = glm::normalize(glm::vec3(-3, 0, 1));
    std::vector<SurfaceTexel> surfaces;
    for (float roughness : {0.5f, 0.75f, 1.0f})
        for (const glm::vec3 &n : {glm::vec3(0, 0, 1), n45, grazing})
            for (float metallic : {0.0f, 0.5f, 1.0f})
                surfaces.push_back({metallic == 0.5f && n == n45 ? glm::vec3(1, 0, 0) : glm::vec3(1), n, roughness, metallic});
    HandMadeGBuffer sky, suns;
    ASSERT_TRUE(sky.create(surfaces, FORMAT_RGBA32_SFLOAT_PACK32));
    ASSERT_TRUE(suns.create(surfaces, FORMAT_RGBA32_SFLOAT_PACK32));
    const float camPos[3] = {0, 0, 1000};
    sky.addSkyLight(*skyLight, camPos);

    // Suns on a Fibonacci lattice of the sphere, each of irradiance 4 pi / count at normal incidence.
    const int count = 4096;
    for (int k = 0; k < count; ++k) {
        const double z = 1 - (2 * k + 1.0) / count, r = std::sqrt(1 - z * z), phi = k * kPi * (3 - std::sqrt(5.0));
        const glm::vec3 travels(float(-r * std::cos(phi)), float(-r * std::sin(phi)), float(-z));
        drawDirectionalLight(suns, {travels, {camPos[0], camPos[1], camPos[2]}, glm::vec3(1), float(4 * kPi / count)}, 0.0f, k > 0);
    }
    const std::vector<float> skyDiffuse = sky.diffuse(), skySpecular = sky.specular();
    const std::vector<float> sunDiffuse = suns.diffuse(), sunSpecular = suns.specular();
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        const SurfaceTexel &s = sky.stored(i);
        SCOPED_TRACE(testing::Message() << "roughness " << s.roughness << ", metallic " << s.metallic << ", normal ("
                                        << s.normal.x << ", " << s.normal.y << ", " << s.normal.z << ")");
        for (std::size_t c = 0; c < 3; ++c) {
            const double underSky = s.baseColor[int(c)] * skyDiffuse[i * 3 + c] + skySpecular[i * 3 + c];
            const double underSuns = s.baseColor[int(c)] * sunDiffuse[i * 3 + c] + sunSpecular[i * 3 + c];
            EXPECT_NEAR(underSuns, underSky, 0.005) << "channel " << c;
            if (s.baseColor[int(c)] == 1.0f) {
                EXPECT_NEAR(underSky, 1.0, 0.002) << "a white surface reflects the whole white sky, channel " << c;
            }
        }
    }
}

// A mirror-smooth white metal seen along the light at its peak: the roughness floor keeps the light
// pass well inside the light targets' range (R11F tops out at 65024).
TEST_F(Shading, MirrorPeakOfTheDirectionalLightStaysWellInsideHalfFloat)
{
    createWith(constantSky(0.0), 32, 1); // for its BRDF table
    HandMadeGBuffer g;
    ASSERT_TRUE(g.create({{{1, 1, 1}, {0, 0, 1}, 0.0f, 1.0f}}, FORMAT_RGBA32_SFLOAT_PACK32));
    drawDirectionalLight(g, {{0, 0, -1}, {0, 0, 100}});
    const float peak = g.diffuse()[0] + g.specular()[0];
    EXPECT_GT(peak, 100.0f); // a sharp lobe still
    EXPECT_LT(peak, 65504.0f / 16.0f);
}

// --- Pixels without geometry ------------------------------------------------------------------

// Both light passes over one row of surfaces, the buffer filled with `before` first; diffuse and
// specular RGB per texel, one after the other.
struct LightRow {
    std::vector<float> diffuse, specular;
};

// Where the G-buffer holds no geometry (depth 1.0) the directional light writes zeros over what
// the buffer held and the sky light adds nothing; the lit texels between such texels come out bit
// for bit as in a row with geometry everywhere. Sky and geometry alternate texel by texel, so the
// rasteriser shades both in the same blocks, where an early exit for the sky must not reach the
// lit texels.
TEST_F(Shading, LightPassesWriteZerosWithoutGeometryAndLeaveTheLitTexelsAlone)
{
    createWith(horizonSky(), 32, 1);
    std::vector<SurfaceTexel> everywhere;
    for (int i = 0; i < 64; ++i) {
        const float t = float(i) / 63.0f;
        everywhere.push_back({{0.9f, 0.5f + 0.4f * t, 0.2f},
                              glm::normalize(glm::vec3(t - 0.5f, 0.3f - 0.6f * t, 1.0f)),
                              0.1f + 0.85f * t,
                              float(i % 3) / 2.0f,
                              1.0f - 0.3f * t,
                              0.2f + 0.7f * t});
    }
    std::vector<SurfaceTexel> halfSky = everywhere, allSky = everywhere;
    for (std::size_t i = 0; i < everywhere.size(); ++i) {
        allSky[i].depth = 1.0f;
        if (i % 2 == 1)
            halfSky[i].depth = 1.0f;
    }
    const DirectionalLightUniforms light{{0.3f, -0.5f, -1.5f}, {0.5f, 1.0f, 6.0f}};
    const auto lightRow = [&](const std::vector<SurfaceTexel> &surfaces, float before) {
        HandMadeGBuffer g;
        EXPECT_TRUE(g.create(surfaces, FORMAT_RGBA32_SFLOAT_PACK32));
        drawDirectionalLight(g, light, before);
        g.addSkyLight(*skyLight, &light.camPos.x);
        return LightRow{g.diffuse(), g.specular()};
    };
    const LightRow reference = lightRow(everywhere, 0.0f);
    const struct {
        const char *name;
        const std::vector<SurfaceTexel> &surfaces;
        int litChannels;
    } rows[] = {{"half sky", halfSky, 32 * 3}, {"all sky", allSky, 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const LightRow drawn = lightRow(row.surfaces, 5.0f);
        int skyWritten = 0, litDiffers = 0, litChecked = 0;
        for (std::size_t i = 0; i < row.surfaces.size(); ++i) {
            const bool sky = row.surfaces[i].depth >= 1.0f;
            for (std::size_t c = i * 3; c < i * 3 + 3; ++c) {
                if (sky && (drawn.diffuse[c] != 0.0f || drawn.specular[c] != 0.0f))
                    ++skyWritten;
                if (!sky && (drawn.diffuse[c] != reference.diffuse[c] || drawn.specular[c] != reference.specular[c]))
                    ++litDiffers;
                if (!sky && reference.diffuse[c] + reference.specular[c] > 0.01f)
                    ++litChecked;
            }
        }
        EXPECT_EQ(skyWritten, 0);
        EXPECT_EQ(litDiffers, 0);
        EXPECT_EQ(litChecked, row.litChannels) << "every lit texel is lit in all three channels";
    }
}

// --- Multiple scattering -----------------------------------------------------------------------

// In a sky of radiance 1 the sky light's specular is, for each of the material's two parts (a
// dielectric of F0 0.04 and a metal of F0 the base colour, mixed by metallic), single scattering
// F0 A + B plus the compensation lobe Fms Ems, Ems = 1 - (A + B), Fms = (F0 A + B) Favg / (1 - Ems
// Favg) with Favg = F0 + (1 - F0) / 21 (Fdez-Agüero 2019), and the diffuse lobe is (1 - metallic)
// times what the dielectric's two lobes leave. Over a grid of F0, metallic, roughness and viewing
// angle, against the BRDF table the pass reads.
TEST_F(Shading, MultipleScatteringCompensationIsItsFormulaOverF0AndRoughness)
{
    createWith(constantSky(1.0), 32, 1);
    std::vector<SurfaceTexel> surfaces;
    for (float f0 : {0.0f, 0.04f, 0.2f, 0.5f, 0.8f, 1.0f}) // 0.04 as a dielectric, the others as metals
        for (float roughness : {0.1f, 0.3f, 0.5f, 0.7f, 0.85f, 1.0f})
            for (const glm::vec3 &n : {glm::vec3(0, 0, 1), glm::normalize(glm::vec3(1.2f, 0, 1)), glm::normalize(glm::vec3(-3, 0, 1))})
                surfaces.push_back({f0 == 0.04f ? glm::vec3(1.0f) : glm::vec3(f0), n, roughness, f0 == 0.04f ? 0.0f : 1.0f});
    // Partly metallic: a white and a red base colour at a third, half and most of the way.
    for (float metallic : {0.3f, 0.5f, 0.8f})
        for (float roughness : {0.2f, 0.6f, 1.0f})
            for (const glm::vec3 &base : {glm::vec3(1.0f), glm::vec3(0.9f, 0.2f, 0.0f)})
                surfaces.push_back({base, glm::normalize(glm::vec3(0.5f, 0, 1)), roughness, metallic});
    HandMadeGBuffer g;
    ASSERT_TRUE(g.create(surfaces, FORMAT_RGBA32_SFLOAT_PACK32));
    const float camPos[3] = {0, 0, 1000};
    g.addSkyLight(*skyLight, camPos);
    const std::vector<float> diffuse = g.diffuse(), specular = g.specular();
    const std::vector<float> table = brdfTable();
    // A sky of 1 comes back from the precompute as 1 or the half float below it; what the pass
    // reads lies between the maps' extremes.
    const auto range = [](const CubeImage &c) { return std::minmax_element(c.rgb.begin(), c.rgb.end()); };
    const auto level = [](const Texture &cube, int lv) {
        GLint size = 0;
        glBindTexture(GL_TEXTURE_CUBE_MAP, cube.id);
        glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, lv, GL_TEXTURE_WIDTH, &size);
        return readCube(cube.id, lv, size);
    };
    const CubeImage irradianceMap = level(skyLight->irradianceMap, 0);
    const auto irradiance = range(irradianceMap);
    const double irradianceLow = *irradiance.first, irradianceHigh = *irradiance.second;
    double radianceLow = 1.0, radianceHigh = 1.0;
    for (int lv = 0; lv <= 4; ++lv) { // the levels that hold roughness 0 to 1
        const CubeImage map = level(skyLight->prefilterMap, lv);
        const auto r = range(map);
        radianceLow = std::min(radianceLow, double(*r.first));
        radianceHigh = std::max(radianceHigh, double(*r.second));
    }
    ASSERT_GT(std::min(radianceLow, irradianceLow), 0.999);
    ASSERT_LT(std::max(radianceHigh, irradianceHigh), 1.001);

    const double kRounding = 2e-5;
    double largestCompensation = 0.0;
    for (int i = 0; i < g.width; ++i) {
        const SurfaceTexel &s = g.stored(std::size_t(i));
        const glm::dvec3 v = glm::normalize(glm::dvec3(camPos[0], camPos[1], camPos[2]) - glm::dvec3(texelPosition(i, g.width, s.depth)));
        const double NoV = std::clamp(glm::dot(glm::normalize(glm::dvec3(s.normal)), v), 1e-4, 1.0);
        const BrdfTerms terms = brdfLookup(table, NoV, s.roughness);
        SCOPED_TRACE(testing::Message() << "base colour " << s.baseColor.r << ", metallic " << s.metallic << ", roughness "
                                        << s.roughness << ", NoV " << NoV);
        for (int c = 0; c < 3; ++c) {
            const ChannelLobes lobes = materialLobes(s.baseColor[c], s.metallic, terms);
            largestCompensation = std::max(largestCompensation, lobes.multiple);
            const double specularValue = specular[std::size_t(i) * 3 + std::size_t(c)];
            const double diff = diffuse[std::size_t(i) * 3 + std::size_t(c)];
            EXPECT_GE(specularValue, lobes.single * radianceLow + lobes.multiple * irradianceLow - kRounding) << "channel " << c;
            EXPECT_LE(specularValue, lobes.single * radianceHigh + lobes.multiple * irradianceHigh + kRounding) << "channel " << c;
            EXPECT_GE(diff, lobes.diffuse * irradianceLow - kRounding) << "channel " << c;
            EXPECT_LE(diff, lobes.diffuse * irradianceHigh + kRounding) << "channel " << c;
        }
    }
    EXPECT_GT(largestCompensation, 0.1); // rough metals regain a tenth and more
}

// --- Tone map ----------------------------------------------------------------------------------

// Khronos PBR Neutral (2024) at exposure 1, then the IEC 61966-2-1 encoding, in double precision.
glm::dvec3 pbrNeutralSrgb(glm::dvec3 c)
{
    c = glm::max(c, glm::dvec3(0.0));
    const double startCompression = 0.8 - 0.04, desaturation = 0.15;
    const double x = std::min({c.r, c.g, c.b});
    c -= x < 0.08 ? x - 6.25 * x * x : 0.04;
    const double peak = std::max({c.r, c.g, c.b});
    if (peak >= startCompression) {
        const double d = 1.0 - startCompression;
        const double newPeak = 1.0 - d * d / (peak + d - startCompression);
        c *= newPeak / peak;
        const double g = 1.0 - 1.0 / (desaturation * (peak - newPeak) + 1.0);
        c = c * (1.0 - g) + glm::dvec3(newPeak) * g;
    }
    glm::dvec3 encoded;
    for (int i = 0; i < 3; ++i) {
        const double l = std::clamp(c[i], 0.0, 1.0);
        encoded[i] = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
    }
    return encoded;
}

// The tone map's own output, written to a float target before any quantisation or dither, at
// inputs either side of each piece of the curve.
TEST_F(Shading, ToneMapIsPbrNeutralAndSrgbAtATableOfInputs)
{
    const std::vector<glm::vec3> inputs = {
        {0, 0, 0},          {0.002f, 0.002f, 0.002f}, {0.0035f, 0.0035f, 0.0035f}, {0.05f, 0.05f, 0.05f},
        {0.079f, 0.2f, 0.5f}, {0.081f, 0.2f, 0.5f},   {0.3f, 0.3f, 0.3f},          {0.79f, 0.5f, 0.1f},
        {0.8f, 0.8f, 0.8f},  {0.81f, 0.6f, 0.2f},     {0.9f, 0.9f, 0.9f},          {1, 1, 1},
        {1.04f, 0.04f, 0.04f}, {1.2f, 0.3f, 0.05f},   {2, 2, 2},                   {0.02f, 0.5f, 3},
        {10, 5, 1},          {1000, 1000, 1000},      {60000, 100, 0.5f},          {-1, 0.5f, 2},
    };
    const int w = int(inputs.size());
    std::vector<float> texels;
    for (const glm::vec3 &c : inputs)
        texels.insert(texels.end(), {c.r, c.g, c.b, 1.0f});
    Texture hdr, out;
    ASSERT_TRUE(hdr.createDynamic(w, 1, 1, FORMAT_RGBA32_SFLOAT_PACK32, texcontainer::TARGET_2D, GL_NEAREST, GL_NEAREST, 0, false));
    ASSERT_TRUE(out.createDynamic(w, 1, 1, FORMAT_RGBA32_SFLOAT_PACK32, texcontainer::TARGET_2D, GL_NEAREST, GL_NEAREST, 0, false));
    glBindTexture(GL_TEXTURE_2D, hdr.id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, 1, GL_RGBA, GL_FLOAT, texels.data());
    Fbo target;
    ASSERT_TRUE(target.attachTexture(&out));
    ASSERT_TRUE(target.create(false));
    target.bind();
    glViewport(0, 0, w, 1);

    Shader tonemap;
    ASSERT_TRUE(tonemap.create("data/shaders/postfx.vert", "data/shaders/tonemap.frag"));
    const std::array<TextureInput, 1> textures = {{{"colorTex", &hdr}}};
    glUseProgram(tonemap.program);
    assignTextureUnits(tonemap, textures);
    tonemap.setFloat("ditherStep", 0.0f); // the curve alone, undithered
    tonemap.setFloat("exposure", Renderer::kExposure);
    bindTextureInputs(textures);
    drawFullScreen();
    const std::vector<float> result = readTextureFloats(out, FORMAT_RGBA32_SFLOAT_PACK32);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    for (int i = 0; i < w; ++i) {
        const glm::dvec3 expected = pbrNeutralSrgb(glm::dvec3(inputs[std::size_t(i)]));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(result[std::size_t(i) * 4 + std::size_t(c)], expected[c], 2e-5)
                << "input (" << inputs[std::size_t(i)].r << ", " << inputs[std::size_t(i)].g << ", " << inputs[std::size_t(i)].b
                << "), channel " << c;
    }
}

} // namespace
