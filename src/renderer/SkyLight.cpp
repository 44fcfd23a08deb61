#include "renderer/SkyLight.h"

#include "renderer/GBuffer.h"
#include "renderer/MatrixColumns.h"
#include "renderer/UnitCube.h"

#include <glad/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr GLsizei kPrefilterSize = 512;
constexpr GLsizei kIrradianceSize = 128;
constexpr GLsizei kBrdfSize = 512;
constexpr int kPrefilterMipLevels = 6;
// The prefilter's atlas: the six faces of one level side by side, 3 x 2 blocks, each with a
// border of one texel (prefilter.frag's kAtlasBorder) so that magnifying it needs no neighbour.
constexpr GLsizei kAtlasBorder = 1;
constexpr GLsizei kAtlasFaceSize = kPrefilterSize >> 2; // the largest face it holds
// Level 1's lobe is drawn at level 3's size and magnified (its texels 1.4 degrees, its narrowest
// spot about 9).
constexpr GLsizei kLevel1AtlasFaceSize = kPrefilterSize >> 3;

void clampCubeMapEdges()
{
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}

} // namespace

bool SkyLight::create(const Texture &environment, std::uint32_t vao)
{
    // Earlier work (the environment's upload among it) completes before the first precompute.
    glFinish();
    fullscreenVao = vao;

    // Each createDynamic leaves its texture bound, so the wrap modes go straight to it.
    if (!prefilterMap.createDynamic(kPrefilterSize, kPrefilterSize, kPrefilterMipLevels, texcontainer::FORMAT_RGBA16_SFLOAT_PACK16,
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

    if (!irradianceShader.create("data/shaders/cubemap.vert", "data/shaders/irradiance.frag"))
        return false;
    if (!prefilterShader.create("data/shaders/cubemap.vert", "data/shaders/prefilter.frag"))
        return false;
    if (!brdfShader.create("data/shaders/postfx.vert", "data/shaders/brdf.frag"))
        return false;
    if (!skyLightShader.create("data/shaders/postfx.vert", "data/shaders/skylight.frag"))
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

void SkyLight::beginCapture()
{
    // Frames queued before, which read the maps this run rewrites, complete first.
    glFinish();

    glGetIntegerv(GL_VIEWPORT, m_savedViewport.data());
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_savedDrawFbo);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_savedReadFbo);
    glGetIntegerv(GL_CURRENT_PROGRAM, &m_savedProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &m_savedVao);
    glGetIntegerv(GL_CULL_FACE_MODE, &m_savedCullFace);
    glGetIntegerv(GL_DEPTH_FUNC, &m_savedDepthFunc);

    // Colour attachment 0 changes with every draw; the depth renderbuffer follows its size.
    glGenFramebuffers(1, &m_captureFbo);
    glGenRenderbuffers(1, &m_captureRbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_captureFbo);
    glBindRenderbuffer(GL_RENDERBUFFER, m_captureRbo);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kPrefilterSize, kPrefilterSize);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_captureRbo);

    // The environment is read through a sampler of our own: trilinear, clamped, no anisotropy.
    // The renderer's environment maps carry anisotropic filtering for the sky box; the captures
    // choose their mip levels themselves, gain nothing from it, and llvmpipe's anisotropic path
    // costs them several times over.
    m_captureSampler = createCaptureSampler();
    glBindSampler(0, m_captureSampler);

    // Unit 1 is where the prefilter reads the atlas.
    const GLsizei block = kAtlasFaceSize + 2 * kAtlasBorder;
    glActiveTexture(GL_TEXTURE1);
    glGenTextures(1, &m_captureAtlas);
    glBindTexture(GL_TEXTURE_2D, m_captureAtlas);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA16F, 3 * block, 2 * block);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glActiveTexture(GL_TEXTURE0);

    m_projection = captureProjection();
    m_views = captureViews();
}

std::uint32_t SkyLight::createCaptureSampler()
{
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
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
    glUseProgram(irradianceShader.program);
    irradianceShader.setInt("environmentMap", 0);
    irradianceShader.setInt("projectEnvironment", 1);
    irradianceShader.setMat4("projection", m_projection.data());

    glBindFramebuffer(GL_FRAMEBUFFER, m_captureFbo);
    glBindRenderbuffer(GL_RENDERBUFFER, m_captureRbo);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kIrradianceSize, kIrradianceSize);

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, environment.id);

    // The eye sits inside the cube, so its inner (back) faces are the ones to draw.
    glViewport(0, 0, kIrradianceSize, kIrradianceSize);
    glCullFace(GL_FRONT);
    glDepthFunc(GL_LEQUAL);

    drawCaptureFaces(irradianceShader, m_views, irradianceMap.id, 0);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SkyLight::renderPrefilter(const Texture &environment)
{
    glUseProgram(prefilterShader.program);
    prefilterShader.setInt("environmentMap", 0);
    prefilterShader.setInt("atlas", 1);
    prefilterShader.setMat4("projection", m_projection.data());
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_captureFbo);

    // Cull face and depth function stay as the irradiance pass set them. No step samples the
    // level or the atlas it draws into.
    drawPrefilterFaces(environment.id, PrefilterMethod::Mirror, 0, 0);
    // Level 1's lobe is smooth over many of its texels: drawn at a quarter of its size, then magnified.
    drawPrefilterAtlas(environment.id, PrefilterMethod::Lobe, 1, kLevel1AtlasFaceSize);
    drawPrefilterFaces(environment.id, PrefilterMethod::Magnify, 1, 1);
    // Level 1's box mips in levels 2 to 5, which the next steps overwrite; level 2 reads 3 to 5.
    samplePrefilterLevels(1, kPrefilterMipLevels - 1);
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    samplePrefilterLevels(3, kPrefilterMipLevels - 1);
    drawPrefilterAtlas(prefilterMap.id, PrefilterMethod::Kernel, 2, kPrefilterSize >> 2);
    drawPrefilterFaces(prefilterMap.id, PrefilterMethod::Copy, 2, 2);
    samplePrefilterLevels(2, 2);
    drawPrefilterAtlas(prefilterMap.id, PrefilterMethod::Kernel, 3, kPrefilterSize >> 3);
    drawPrefilterFaces(prefilterMap.id, PrefilterMethod::Copy, 3, 3);
    drawPrefilterFaces(environment.id, PrefilterMethod::Cosine, 4, 4);
    // Every level sampled again, as the sky light reads them.
    samplePrefilterLevels(0, kPrefilterMipLevels - 1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, environment.id);
}

void SkyLight::setPrefilterStep(PrefilterMethod method, int lobeLevel, int atlasFaceSize, int width, int height)
{
    glBindRenderbuffer(GL_RENDERBUFFER, m_captureRbo);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glViewport(0, 0, width, height);
    const bool intoAtlas = method == PrefilterMethod::Lobe || method == PrefilterMethod::Kernel;
    prefilterShader.setInt("fullScreen", intoAtlas);
    prefilterShader.setFloat("roughness", float(lobeLevel) * 0.25f);
    prefilterShader.setInt("method", int(method));
    prefilterShader.setInt("atlasFaceSize", atlasFaceSize);
    prefilterShader.setInt("projectEnvironment", method == PrefilterMethod::Cosine);
}

void SkyLight::drawPrefilterFaces(std::uint32_t source, PrefilterMethod method, int lobeLevel, int targetLevel)
{
    const GLsizei size = kPrefilterSize >> targetLevel;
    setPrefilterStep(method, lobeLevel, method == PrefilterMethod::Magnify ? kLevel1AtlasFaceSize : size, size, size);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_captureAtlas);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, source);
    drawCaptureFaces(prefilterShader, m_views, prefilterMap.id, targetLevel);
}

void SkyLight::drawPrefilterAtlas(std::uint32_t source, PrefilterMethod method, int lobeLevel, int faceSize)
{
    const GLsizei block = faceSize + 2 * kAtlasBorder;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, source);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_captureAtlas, 0);
    setPrefilterStep(method, lobeLevel, faceSize, 3 * block, 2 * block);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindVertexArray(fullscreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void SkyLight::samplePrefilterLevels(int base, int max)
{
    glBindTexture(GL_TEXTURE_CUBE_MAP, prefilterMap.id);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, base);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, max);
}

void SkyLight::renderBrdfTable()
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_captureFbo);
    glBindRenderbuffer(GL_RENDERBUFFER, m_captureRbo);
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
    skyLightShader.setInt("aldebo", 0);
    skyLightShader.setInt("normal", 1);
    skyLightShader.setInt("matInfo", 2);
    skyLightShader.setInt("depth", 3);
    skyLightShader.setInt("BRDFTexture", 4);
    skyLightShader.setInt("prefilterCubemap", 5);
    skyLightShader.setInt("irradianceCubemap", 6);

    glViewport(m_savedViewport[0], m_savedViewport[1], m_savedViewport[2], m_savedViewport[3]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(m_savedDrawFbo));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(m_savedReadFbo));
    glUseProgram(GLuint(m_savedProgram));
    glBindVertexArray(GLuint(m_savedVao));
    glCullFace(GLenum(m_savedCullFace));
    glDepthFunc(GLenum(m_savedDepthFunc));

    glBindSampler(0, 0);
    glDeleteSamplers(1, &m_captureSampler);
    m_captureSampler = 0;
    glDeleteTextures(1, &m_captureAtlas);
    m_captureAtlas = 0;
    glDeleteFramebuffers(1, &m_captureFbo);
    glDeleteRenderbuffers(1, &m_captureRbo);
    m_captureFbo = 0;
    m_captureRbo = 0;
}

void SkyLight::render(const GBuffer &gBuffer, const float *camPos, const float *invViewProj)
{
    glUseProgram(skyLightShader.program);
    skyLightShader.setVec3("camPos", camPos);
    skyLightShader.setMat4("invViewProj", invViewProj);

    const GLuint planes[] = {gBuffer.albedo.id, gBuffer.normal.id, gBuffer.matInfo.id, gBuffer.depth.id, brdfLut.id};
    for (GLenum unit = 0; unit < 5; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, planes[unit]);
    }
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_CUBE_MAP, prefilterMap.id);
    glActiveTexture(GL_TEXTURE6);
    glBindTexture(GL_TEXTURE_CUBE_MAP, irradianceMap.id);

    glBindVertexArray(fullscreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}
