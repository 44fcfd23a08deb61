#pragma once

#include "gpu/TextureInputs.h"

#include <glad/gl.h>

#include <array>

class Fbo;
class Shader;
struct GBuffer;
struct LightBuffer;

// The combine pass: clears the HDR target and writes the lit scene into it from the G-buffer and
// the light buffer. The program is the renderer's (`combineShader`); the pass keeps where it and
// its inputs are. Needs the OpenGL context current.
class CombinePass {
public:
    // Builds the program into `program`; false when it fails (Shader logs why).
    bool createProgram(Shader &program, const GBuffer &gBuffer, const LightBuffer &lightBuffer, GLuint fullscreenVao);
    // Points the program's samplers at their units; leaves the program current.
    void assignUnits() const;
    void draw(const Fbo &hdrTarget, int width, int height) const;

private:
    std::array<TextureInput, 6> inputs() const;

    Shader *shader = nullptr;
    const GBuffer *gBuffer = nullptr;
    const LightBuffer *lightBuffer = nullptr;
    GLuint vao = 0;
};
