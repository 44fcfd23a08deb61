/*
 * Draws the combined scene with one triangle over the HDR target. createProgram stores the
 * addresses of the program and its inputs, so it must run before assignUnits and draw, and those
 * objects must outlive the pass.
 */
#include "renderer/CombinePass.h"

#include "gpu/Fbo.h"
#include "gpu/Shader.h"
#include "renderer/FrameTargets.h"
#include "renderer/GBuffer.h"
#include "renderer/LightBuffer.h"

bool CombinePass::createProgram(Shader &program, const GBuffer &geometry, const LightBuffer &light,
                                GLuint fullscreenVao)
{
    shader = &program;
    gBuffer = &geometry;
    lightBuffer = &light;
    vao = fullscreenVao;
    return program.create("data/shaders/postfx.vert", "data/shaders/combine.frag", nullptr);
}

std::array<TextureInput, 6> CombinePass::inputs() const
{
    // An entry's position is its texture unit: "depth" is read from unit 3. After a change of
    // order assignUnits must run again, or the samplers keep their old units.
    return {{{"albedo", &gBuffer->albedo},
             {"normal", &gBuffer->normal},
             {"matInfo", &gBuffer->matInfo},
             {"depth", &gBuffer->depth},
             {"diffuseLight", &lightBuffer->diffuse},
             {"specularLight", &lightBuffer->specular}}};
}

void CombinePass::assignUnits() const
{
    glUseProgram(shader->program);
    assignTextureUnits(*shader, inputs());
}

void CombinePass::draw(const Fbo &hdrTarget, int width, int height) const
{
    hdrTarget.bind();
    glViewport(0, 0, width, height);
    glClearDepth(1.0);
    glClearColor(kClearColor[0], kClearColor[1], kClearColor[2], kClearColor[3]);
    // The clear covers the bound framebuffer, so the target has to be bound first.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    bindTextureInputs(inputs());
    glUseProgram(shader->program);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}
