#include "renderer/SkyLight.h"

#include "renderer/UnitCube.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>

using namespace texcontainer;

namespace {

constexpr int kPrefilterSize = 512;
constexpr int kPrefilterLevels = 6; // the precompute writes 0 to 4; level 4 holds roughness 1
constexpr int kIrradianceSize = 128;
constexpr int kBrdfSize = 512;

void clampToEdge(GLenum target)
{
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (target == GL_TEXTURE_CUBE_MAP)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}

// State the precompute changes, saved with glGetIntegerv and restored in this order.
struct SavedState {
    GLint viewport[4] = {};
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    GLint program = 0;
    GLint vertexArray = 0;
    GLint cullFace = 0;
    GLint depthFunc = 0;

    SavedState()
    {
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    }

    void restore() const
    {
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
        glUseProgram(GLuint(program));
        glBindVertexArray(GLuint(vertexArray));
        glCullFace(GLenum(cullFace));
        glDepthFunc(GLenum(depthFunc));
    }
};

} // namespace

bool SkyLight::create(const Texture &environment, GLuint vao)
{
    glFinish();
    fullscreenVao = vao;

    if (!prefilterMap.createDynamic(kPrefilterSize, kPrefilterSize, kPrefilterLevels, FORMAT_RGBA16_SFLOAT_PACK16,
                                    TARGET_CUBE, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 0.0f, true))
        return false;
    clampToEdge(GL_TEXTURE_CUBE_MAP); // still bound after createDynamic
    if (!irradianceMap.createDynamic(kIrradianceSize, kIrradianceSize, 1, FORMAT_RGBA16_SFLOAT_PACK16, TARGET_CUBE,
                                     GL_LINEAR, GL_LINEAR, 0.0f, false))
        return false;
    clampToEdge(GL_TEXTURE_CUBE_MAP);
    if (!brdfLut.createDynamic(kBrdfSize, kBrdfSize, 1, FORMAT_RG16_SFLOAT_PACK16, TARGET_2D, GL_LINEAR, GL_LINEAR,
                               0.0f, false))
        return false;
    clampToEdge(GL_TEXTURE_2D);

    if (!irradianceShader.create("data/shaders/cubemap.vert", "data/shaders/irradiance.frag")
        || !prefilterShader.create("data/shaders/cubemap.vert", "data/shaders/prefilter.frag")
        || !brdfShader.create("data/shaders/postfx.vert", "data/shaders/brdf.frag")
        || !skyLightShader.create("data/shaders/postfx.vert", "data/shaders/skylight.frag"))
        return false;

    return precompute(environment);
}

glm::mat4 SkyLight::captureProjection()
{
    return glm::perspective(0.7853982f * 2.0f, 1.0f, 0.1f, 10.0f);
}

std::array<glm::mat4, 6> SkyLight::captureViews()
{
    const glm::vec3 eye(0.0f);
    return {
        glm::lookAt(eye, glm::vec3(1, 0, 0), glm::vec3(0, -1, 0)),
        glm::lookAt(eye, glm::vec3(-1, 0, 0), glm::vec3(0, -1, 0)),
        glm::lookAt(eye, glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)),
        glm::lookAt(eye, glm::vec3(0, -1, 0), glm::vec3(0, 0, -1)),
        glm::lookAt(eye, glm::vec3(0, 0, 1), glm::vec3(0, -1, 0)),
        glm::lookAt(eye, glm::vec3(0, 0, -1), glm::vec3(0, -1, 0)),
    };
}

SkyLight::Capture SkyLight::beginCapture()
{
    Capture capture;
    glGenFramebuffers(1, &capture.framebuffer);
    glGenRenderbuffers(1, &capture.renderbuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, capture.framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, capture.renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kPrefilterSize, kPrefilterSize);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, capture.renderbuffer);
    return capture;
}

void SkyLight::irradiancePass(const Capture &capture, const Texture &environment)
{
    const glm::mat4 projection = captureProjection();
    const std::array<glm::mat4, 6> views = captureViews();

    glUseProgram(irradianceShader.program);
    irradianceShader.setInt("environmentMap", 0);
    irradianceShader.setMat4("projection", glm::value_ptr(projection));
    glBindFramebuffer(GL_FRAMEBUFFER, capture.framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, capture.renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kIrradianceSize, kIrradianceSize);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, environment.id);

    // Seen from inside the cube: front faces culled, the far faces pass LEQUAL.
    glViewport(0, 0, kIrradianceSize, kIrradianceSize);
    glCullFace(GL_FRONT);
    glDepthFunc(GL_LEQUAL);
    for (int face = 0; face < 6; ++face) {
        irradianceShader.setMat4("view", glm::value_ptr(views[std::size_t(face)]));
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face,
                               irradianceMap.id, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawCube();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SkyLight::prefilterPass(const Capture &capture, const Texture &environment)
{
    const glm::mat4 projection = captureProjection();
    const std::array<glm::mat4, 6> views = captureViews();

    glUseProgram(prefilterShader.program);
    prefilterShader.setInt("environmentMap", 0);
    prefilterShader.setMat4("projection", glm::value_ptr(projection));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, environment.id);
    glBindFramebuffer(GL_FRAMEBUFFER, capture.framebuffer);

    for (int level = 0; level < 5; ++level) {
        const int size = int(kPrefilterSize * std::pow(0.5, level));
        glBindRenderbuffer(GL_RENDERBUFFER, capture.renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
        glViewport(0, 0, size, size);
        prefilterShader.setFloat("roughness", float(level) * 0.25f);
        for (int face = 0; face < 6; ++face) {
            prefilterShader.setMat4("view", glm::value_ptr(views[std::size_t(face)]));
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face,
                                   prefilterMap.id, level);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            drawCube();
        }
    }
}

void SkyLight::brdfPass(const Capture &capture)
{
    glBindFramebuffer(GL_FRAMEBUFFER, capture.framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, capture.renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kBrdfSize, kBrdfSize);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, brdfLut.id, 0);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LESS);
    glViewport(0, 0, kBrdfSize, kBrdfSize);
    glUseProgram(brdfShader.program);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindVertexArray(fullscreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void SkyLight::endCapture(Capture &capture)
{
    glDeleteFramebuffers(1, &capture.framebuffer);
    glDeleteRenderbuffers(1, &capture.renderbuffer);
    capture = Capture{};
}

void SkyLight::assignSamplerUnits()
{
    glUseProgram(skyLightShader.program);
    skyLightShader.setInt("aldebo", 0);
    skyLightShader.setInt("normal", 1);
    skyLightShader.setInt("matInfo", 2);
    skyLightShader.setInt("depth", 3);
    skyLightShader.setInt("BRDFTexture", 4);
    skyLightShader.setInt("prefilterCubemap", 5);
    skyLightShader.setInt("irradianceCubemap", 6);
}

bool SkyLight::precompute(const Texture &environment)
{
    glFinish();
    const SavedState saved;
    Capture capture = beginCapture();
    irradiancePass(capture, environment);
    prefilterPass(capture, environment);
    brdfPass(capture);
    assignSamplerUnits();
    saved.restore();
    // The capture targets live for one run only.
    endCapture(capture);
    return true;
}

void SkyLight::render(const GBuffer &gBuffer, const glm::vec3 &camPos, const glm::mat4 &invViewProj)
{
    glUseProgram(skyLightShader.program);
    skyLightShader.setVec3("camPos", glm::value_ptr(camPos));
    skyLightShader.setMat4("invViewProj", glm::value_ptr(invViewProj));

    const struct {
        GLenum target;
        GLuint id;
    } inputs[7] = {
        {GL_TEXTURE_2D, gBuffer.albedo.id},   {GL_TEXTURE_2D, gBuffer.normal.id},
        {GL_TEXTURE_2D, gBuffer.matInfo.id},  {GL_TEXTURE_2D, gBuffer.depth.id},
        {GL_TEXTURE_2D, brdfLut.id},          {GL_TEXTURE_CUBE_MAP, prefilterMap.id},
        {GL_TEXTURE_CUBE_MAP, irradianceMap.id},
    };
    for (int unit = 0; unit < 7; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(inputs[unit].target, inputs[unit].id);
    }
    glBindVertexArray(fullscreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}
