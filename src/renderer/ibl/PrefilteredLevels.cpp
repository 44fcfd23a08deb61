#include "renderer/ibl/PrefilteredLevels.h"

#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "renderer/SkyLight.h"
#include "renderer/ibl/LightLists.h"

#include <glad/gl.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace ibl {

namespace {

// Level 1's lobe is drawn into the atlas at 56^2 a face and magnified through a Catmull-Rom
// spline (its texels 1.6 degrees, its narrowest spot about 9): on the family of seed 17
// (tests/renderer/SkyLightFamilyTest.cpp) 1.02% RMS at worst where 64^2 gave 0.78%, at 0.77 of
// the fragments; checked on seed 1713.
constexpr int kLevel1AtlasFaceSize = 56;
constexpr int kAtlasBlock = kLevel1AtlasFaceSize + 2 * SkyLight::kAtlasBorder;
constexpr int kWideBlock = SkyLight::kWideFaceSize + 2 * SkyLight::kAtlasBorder;
// The atlases are strips of face blocks (include/cubeface.glsl). Level 1's blocks, 58 rows, are cut
// in two bands, so that its strip of 29 rows spreads over 11 tiles (whole blocks would fill 6);
// the wide lobes' partial atlases, 26 rows, stay whole for their bilinear magnification (10 tiles).
constexpr int kLevel1AtlasSlices = 2;
static_assert(kAtlasBlock % kLevel1AtlasSlices == 0);
constexpr int kLevel1AtlasWidth = 6 * kLevel1AtlasSlices * kAtlasBlock;
constexpr int kLevel1AtlasHeight = kAtlasBlock / kLevel1AtlasSlices;
constexpr int kWideAtlasWidth = 6 * SkyLight::kWideCopies * kWideBlock;

constexpr PrefilterStep kLevel1{PrefilterMethod::Lobe, 1, kLevel1AtlasFaceSize, 1, kLevel1AtlasSlices};
// The wide lobes' draw (its lobe level is level 3's; the other two lobes are fixed in the shader),
// and the layout of its three partial atlases.
constexpr PrefilterStep kWide{PrefilterMethod::Wide, 3, SkyLight::kWideFaceSize, SkyLight::kWideCopies};

} // namespace

void PrefilteredLevels::makeTargets()
{
    glActiveTexture(GL_TEXTURE1);
    level1Atlas = scratchTexture(GL_RGBA16F, kLevel1AtlasWidth, kLevel1AtlasHeight);
    // Sums of a sun's light need float range.
    for (TextureName *partial : {&wideLevel2, &wideLevel3, &wideCosine})
        *partial = scratchTexture(GL_RGBA32F, kWideAtlasWidth, kWideBlock);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

void PrefilteredLevels::release()
{
    for (TextureName *atlas : {&level1Atlas, &wideLevel2, &wideLevel3, &wideCosine})
        atlas->reset();
}

void PrefilteredLevels::renderWideLobes(const Capture &capture, const LightLists &lists, std::uint32_t environment,
                                        const Texture &irradianceMap, const Texture &prefilterMap)
{
    glUseProgram(prefilterShader.program);
    CaptureReads fromLists = lists.listReads();
    fromLists.source = environment;
    capture.bind(fromLists);
    prefilterShader.setInt("lightListRows", SkyLight::kGatherSize);
    kWide.setUniforms(prefilterShader);
    capture.drawTargets({wideLevel3, wideCosine, wideLevel2, 0}, kWideAtlasWidth, kWideBlock);
    capture.markStep("wide_lobes");
    prefilterShader.setInt("lightListRows", 0);

    // The irradiance (the cosine lobe) and prefilter level 2, both 128^2, in one draw.
    static_assert(SkyLight::kIrradianceSize == SkyLight::kPrefilterSize >> 2);
    glUseProgram(magnifyShader.program);
    CaptureReads atlases;
    atlases.source = environment;
    atlases.atlas = wideCosine;
    atlases.pairedAtlas = wideLevel2;
    capture.bind(atlases);
    magnifyLayers(capture, kWide, false, {irradianceMap.id, 0}, SkyLight::kIrradianceSize, {prefilterMap.id, 2});
    capture.markStep("irradiance_level2");
}

void PrefilteredLevels::renderSharpLevels(const Capture &capture, const LightLists &lists, std::uint32_t environment,
                                          const Texture &prefilterMap)
{
    // Level 0: the environment's level whose texel matches it.
    CaptureReads fromEnvironment;
    fromEnvironment.source = environment;
    capture.bind(fromEnvironment);
    GLint faceSize = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &faceSize);
    glUseProgram(cubeCopyShader.program);
    cubeCopyShader.setInt("takeApart", 0);
    cubeCopyShader.setFloat("sourceLevel",
                            std::max(0.0f, float(std::log2(double(faceSize) / SkyLight::kPrefilterSize))));
    capture.copyLayers(cubeCopyShader, {prefilterMap.id, 0}, SkyLight::kPrefilterSize);
    capture.markStep("level0");

    // Level 1's lobe is smooth over many of its texels: drawn at a quarter of its size, then
    // magnified. Its taps read the smooth sky; the bright cells' light is summed apart. No step
    // samples the level or the atlas it draws into.
    glUseProgram(prefilterShader.program);
    CaptureReads lobe;
    lobe.source = lists.smoothSky;
    lobe.brightCells = lists.brightCells;
    lobe.excessEnergy = lists.excessEnergy;
    lobe.excessDirection = lists.excessDirection;
    capture.bind(lobe);
    prefilterShader.setInt("brightCellCount", SkyLight::kBrightCells);
    kLevel1.setUniforms(prefilterShader);
    capture.drawTargets({level1Atlas, 0, 0, 0}, kLevel1AtlasWidth, kLevel1AtlasHeight);
    capture.markStep("level1_lobe");
    prefilterShader.setInt("brightCellCount", 0);

    // Levels 1, 3 and 4 magnified from their atlases (level 2 came with the irradiance): level 1
    // from its own, Catmull-Rom (bilinear flattens a small sun's peak by 2% at this ratio), levels
    // 3 and 4 from the wide lobes'.
    glUseProgram(magnifyShader.program);
    const struct {
        int level;
        GLuint atlas;
        const char *step;
    } magnified[] = {{1, level1Atlas, "level1"}, {3, wideLevel3, "level3"}, {4, wideCosine, "level4"}};
    for (const auto &m : magnified) {
        CaptureReads fromAtlas = fromEnvironment;
        fromAtlas.atlas = m.atlas;
        capture.bind(fromAtlas);
        magnifyLayers(capture, m.level == 1 ? kLevel1 : kWide, m.level == 1, {prefilterMap.id, m.level},
                      SkyLight::kPrefilterSize >> m.level);
        capture.markStep(m.step);
    }
    capture.bind(fromEnvironment);
}

void PrefilteredLevels::magnifyLayers(const Capture &capture, const PrefilterStep &atlas, bool cubic, CubeLevel target,
                                      int size, CubeLevel paired)
{
    magnifyShader.setInt("pairedCopies", paired.texture ? atlas.atlasCopies : 0);
    magnifyShader.setInt("atlasFaceSize", atlas.atlasFaceSize);
    magnifyShader.setInt("atlasCopies", atlas.atlasCopies);
    magnifyShader.setInt("atlasSlices", atlas.atlasSlices);
    magnifyShader.setInt("cubic", cubic);
    magnifyShader.setFloat("targetSize", float(size));
    capture.drawLayers(magnifyShader, target, size, paired);
}

} // namespace ibl
