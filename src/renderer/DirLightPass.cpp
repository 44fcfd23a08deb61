/*
 * Starts the light buffer afresh with the directional light, drawn as one triangle. createProgram
 * only stores addresses, which inputs() follows at each call, so the G-buffer and the table must
 * stay in place while the pass is used.
 */
#include "renderer/DirLightPass.h"

#include "gpu/Fbo.h"
#include "gpu/Shader.h"
#include "renderer/DirectionalLight.h"
#include "renderer/GBuffer.h"

#include <glm/gtc/type_ptr.hpp>

bool DirLightPass::createProgram(Shader &program, const GBuffer &target, const Texture &brdfTable, GLuint fullscreenVao)
{
    shader = &program;
    gBuffer = &target;
    brdf = &brdfTable;
    vao = fullscreenVao;
    return program.create("data/shaders/postfx.vert", "data/shaders/dirLight.frag", nullptr);
}

std::array<TextureInput, 5> DirLightPass::inputs() const
{
    // The order fixes the units, "normal" at 0 up to "BRDFTexture" at 4, both for the samplers and
    // for the binds.
    return {{{"normal", &gBuffer->normal},
             {"matInfo", &gBuffer->matInfo},
             {"depth", &gBuffer->depth},
             {"albedo", &gBuffer->albedo},
             {"BRDFTexture", brdf}}};
}

void DirLightPass::assignUnits() const
{
    glUseProgram(shader->program);
    assignTextureUnits(*shader, inputs());
}

void DirLightPass::draw(const Fbo &lightBuffer, int width, int height, const DirectionalLight &light,
                        const glm::vec3 &camPos, const glm::mat4 &invViewProj) const
{
    lightBuffer.bind();
    glViewport(0, 0, width, height);
    glClearDepth(1.0);
    // Zero means no light, so pixels the draw leaves unwritten stay black for what is added later.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The program is made current before its uniforms are set, since uniform calls act on the
    // current program.
    glUseProgram(shader->program);
    shader->setVec3("lightDir", glm::value_ptr(light.direction));
    shader->setVec3("lightColor", glm::value_ptr(light.color));
    shader->setFloat("lightIntensity", light.intensity);
    shader->setVec3("camPos", glm::value_ptr(camPos));
    shader->setMat4("invViewProj", glm::value_ptr(invViewProj));

    bindTextureInputs(inputs());
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}
