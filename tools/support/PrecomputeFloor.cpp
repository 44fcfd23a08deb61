/*
 * Draws over a SkyLight's irradiance cube, its prefilter levels and its BRDF table with two
 * programs of its own, using SkyLight's capture views, sampler and sizes. create builds the
 * programs and must succeed before run.
 */
#include "PrecomputeFloor.h"

#include "gpu/GlName.h"
#include "renderer/SkyLight.h"

bool PrecomputeFloor::create()
{
    return cube.create("data/shaders/cubemap.vert", "data/shaders/bench/copy_cube.frag")
        && table.create("data/shaders/postfx.vert", "data/shaders/bench/copy_table.frag");
}

// sky is const, yet its maps are drawn over through their texture names; they must already have
// storage.
void PrecomputeFloor::run(const SkyLight &sky, const Texture &environment, GLuint vao)
{
    const FramebufferName fbo = FramebufferName::generate();
    const RenderbufferName rbo = RenderbufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glBindRenderbuffer(GL_RENDERBUFFER, rbo);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, SkyLight::kPrefilterSize, SkyLight::kPrefilterSize);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rbo);
    const auto views = SkyLight::captureViews();
    glUseProgram(cube.program);
    cube.setInt("environmentMap", 0);
    cube.setMat4("projection", SkyLight::captureProjection().data());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, environment.id);
    // The environment read exactly as the captures read it.
    const SamplerName sampler = SkyLight::createCaptureSampler();
    glBindSampler(0, sampler);
    // These two settings serve the cube faces; the table pass below switches to GL_BACK and
    // GL_LESS.
    glCullFace(GL_FRONT);
    glDepthFunc(GL_LEQUAL);
    const auto faces = [&](GLuint target, int level, int size) {
        // Depth storage follows the face size, because rendering is limited to the area all
        // attachments share.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
        glViewport(0, 0, size, size);
        SkyLight::drawCaptureFaces(cube, views, target, level);
    };
    faces(sky.irradianceMap.id, 0, SkyLight::kIrradianceSize);
    for (int level = 0; level <= SkyLight::kRoughestLevel; ++level)
        faces(sky.prefilterMap.id, level, SkyLight::kPrefilterSize >> level);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, SkyLight::kBrdfSize, SkyLight::kBrdfSize);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sky.brdfLut.id, 0);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LESS);
    glViewport(0, 0, SkyLight::kBrdfSize, SkyLight::kBrdfSize);
    glUseProgram(table.program);
    table.setInt("environmentMap", 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // A sampler bound to a unit overrides the parameters of the texture there, so leaving it bound
    // would affect later draws that read unit 0.
    glBindSampler(0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
