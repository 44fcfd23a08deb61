#pragma once

#include "gpu/TextureInputs.h"

#include <glad/gl.h>

#include <array>

class Shader;
class Texture;

// The tone map: the HDR target's radiance times the exposure, through Khronos PBR Neutral and the
// sRGB curve, dithered by one output step, into an 8-bit framebuffer (the output, or the
// anti-aliasing pass's picture). The program is the renderer's (`tonemapShader`). Needs the OpenGL
// context current.
class TonemapPass {
public:
    // Builds the program into `program`; false when it fails (Shader logs why).
    bool createProgram(Shader &program, const Texture &hdrColor, GLuint fullscreenVao);
    // Points the program's sampler at its unit and sets the exposure and the dither step; leaves
    // the program current.
    void assignUnits(float exposure, float ditherStep) const;
    void draw(GLuint target, int width, int height) const;

private:
    std::array<TextureInput, 1> inputs() const { return {{{"colorTex", hdr}}}; }

    Shader *shader = nullptr;
    const Texture *hdr = nullptr;
    GLuint vao = 0;
};
