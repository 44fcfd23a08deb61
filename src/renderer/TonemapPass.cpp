/*
 * Draws the HDR texture through the tone-map program into the framebuffer it is given.
 * createProgram() comes first, then assignUnits(), whose uniforms stay in the program, so draw()
 * can repeat without setting them again.
 */
#include "renderer/TonemapPass.h"

#include "gpu/Shader.h"

bool TonemapPass::createProgram(Shader &program, const Texture &hdrColor, GLuint fullscreenVao)
{
    shader = &program;
    // Kept by address, so the texture object must outlive its use here.
    hdr = &hdrColor;
    vao = fullscreenVao;
    return program.create("data/shaders/postfx.vert", "data/shaders/tonemap.frag", nullptr);
}

void TonemapPass::assignUnits(float exposure, float ditherStep) const
{
    glUseProgram(shader->program);
    assignTextureUnits(*shader, inputs());
    shader->setFloat("exposure", exposure);
    shader->setFloat("ditherStep", ditherStep);
}

void TonemapPass::draw(GLuint target, int width, int height) const
{
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    bindTextureInputs(inputs());
    glUseProgram(shader->program);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}
