#pragma once

#include "gpu/Fbo.h"
#include "gpu/GlName.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "gpu/TextureInputs.h"

#include <glad/gl.h>

#include <array>

// Post-process anti-aliasing (FXAA with edge search) of the tone-mapped image
// (docs/post-processing.md). The tone map draws the finished 8-bit picture, dithered, into `fbo`,
// whose one target `color` has the output's format (both made by the owner: the renderer's
// FrameTarget::Picture); draw() copies it to the output framebuffer,
// marks in the output's depth the pixels at FXAA's edge threshold (`edges`) and filters over the
// picture only where the depth test finds the mark, so that only edges pay for the filter: on
// llvmpipe a failed depth test spares a group of pixels the whole shader, a discard does not. The
// scene depth tells geometry from sky, which the filter leaves alone. Needs the OpenGL context
// current for its whole life.
class FxaaPass {
public:
    FxaaPass() = default;
    FxaaPass(const FxaaPass &) = delete;
    FxaaPass &operator=(const FxaaPass &) = delete;

    // The programs and their samplers, reading `sceneDepth` (1 where only the sky was drawn; kept by
    // the caller, its name may change on resize); false when a program fails (Shader logs why).
    bool createProgram(const Texture &sceneDepth);
    // Copies `color` to `output` and filters its edges there, with the bound vertex array and
    // viewport (both width x height). Writes the output's depth (the frame has cleared it; one
    // without a depth buffer is filtered all the same, at full cost). Leaves `output` bound as the
    // framebuffer, unit 1 active, the filter's program current and no sampler object on unit 0.
    void draw(GLuint output, int width, int height) const;

    Texture color;
    Fbo fbo;
    Shader edges;
    Shader shader;

private:
    std::array<TextureInput, 2> inputs() const { return {{{"colorTex", &color}, {"depth", depth}}}; }

    const Texture *depth = nullptr;
    SamplerName sampler;
};
