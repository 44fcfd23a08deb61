#include "renderer/SkyboxPass.h"

#include "gpu/Fbo.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "renderer/SkyLight.h"
#include "renderer/UnitCube.h"

#include <glm/gtc/type_ptr.hpp>

#include <cmath>

bool SkyboxPass::createProgram(Shader &program)
{
    shader = &program;
    if (!program.create("data/shaders/skybox.vert", "data/shaders/skybox.frag", nullptr))
        return false;
    // Clamped like the captures' reads of the environment; its min filter follows the view (draw).
    sampler = SkyLight::createCaptureSampler();
    return true;
}

void SkyboxPass::assignUnits() const
{
    glUseProgram(shader->program);
    // The environment is chosen per frame; only the uniform's name counts here.
    assignTextureUnits(*shader, inputs(nullptr));
}

void SkyboxPass::draw(const Fbo &hdrTarget, int width, int height, const Texture &environment, int faceSize,
                      const glm::mat4 &view, const glm::mat4 &proj)
{
    hdrTarget.bind();
    glViewport(0, 0, width, height);

    glm::mat4 skyView = view;
    skyView[0][3] = skyView[1][3] = skyView[2][3] = 0.0f;
    skyView[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);

    glUseProgram(shader->program);
    shader->setMat4("model", glm::value_ptr(view));
    shader->setMat4("proj", glm::value_ptr(proj));
    shader->setMat4("view", glm::value_ptr(skyView));

    bindTextureInputs(inputs(&environment));
    // Set only when it changes (a resize, the other environment, another field of view).
    // A sample of a mean sees the view as a pixel of the supersampled frame does.
    const GLenum wanted = minFilter(faceSize, int(std::lround(height / footprint)), proj);
    if (wanted != filter) {
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(wanted));
        filter = wanted;
    }

    // The cube is written at depth 1.0 and seen from inside: LEQUAL against the copied depth, front faces culled.
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_FRONT);
    glBindSampler(0, sampler);
    drawCube();
    glBindSampler(0, 0);
    glDepthFunc(GL_LESS);
    glCullFace(GL_BACK);
}

void SkyboxPass::setSampleFootprint(float sampleFootprint)
{
    footprint = sampleFootprint;
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, std::log2(footprint));
}

GLenum SkyboxPass::minFilter(int faceSize, int viewHeight, const glm::mat4 &projection)
{
    // The view's largest pixel is at its centre: 2 / (projection[1][1] * height) radians across
    // (square pixels). A face of n texels spans 2 in face coordinates; at a face's corner, where a
    // texel spans the smallest angle, one radian along an edge's direction crosses 3 / sqrt(2) of
    // them, so n * 3 / (2 sqrt(2)) texels.
    const double pixel = 2.0 / (double(projection[1][1]) * double(viewHeight));
    const double texelsPerRadian = double(faceSize) * 3.0 / (2.0 * std::sqrt(2.0));
    return pixel * texelsPerRadian > 1.0 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
}
