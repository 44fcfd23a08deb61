#pragma once

#include "gpu/GlName.h"
#include "gpu/TextureInputs.h"

#include <glad/gl.h>

#include <glm/mat4x4.hpp>

#include <array>

class Fbo;
class Shader;
class Texture;

// The sky box: the environment drawn behind the scene into the HDR target, at depth 1.0 against
// the copied G-buffer depth, with the unit cube seen from inside. The program is the renderer's
// (`skyboxShader`). Needs the OpenGL context current.
class SkyboxPass {
public:
    // Builds the program into `program` and the sampler; false when the program fails (Shader logs why).
    bool createProgram(Shader &program);
    // Points the program's sampler at its unit; leaves the program current.
    void assignUnits() const;
    // `environment` is the selected cube map, `faceSize` its level 0's width; `view` and `proj` the frame's.
    void draw(const Fbo &hdrTarget, int width, int height, const Texture &environment, int faceSize,
              const glm::mat4 &view, const glm::mat4 &proj);

    // Level 0 alone (GL_LINEAR) where no pixel of the view covers more than one of the
    // environment's level-0 texels, the mipmaps too (GL_LINEAR_MIPMAP_LINEAR) where some pixel
    // does: a big environment (2048^2 a face) read at level 0 in a small view shimmers and shows
    // moire. Level 0 alone costs llvmpipe less, and where the sky is magnified it gives the same
    // texels. `projection` is the frame's, `viewHeight` in pixels.
    static GLenum minFilter(int faceSize, int viewHeight, const glm::mat4 &projection);
    // The share of the pixel's width the frame's sample stands for (Renderer::sampleFootprint):
    // the sampler's level bias and the view height minFilter is asked for follow it.
    void setSampleFootprint(float footprint);

    // Bound on unit 0 for the draw only: the environment maps' anisotropy is wasted on the sky (and
    // costs llvmpipe most of the pass), but their own parameters stay as loaded. Its min filter is
    // minFilter's for the frame's view and environment.
    SamplerName sampler;
    GLenum filter = GL_LINEAR_MIPMAP_LINEAR; // the sampler's min filter now
    float footprint = 1.0f;

private:
    static std::array<TextureInput, 1> inputs(const Texture *environment) { return {{{"colorTex", environment}}}; }

    Shader *shader = nullptr;
};
