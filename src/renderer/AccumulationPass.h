#pragma once

#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "gpu/TextureInputs.h"

#include <glad/gl.h>

#include <array>

class Fbo;

// The running mean of a resting view's jittered samples (docs/post-processing.md). The tone map
// writes each sample's display-linear colour (its second output) into `mean`, blended so that
// after sample n it holds the mean of samples 1 to n; draw() gives the mean the sRGB encoding and
// the dither a single frame gets, into the output. `mean` sits beside the picture in the tone
// map's framebuffer (FrameTarget::Mean, made by the renderer's target list), so a first sample is
// drawn as any frame and written into the mean in the same draw: a moving view pays one more
// target written. Needs the OpenGL context current for its whole life.
class AccumulationPass {
public:
    AccumulationPass() = default;
    AccumulationPass(const AccumulationPass &) = delete;
    AccumulationPass &operator=(const AccumulationPass &) = delete;

    // The resolve program, its sampler and dither step; false when it fails (Shader logs why).
    bool createProgram(GLuint fullscreenVao);
    // Sets the tone map's framebuffer `fbo` (colour 0 the picture, 1 the mean) up for its draw:
    // the picture written or not, and sample `sample` of the mean (0: none, 1: the mean replaced,
    // later ones blended in). endSample() switches the blending off again.
    void beginSample(const Fbo &fbo, bool picture, unsigned sample) const;
    void endSample() const;
    // The mean, encoded and dithered, into `output` (width x height). Leaves `output` bound, unit 0
    // active and the resolve program current.
    void draw(GLuint output, int width, int height) const;

    Texture mean;
    Shader shader;

private:
    std::array<TextureInput, 1> inputs() const { return {{{"mean", &mean}}}; }

    GLuint vao = 0;
};
