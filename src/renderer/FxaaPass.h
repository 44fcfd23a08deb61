#pragma once

#include "gpu/Fbo.h"
#include "gpu/GlName.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "gpu/TextureInputs.h"

#include <array>

// Post-process anti-aliasing (FXAA with edge search) of the tone-mapped image, and the dither
// before the 8-bit output (docs/post-processing.md). The tone map draws into `fbo`, whose one
// target `color` holds the display-encoded image at 16 bits a channel, undithered, with alpha 1 on
// geometry and 0 on the sky (which the filter leaves alone); draw() filters it into the output
// framebuffer. Needs the OpenGL context current for its whole life.
class FxaaPass {
public:
    // One step of an 8-bit output: the dither's amplitude.
    static constexpr float kOutputStep = 1.0f / 255.0f;

    FxaaPass() = default;
    FxaaPass(const FxaaPass &) = delete;
    FxaaPass &operator=(const FxaaPass &) = delete;

    // The tone map's target at width x height; false when the framebuffer is incomplete.
    bool createTarget(int width, int height);
    // The program and its sampler; false when the program fails (Shader logs why).
    bool createProgram();
    void resize(int width, int height);
    // Draws the full-screen triangle into the bound framebuffer with the bound vertex array and
    // viewport; leaves unit 0 active with `color` bound and no sampler object, the program current.
    void draw() const;

    Texture color;
    Fbo fbo;
    Shader shader;

private:
    std::array<TextureInput, 1> inputs() const { return {{{"colorTex", &color}}}; }

    SamplerName sampler;
};
