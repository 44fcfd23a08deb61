#include "renderer/SkyLight.h"

#include "renderer/GBuffer.h"
#include "renderer/MatrixColumns.h"
#include "renderer/UnitCube.h"

#include <glad/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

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
// The light list, its faces side by side.
constexpr int kLightListWidth = 6 * SkyLight::kGatherSize;
// The light list reads the environment level nearest this face size, texel for texel the smooth sky's.
constexpr int kGatherSourceSize = SkyLight::kSmoothSkySize;
// The bright cells' table: four cells a texel, then the threshold.
constexpr int kBrightCellsWidth = SkyLight::kBrightCells / 4 + 1;
// Down to 1 x 1: the lobe's widest taps read the whole face.
constexpr int kSmoothSkyLevels = 8;
static_assert(SkyLight::kSmoothSkySize >> (kSmoothSkyLevels - 1) == 1);

void clampCubeMapEdges()
{
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}

// A 2D float target of the precompute, bilinear and clamped, bound to the active unit.
TextureName scratchTexture(GLenum format, int width, int height)
{
    TextureName texture = TextureName::generate();
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, format, width, height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// Binds 2D textures to the units from `first` on (0 unbinds); leaves unit 0 active.
void bindTextures(GLenum first, std::initializer_list<GLuint> textures)
{
    GLenum unit = first;
    for (GLuint texture : textures) {
        glActiveTexture(unit++);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    glActiveTexture(GL_TEXTURE0);
}

} // namespace

bool SkyLight::hasLayeredDraws()
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto *name = reinterpret_cast<const char *>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (name && std::strcmp(name, "GL_ARB_shader_viewport_layer_array") == 0)
            return true;
    }
    return false;
}

bool SkyLight::create(const Texture &environment, std::uint32_t vao)
{
    // Earlier work (the environment's upload among it) completes before the first precompute.
    glFinish();
    fullscreenVao = vao;
    layeredDraws = hasLayeredDraws();

    // Each createDynamic leaves its texture bound, so the wrap modes go straight to it.
    if (!prefilterMap.createDynamic(kPrefilterSize, kPrefilterSize, kPrefilterLevels, texcontainer::FORMAT_RGBA16_SFLOAT_PACK16,
                                    texcontainer::TARGET_CUBE, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 0.0f, true))
        return false;
    clampCubeMapEdges();
    if (!irradianceMap.createDynamic(kIrradianceSize, kIrradianceSize, 1, texcontainer::FORMAT_RGBA16_SFLOAT_PACK16,
                                     texcontainer::TARGET_CUBE, GL_LINEAR, GL_LINEAR, 0.0f, false))
        return false;
    clampCubeMapEdges();
    if (!brdfLut.createDynamic(kBrdfSize, kBrdfSize, 1, texcontainer::FORMAT_RG16_SFLOAT_PACK16,
                               texcontainer::TARGET_2D, GL_LINEAR, GL_LINEAR, 0.0f, false))
        return false;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    if (!magnifyShader.create("data/shaders/cubelayers.vert", "data/shaders/magnify.frag"))
        return false;
    if (!prefilterShader.create("data/shaders/cubemap.vert", "data/shaders/prefilter.frag"))
        return false;
    if (!brdfShader.create("data/shaders/postfx.vert", "data/shaders/brdf.frag"))
        return false;
    if (!skyLightShader.create("data/shaders/postfx.vert", "data/shaders/skylight.frag"))
        return false;
    if (!brightCellsShader.create("data/shaders/cubemap.vert", "data/shaders/brightcells.frag"))
        return false;
    if (!cubeCopyShader.create("data/shaders/cubelayers.vert", "data/shaders/cubecopy.frag"))
        return false;

    return precompute(environment);
}

bool SkyLight::precompute(const Texture &environment)
{
    beginCapture();
    renderIrradiance(environment);
    renderPrefilter(environment);
    renderBrdfTable();
    endCapture();
    return true;
}

SkyLight::Matrix SkyLight::captureProjection()
{
    return columns(glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 10.0f));
}

std::array<SkyLight::Matrix, 6> SkyLight::captureViews()
{
    // In the order of the face targets +X, -X, +Y, -Y, +Z, -Z, with OpenGL's cube-map up vectors.
    const glm::vec3 eye(0.0f);
    return {columns(glm::lookAt(eye, glm::vec3(1, 0, 0), glm::vec3(0, -1, 0))),
            columns(glm::lookAt(eye, glm::vec3(-1, 0, 0), glm::vec3(0, -1, 0))),
            columns(glm::lookAt(eye, glm::vec3(0, 1, 0), glm::vec3(0, 0, 1))),
            columns(glm::lookAt(eye, glm::vec3(0, -1, 0), glm::vec3(0, 0, -1))),
            columns(glm::lookAt(eye, glm::vec3(0, 0, 1), glm::vec3(0, -1, 0))),
            columns(glm::lookAt(eye, glm::vec3(0, 0, -1), glm::vec3(0, -1, 0)))};
}

SkyLight::SavedState::SavedState()
{
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
}

SkyLight::SavedState::~SavedState()
{
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    glUseProgram(GLuint(program));
    glBindVertexArray(GLuint(vertexArray));
    glCullFace(GLenum(cullFace));
    glDepthFunc(GLenum(depthFunc));
}

void SkyLight::beginCapture()
{
    // Frames queued before, which read the maps this run rewrites, complete first.
    glFinish();
    savedState.emplace();

    // Colour attachment 0 changes with every draw; the depth renderbuffer follows its size.
    captureFbo = FramebufferName::generate();
    captureRbo = RenderbufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, captureFbo);
    glBindRenderbuffer(GL_RENDERBUFFER, captureRbo);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kPrefilterSize, kPrefilterSize);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, captureRbo);

    // The environment is read through a sampler of our own: trilinear, clamped, no anisotropy.
    // The renderer's environment maps carry anisotropic filtering for the sky box; the captures
    // choose their mip levels themselves, gain nothing from it, and llvmpipe's anisotropic path
    // costs them several times over.
    captureSampler = createCaptureSampler();
    glBindSampler(0, captureSampler);

    // Made on unit 1, where the steps read the atlases. Sums of a sun's light need float range.
    glActiveTexture(GL_TEXTURE1);
    captureAtlas = scratchTexture(GL_RGBA16F, kLevel1AtlasWidth, kLevel1AtlasHeight);
    lightEnergy = scratchTexture(GL_RGBA32F, kLightListWidth, kGatherSize);
    lightDirection = scratchTexture(GL_RGBA32F, kLightListWidth, kGatherSize);
    nearEnergy = scratchTexture(GL_RGBA32F, 6 * kNearGatherSize, kNearGatherSize);
    nearDirection = scratchTexture(GL_RGBA32F, 6 * kNearGatherSize, kNearGatherSize);
    lightCentre = scratchTexture(GL_RGBA32F, kLightListWidth, kGatherSize);
    nearCentre = scratchTexture(GL_RGBA32F, 6 * kNearGatherSize, kNearGatherSize);
    for (TextureName *partial : {&wideLevel2, &wideLevel3, &wideCosine})
        *partial = scratchTexture(GL_RGBA32F, kWideAtlasWidth, kWideBlock);
    brightCells = scratchTexture(GL_RGBA32F, kBrightCellsWidth, 1);
    excessEnergy = scratchTexture(GL_RGBA32F, 6 * kFineGatherSize, kFineGatherSize);
    excessDirection = scratchTexture(GL_RGBA32F, 6 * kFineGatherSize, kFineGatherSize);
    glBindTexture(GL_TEXTURE_2D, 0);
    smoothSky = TextureName::generate();
    glBindTexture(GL_TEXTURE_CUBE_MAP, smoothSky);
    glTexStorage2D(GL_TEXTURE_CUBE_MAP, kSmoothSkyLevels, GL_RGBA16F, kSmoothSkySize, kSmoothSkySize);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glActiveTexture(GL_TEXTURE0);

    projection = captureProjection();
}

SamplerName SkyLight::createCaptureSampler()
{
    SamplerName sampler = SamplerName::generate();
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    return sampler;
}

void SkyLight::drawCaptureFaces(Shader &shader, const std::array<Matrix, 6> &views, std::uint32_t target,
                                std::int32_t level)
{
    for (int face = 0; face < 6; ++face) {
        shader.setMat4("view", views[std::size_t(face)].data());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                               target, level);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawCube();
    }
}

void SkyLight::renderIrradiance(const Texture &environment)
{
    glBindFramebuffer(GL_FRAMEBUFFER, captureFbo);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, environment.id);
    // The eye sits inside the cube, so its inner (back) faces are the ones to draw.
    glCullFace(GL_FRONT);
    glDepthFunc(GL_LEQUAL);

    // The light lists, then the wide lobes from them: levels 2, 3 and 4 and the irradiance.
    glUseProgram(prefilterShader.program);
    prefilterShader.setInt("environmentMap", 0);
    prefilterShader.setInt("lightEnergy", 2);
    prefilterShader.setInt("lightDirection", 3);
    prefilterShader.setInt("nearEnergy", 4);
    prefilterShader.setInt("nearDirection", 5);
    prefilterShader.setInt("lightCentre", 9);
    prefilterShader.setInt("nearCentre", 10);
    prefilterShader.setInt("brightCells", 6);
    prefilterShader.setInt("excessEnergy", 7);
    prefilterShader.setInt("excessDirection", 8);
    prefilterShader.setInt("brightCellCount", 0);
    prefilterShader.setMat4("projection", projection.data());
    GLint faceSize = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &faceSize);
    const float sourceLevel = float(std::max(0, int(std::lround(std::log2(double(faceSize) / kGatherSourceSize)))));
    prefilterShader.setFloat("sourceLevel", sourceLevel);
    prefilterShader.setInt("gatherSize", kGatherSize);
    drawPrefilterTarget({PrefilterMethod::Gather, 0}, environment.id, {lightEnergy, lightDirection, lightCentre, 0},
                        kLightListWidth, kGatherSize);
    prefilterShader.setInt("gatherSize", kNearGatherSize);
    drawPrefilterTarget({PrefilterMethod::Gather, 0}, environment.id, {nearEnergy, nearDirection, nearCentre, 0},
                        6 * kNearGatherSize, kNearGatherSize);
    markStep("light_lists");
    takeBrightLightApart(environment, sourceLevel);
    glUseProgram(prefilterShader.program);
    bindTextures(GL_TEXTURE2, {lightEnergy, lightDirection, nearEnergy, nearDirection});
    bindTextures(GL_TEXTURE9, {lightCentre, nearCentre});
    prefilterShader.setInt("lightListRows", kGatherSize);
    drawPrefilterTarget({PrefilterMethod::Wide, 3, kWideFaceSize, kWideCopies}, environment.id,
                        {wideLevel3, wideCosine, wideLevel2, 0}, kWideAtlasWidth, kWideBlock);
    markStep("wide_lobes");
    prefilterShader.setInt("lightListRows", 0);
    bindTextures(GL_TEXTURE2, {0, 0, 0, 0});
    bindTextures(GL_TEXTURE9, {0, 0});

    glUseProgram(magnifyShader.program);
    // The irradiance (the cosine lobe) and prefilter level 2, both 128^2, in one draw.
    static_assert(kIrradianceSize == kPrefilterSize >> 2);
    magnifyShader.setInt("atlas", 1);
    magnifyShader.setInt("pairedAtlas", 2);
    bindTextures(GL_TEXTURE1, {wideCosine, wideLevel2});
    magnifyLayers({PrefilterMethod::Wide, 4, kWideFaceSize, kWideCopies}, false, {irradianceMap.id, 0}, kIrradianceSize,
                  {prefilterMap.id, 2});
    bindTextures(GL_TEXTURE1, {0, 0});
    markStep("irradiance_level2");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SkyLight::takeBrightLightApart(const Texture &environment, float sourceLevel)
{
    glUseProgram(brightCellsShader.program);
    brightCellsShader.setInt("lightEnergy", 2);
    brightCellsShader.setInt("lightListRows", kGatherSize);
    brightCellsShader.setInt("fullScreen", 1);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, lightEnergy);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, brightCells, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, captureRbo);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kBrightCellsWidth, 1);
    glViewport(0, 0, kBrightCellsWidth, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindVertexArray(fullscreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    markStep("bright_cells");
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE6);
    glBindTexture(GL_TEXTURE_2D, brightCells);

    glUseProgram(prefilterShader.program);
    prefilterShader.setInt("gatherSize", kFineGatherSize);
    prefilterShader.setInt("brightCellCount", kBrightCells);
    drawPrefilterTarget({PrefilterMethod::Gather, 0}, environment.id, {0, 0, excessEnergy, excessDirection},
                        6 * kFineGatherSize, kFineGatherSize);
    markStep("fine_light_list");
    prefilterShader.setInt("brightCellCount", 0);

    glUseProgram(cubeCopyShader.program);
    cubeCopyShader.setInt("environmentMap", 0);
    cubeCopyShader.setInt("brightCells", 6);
    cubeCopyShader.setFloat("sourceLevel", sourceLevel);
    cubeCopyShader.setInt("takeApart", 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, environment.id);
    copyLayers(smoothSky, 0, kSmoothSkySize);
    markStep("smooth_sky");
    // Its box mips, each level read from the one before at the corner its four texels share
    // (on llvmpipe glGenerateMipmap costs several times these draws).
    cubeCopyShader.setInt("takeApart", 0);
    cubeCopyShader.setFloat("sourceLevel", 0.0f);
    glBindTexture(GL_TEXTURE_CUBE_MAP, smoothSky);
    for (int level = 1; level < kSmoothSkyLevels; ++level) {
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, level - 1);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, level - 1);
        copyLayers(smoothSky, level, kSmoothSkySize >> level);
    }
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, kSmoothSkyLevels - 1);
    markStep("smooth_sky_mips");
    glBindTexture(GL_TEXTURE_CUBE_MAP, environment.id);
}

void SkyLight::drawLayers(Shader &shader, CubeLevel target, int size, CubeLevel paired)
{
    const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    const GLsizei outputs = paired.texture ? 2 : 1;
    glDrawBuffers(outputs, attachments);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    glViewport(0, 0, size, size);
    glBindVertexArray(fullscreenVao);
    if (layeredDraws) {
        shader.setInt("faceBase", 0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target.texture, target.level);
        if (paired.texture)
            glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, paired.texture, paired.level);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 3, 6);
    } else {
        for (int face = 0; face < 6; ++face) {
            shader.setInt("faceBase", face);
            const GLenum faceTarget = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, faceTarget, target.texture, target.level);
            if (paired.texture)
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, faceTarget, paired.texture, paired.level);
            glClear(GL_COLOR_BUFFER_BIT);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
    }
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, 0, 0);
    glDrawBuffers(1, attachments);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, captureRbo);
}

void SkyLight::copyLayers(std::uint32_t target, int level, int size)
{
    cubeCopyShader.setInt("faceSize", size);
    drawLayers(cubeCopyShader, {target, level}, size);
}

void SkyLight::magnifyLayers(const PrefilterStep &atlas, bool cubic, CubeLevel target, int size, CubeLevel paired)
{
    magnifyShader.setInt("pairedCopies", paired.texture ? atlas.atlasCopies : 0);
    magnifyShader.setInt("atlasFaceSize", atlas.atlasFaceSize);
    magnifyShader.setInt("atlasCopies", atlas.atlasCopies);
    magnifyShader.setInt("atlasSlices", atlas.atlasSlices);
    magnifyShader.setInt("cubic", cubic);
    magnifyShader.setFloat("targetSize", float(size));
    drawLayers(magnifyShader, target, size, paired);
}

void SkyLight::renderPrefilter(const Texture &environment)
{
    glBindFramebuffer(GL_FRAMEBUFFER, captureFbo);
    // Level 0: the environment's level whose texel matches it.
    GLint faceSize = 0;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, environment.id);
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &faceSize);
    glUseProgram(cubeCopyShader.program);
    cubeCopyShader.setInt("environmentMap", 0);
    cubeCopyShader.setInt("takeApart", 0);
    cubeCopyShader.setFloat("sourceLevel", std::max(0.0f, float(std::log2(double(faceSize) / kPrefilterSize))));
    copyLayers(prefilterMap.id, 0, kPrefilterSize);
    markStep("level0");

    glUseProgram(prefilterShader.program);
    prefilterShader.setInt("environmentMap", 0);
    prefilterShader.setMat4("projection", projection.data());
    // Cull face and depth function stay as the irradiance pass set them. No step samples the
    // level or the atlas it draws into.
    // Level 1's lobe is smooth over many of its texels: drawn at a quarter of its size, then magnified. Its
    // taps read the smooth sky; the bright cells' light is summed apart.
    bindTextures(GL_TEXTURE6, {brightCells, excessEnergy, excessDirection});
    prefilterShader.setInt("brightCellCount", kBrightCells);
    const PrefilterStep level1 = {PrefilterMethod::Lobe, 1, kLevel1AtlasFaceSize, 1, kLevel1AtlasSlices};
    drawPrefilterTarget(level1, smoothSky, {captureAtlas, 0, 0, 0}, kLevel1AtlasWidth, kLevel1AtlasHeight);
    markStep("level1_lobe");
    prefilterShader.setInt("brightCellCount", 0);
    bindTextures(GL_TEXTURE6, {0, 0, 0});

    // Levels 1, 3 and 4 magnified from their atlases (level 2 came with the irradiance): level 1
    // from its own, Catmull-Rom (bilinear flattens a small sun's peak by 2% at this ratio), levels
    // 3 and 4 from the wide lobes'.
    glUseProgram(magnifyShader.program);
    magnifyShader.setInt("atlas", 1);
    const PrefilterStep wide = {PrefilterMethod::Wide, 3, kWideFaceSize, kWideCopies};
    const struct {
        int level;
        GLuint atlas;
        const char *step;
    } magnified[] = {{1, captureAtlas, "level1"}, {3, wideLevel3, "level3"}, {4, wideCosine, "level4"}};
    for (const auto &m : magnified) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m.atlas);
        magnifyLayers(m.level == 1 ? level1 : wide, m.level == 1, {prefilterMap.id, m.level},
                      kPrefilterSize >> m.level);
        markStep(m.step);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, environment.id);
}

void SkyLight::setPrefilterStep(const PrefilterStep &step, int width, int height)
{
    glBindRenderbuffer(GL_RENDERBUFFER, captureRbo);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glViewport(0, 0, width, height);
    prefilterShader.setInt("fullScreen", 1);
    prefilterShader.setFloat("roughness", float(step.lobeLevel) * 0.25f);
    prefilterShader.setInt("method", int(step.method));
    prefilterShader.setInt("atlasFaceSize", step.atlasFaceSize);
    prefilterShader.setInt("atlasCopies", step.atlasCopies);
    prefilterShader.setInt("atlasSlices", step.atlasSlices);
}

void SkyLight::drawPrefilterTarget(const PrefilterStep &step, std::uint32_t source,
                                   std::array<std::uint32_t, 4> outputs, int width, int height)
{
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, source);
    const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2,
                                  GL_COLOR_ATTACHMENT3};
    // Outputs without a texture are not written.
    GLenum buffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    GLsizei count = 0;
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachments[k], GL_TEXTURE_2D, outputs[k], 0);
        if (outputs[k] != 0) {
            buffers[k] = attachments[k];
            count = GLsizei(k + 1);
        }
    }
    glDrawBuffers(count, buffers);
    setPrefilterStep(step, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindVertexArray(fullscreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The face draws write one output.
    for (std::size_t k = 1; k < outputs.size(); ++k)
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachments[k], GL_TEXTURE_2D, 0, 0);
    glDrawBuffers(1, attachments);
}

void SkyLight::renderBrdfTable()
{
    glBindFramebuffer(GL_FRAMEBUFFER, captureFbo);
    glBindRenderbuffer(GL_RENDERBUFFER, captureRbo);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kBrdfSize, kBrdfSize);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, brdfLut.id, 0);

    // The full-screen triangle faces the viewer: back faces culled again, plain depth test.
    glCullFace(GL_BACK);
    glDepthFunc(GL_LESS);
    glViewport(0, 0, kBrdfSize, kBrdfSize);

    glUseProgram(brdfShader.program);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindVertexArray(fullscreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void SkyLight::endCapture()
{
    // render() relies on these units and does not set them again.
    glUseProgram(skyLightShader.program);
    assignTextureUnits(skyLightShader, passInputs(nullptr));

    savedState.reset();
    glBindSampler(0, 0);
    // The capture's names live for one run.
    captureSampler.reset();
    for (TextureName *scratch :
         {&captureAtlas, &lightEnergy, &lightDirection, &nearEnergy, &nearDirection, &lightCentre, &nearCentre,
          &brightCells, &excessEnergy, &excessDirection, &smoothSky, &wideLevel2, &wideLevel3, &wideCosine})
        scratch->reset();
    captureFbo.reset();
    captureRbo.reset();
}

std::array<TextureInput, 7> SkyLight::passInputs(const GBuffer *gBuffer) const
{
    // The units are assigned before any G-buffer exists; only the uniform names are read then.
    const auto plane = [gBuffer](const Texture GBuffer::*member) { return gBuffer ? &(gBuffer->*member) : nullptr; };
    return {{{"aldebo", plane(&GBuffer::albedo)},
             {"normal", plane(&GBuffer::normal)},
             {"matInfo", plane(&GBuffer::matInfo)},
             {"depth", plane(&GBuffer::depth)},
             {"BRDFTexture", &brdfLut},
             {"prefilterCubemap", &prefilterMap},
             {"irradianceCubemap", &irradianceMap}}};
}

void SkyLight::render(const GBuffer &gBuffer, const float *camPos, const float *invViewProj)
{
    glUseProgram(skyLightShader.program);
    skyLightShader.setVec3("camPos", camPos);
    skyLightShader.setMat4("invViewProj", invViewProj);

    bindTextureInputs(passInputs(&gBuffer));

    glBindVertexArray(fullscreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}
