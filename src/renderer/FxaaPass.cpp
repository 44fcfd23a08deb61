#include "renderer/FxaaPass.h"

#include <glad/gl.h>

bool FxaaPass::createTarget(int width, int height)
{
    // 16 bits: the dither comes after the edge detection, so this image must keep what the output's
    // 8 bits lose, to a small fraction of their step, for the dither to carry it.
    color.createDynamic(width, height, 1, texcontainer::FORMAT_RGBA16_UNORM_PACK16, texcontainer::TARGET_2D,
                        GL_NEAREST, GL_NEAREST, 0.0f, false);
    fbo.attachTexture(&color);
    return fbo.create(false);
}

bool FxaaPass::createProgram()
{
    if (!shader.create("data/shaders/postfx.vert", "data/shaders/fxaa.frag", nullptr))
        return false;
    glUseProgram(shader.program);
    assignTextureUnits(shader, inputs());
    shader.setFloat("ditherStep", kOutputStep);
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

void FxaaPass::draw() const
{
    bindTextureInputs(inputs());
    glBindSampler(0, sampler);
    glUseProgram(shader.program);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindSampler(0, 0);
}
