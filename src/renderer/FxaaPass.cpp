#include "renderer/FxaaPass.h"

#include <glad/gl.h>

bool FxaaPass::createTarget(int width, int height)
{
    // The output's own format, so that the copy to it is a plain copy of memory.
    color.createDynamic(width, height, 1, texcontainer::FORMAT_RGBA8_UNORM_PACK8, texcontainer::TARGET_2D, GL_NEAREST,
                        GL_NEAREST, 0.0f, false);
    fbo.attachTexture(&color);
    return fbo.create(false);
}

bool FxaaPass::createProgram(const Texture &sceneDepth)
{
    depth = &sceneDepth;
    if (!shader.create("data/shaders/postfx.vert", "data/shaders/fxaa.frag", nullptr))
        return false;
    glUseProgram(shader.program);
    assignTextureUnits(shader, inputs());
    glUseProgram(0);

    // The edge search reads between texels; a sampler of its own keeps that filtering (and the
    // clamp at the image's border) across the target's re-creation on resize.
    sampler = SamplerName::generate();
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void FxaaPass::resize(int width, int height)
{
    color.resize(width, height);
    fbo.resize();
}

void FxaaPass::draw(GLuint output, int width, int height) const
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo.id);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, output);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, output);

    bindTextureInputs(inputs());
    glBindSampler(0, sampler);
    glUseProgram(shader.program);
    // Nothing reads the output's depth after the frame; a test of it would only cost every pixel.
    glDisable(GL_DEPTH_TEST);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_DEPTH_TEST);
    glBindSampler(0, 0);
}
