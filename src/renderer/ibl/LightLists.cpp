#include "renderer/ibl/LightLists.h"

#include "gpu/Shader.h"
#include "renderer/SkyLight.h"
#include "renderer/ibl/PrefilterStep.h"

#include <glad/gl.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace ibl {

namespace {

// The light list, its faces side by side.
constexpr int kLightListWidth = 6 * SkyLight::kGatherSize;
constexpr int kNearListWidth = 6 * SkyLight::kNearGatherSize;
constexpr int kFineListWidth = 6 * SkyLight::kFineGatherSize;
// The light list reads the environment level nearest this face size, texel for texel the smooth sky's.
constexpr int kGatherSourceSize = SkyLight::kSmoothSkySize;
// The bright cells' table: four cells a texel, then the threshold.
constexpr int kBrightCellsWidth = SkyLight::kBrightCells / 4 + 1;
// Down to 1 x 1: the lobe's widest taps read the whole face.
constexpr int kSmoothSkyLevels = 8;
static_assert(SkyLight::kSmoothSkySize >> (kSmoothSkyLevels - 1) == 1);

} // namespace

void LightLists::makeTargets()
{
    // Sums of a sun's light need float range.
    glActiveTexture(GL_TEXTURE1);
    lightEnergy = scratchTexture(GL_RGBA32F, kLightListWidth, SkyLight::kGatherSize);
    lightDirection = scratchTexture(GL_RGBA32F, kLightListWidth, SkyLight::kGatherSize);
    nearEnergy = scratchTexture(GL_RGBA32F, kNearListWidth, SkyLight::kNearGatherSize);
    nearDirection = scratchTexture(GL_RGBA32F, kNearListWidth, SkyLight::kNearGatherSize);
    lightCentre = scratchTexture(GL_RGBA32F, kLightListWidth, SkyLight::kGatherSize);
    nearCentre = scratchTexture(GL_RGBA32F, kNearListWidth, SkyLight::kNearGatherSize);
    brightCells = scratchTexture(GL_RGBA32F, kBrightCellsWidth, 1);
    excessEnergy = scratchTexture(GL_RGBA32F, kFineListWidth, SkyLight::kFineGatherSize);
    excessDirection = scratchTexture(GL_RGBA32F, kFineListWidth, SkyLight::kFineGatherSize);
    glBindTexture(GL_TEXTURE_2D, 0);
    smoothSky = TextureName::generate();
    glBindTexture(GL_TEXTURE_CUBE_MAP, smoothSky);
    glTexStorage2D(GL_TEXTURE_CUBE_MAP, kSmoothSkyLevels, GL_RGBA16F, SkyLight::kSmoothSkySize,
                   SkyLight::kSmoothSkySize);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glActiveTexture(GL_TEXTURE0);
}

void LightLists::release()
{
    for (TextureName *list : {&lightEnergy, &lightDirection, &lightCentre, &nearEnergy, &nearDirection, &nearCentre,
                              &brightCells, &excessEnergy, &excessDirection, &smoothSky})
        list->reset();
}

CaptureReads LightLists::listReads() const
{
    CaptureReads reads;
    reads.lightEnergy = lightEnergy;
    reads.lightDirection = lightDirection;
    reads.nearEnergy = nearEnergy;
    reads.nearDirection = nearDirection;
    reads.lightCentre = lightCentre;
    reads.nearCentre = nearCentre;
    return reads;
}

void LightLists::render(const Capture &capture, std::uint32_t environment)
{
    CaptureReads fromEnvironment;
    fromEnvironment.source = environment;
    capture.bind(fromEnvironment);
    GLint faceSize = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &faceSize);
    const float sourceLevel = float(std::max(0, int(std::lround(std::log2(double(faceSize) / kGatherSourceSize)))));

    glUseProgram(prefilterShader.program);
    prefilterShader.setInt("brightCellCount", 0);
    prefilterShader.setFloat("sourceLevel", sourceLevel);
    const PrefilterStep gather{PrefilterMethod::Gather, 0};
    gather.setUniforms(prefilterShader);
    prefilterShader.setInt("gatherSize", SkyLight::kGatherSize);
    capture.drawTargets({lightEnergy, lightDirection, lightCentre, 0}, kLightListWidth, SkyLight::kGatherSize);
    prefilterShader.setInt("gatherSize", SkyLight::kNearGatherSize);
    capture.drawTargets({nearEnergy, nearDirection, nearCentre, 0}, kNearListWidth, SkyLight::kNearGatherSize);
    capture.markStep("light_lists");

    // The brightest cells of the coarse list and the threshold.
    glUseProgram(brightCellsShader.program);
    brightCellsShader.setInt("lightListRows", SkyLight::kGatherSize);
    brightCellsShader.setInt("fullScreen", 1);
    CaptureReads coarse = fromEnvironment;
    coarse.lightEnergy = lightEnergy;
    capture.bind(coarse);
    capture.drawTargets({brightCells, 0, 0, 0}, kBrightCellsWidth, 1);
    capture.markStep("bright_cells");

    // Their light above the threshold, in the fine list's excess outputs.
    CaptureReads withCells = fromEnvironment;
    withCells.brightCells = brightCells;
    capture.bind(withCells);
    glUseProgram(prefilterShader.program);
    prefilterShader.setInt("gatherSize", SkyLight::kFineGatherSize);
    prefilterShader.setInt("brightCellCount", SkyLight::kBrightCells);
    capture.drawTargets({0, 0, excessEnergy, excessDirection}, kFineListWidth, SkyLight::kFineGatherSize);
    capture.markStep("fine_light_list");
    prefilterShader.setInt("brightCellCount", 0);

    // The smooth sky: the environment without that light (include/brightcells.glsl).
    glUseProgram(cubeCopyShader.program);
    cubeCopyShader.setFloat("sourceLevel", sourceLevel);
    cubeCopyShader.setInt("takeApart", 1);
    capture.copyLayers(cubeCopyShader, {smoothSky, 0}, SkyLight::kSmoothSkySize);
    capture.markStep("smooth_sky");
    // Its box mips, each level read from the one before at the corner its four texels share
    // (on llvmpipe glGenerateMipmap costs several times these draws).
    cubeCopyShader.setInt("takeApart", 0);
    cubeCopyShader.setFloat("sourceLevel", 0.0f);
    CaptureReads fromSmoothSky;
    fromSmoothSky.source = smoothSky;
    capture.bind(fromSmoothSky);
    for (int level = 1; level < kSmoothSkyLevels; ++level) {
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, level - 1);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, level - 1);
        capture.copyLayers(cubeCopyShader, {smoothSky, level}, SkyLight::kSmoothSkySize >> level);
    }
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, kSmoothSkyLevels - 1);
    capture.markStep("smooth_sky_mips");
}

} // namespace ibl
