#include "renderer/FxaaPass.h"

#include <glad/gl.h>

bool FxaaPass::createProgram(const Texture &sceneDepth)
{
    depth = &sceneDepth;
    if (!edges.create("data/shaders/postfx.vert", "data/shaders/fxaa_edges.frag", nullptr)
        || !shader.create("data/shaders/postfx.vert", "data/shaders/fxaa.frag", nullptr))
        return false;
    for (Shader *program : {&edges, &shader}) {
        glUseProgram(program->program);
        assignTextureUnits(*program, inputs());
    }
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

void FxaaPass::draw(GLuint output, int width, int height) const
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo.id);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, output);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, output);

    bindTextureInputs(inputs());
    glBindSampler(0, sampler);
    // The full-screen triangle's depth where FXAA may filter, and only there: nothing reads the
    // output's depth after the frame.
    glUseProgram(edges.program);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthFunc(GL_ALWAYS);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // The same triangle again: the depth test passes only on the mark.
    glUseProgram(shader.program);
    glDepthFunc(GL_EQUAL);
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glBindSampler(0, 0);
}
