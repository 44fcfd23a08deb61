#include "renderer/AccumulationPass.h"

#include "gpu/Fbo.h"
#include "renderer/Renderer.h"

bool AccumulationPass::createProgram(GLuint fullscreenVao)
{
    vao = fullscreenVao;
    if (!shader.create("data/shaders/postfx.vert", "data/shaders/accumulation_resolve.frag", nullptr))
        return false;
    glUseProgram(shader.program);
    assignTextureUnits(shader, inputs());
    shader.setFloat("ditherStep", Renderer::kOutputStep);
    glUseProgram(0);
    return true;
}

void AccumulationPass::beginSample(const Fbo &fbo, bool picture, unsigned sample) const
{
    fbo.bind();
    const GLenum buffers[2] = {picture ? GLenum(GL_COLOR_ATTACHMENT0) : GLenum(GL_NONE),
                               sample > 0 ? GLenum(GL_COLOR_ATTACHMENT1) : GLenum(GL_NONE)};
    glDrawBuffers(2, buffers);
    if (sample <= 1)
        return;
    // mean_n = mean_(n-1) (1 - 1/n) + sample_n / n: the mean stays in its samples' range, where
    // half floats keep their precision, rather than growing as a sum does.
    glBlendColor(0.0f, 0.0f, 0.0f, 1.0f / float(sample));
    glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
    glEnable(GL_BLEND);
}

void AccumulationPass::endSample() const
{
    glDisable(GL_BLEND);
    // The light pass's function, which a frame leaves in any case, and the default constant.
    glBlendFunc(GL_ONE, GL_ONE);
    glBlendColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void AccumulationPass::draw(GLuint output, int width, int height) const
{
    glBindFramebuffer(GL_FRAMEBUFFER, output);
    glViewport(0, 0, width, height);
    glUseProgram(shader.program);
    bindTextureInputs(inputs());
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}
