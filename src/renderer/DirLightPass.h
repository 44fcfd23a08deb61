#pragma once

#include "gpu/TextureInputs.h"

#include <glad/gl.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>

class Fbo;
class Shader;
class Texture;
struct DirectionalLight;
struct GBuffer;

// The directional light, the light pass's first draw: clears the light buffer and writes the
// light's diffuse and specular parts into its two targets from the G-buffer's normal, material,
// depth and base colour, and the sky light's BRDF table (the material's multiple scattering and
// its diffuse share, docs/image-based-lighting.md). The program is the renderer's
// (`dirLightShader`); the pass keeps where it, the G-buffer and the table are. Needs the OpenGL
// context current.
class DirLightPass {
public:
    // Builds the program into `program`; false when it fails (Shader logs why). `brdfTable` is
    // read when the pass draws; `fullscreenVao` is the renderer's attribute-less vertex array.
    bool createProgram(Shader &program, const GBuffer &gBuffer, const Texture &brdfTable, GLuint fullscreenVao);
    // Points the program's samplers at their units; leaves the program current.
    void assignUnits() const;
    // No blending: the light replaces the cleared values.
    void draw(const Fbo &lightBuffer, int width, int height, const DirectionalLight &light, const glm::vec3 &camPos,
              const glm::mat4 &invViewProj) const;

private:
    std::array<TextureInput, 5> inputs() const;

    Shader *shader = nullptr;
    const GBuffer *gBuffer = nullptr;
    const Texture *brdf = nullptr;
    GLuint vao = 0;
};
