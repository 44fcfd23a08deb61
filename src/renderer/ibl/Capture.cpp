/*
 * Carries the GL state of one precompute run and the draws its steps share. begin() saves the
 * caller's state and makes the framebuffer, depth buffer and sampler; end() restores that state
 * and deletes them. In between, a step binds its textures with bind() and draws into 2D textures
 * with drawTargets() or into a cube level with drawLayers(). Both draws leave a single colour
 * output enabled and the depth buffer attached, so they can follow each other in any order.
 */
#include "renderer/ibl/Capture.h"

#include "gpu/Shader.h"
#include "renderer/SkyLight.h"

#include <glad/gl.h>

namespace ibl {

Capture::SavedState::SavedState()
{
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    // Draw and read bindings are saved apart because binding GL_FRAMEBUFFER, as the passes do,
    // replaces both.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
}

// Runs when end() resets savedState, and puts back exactly what the constructor read.
Capture::SavedState::~SavedState()
{
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    glUseProgram(GLuint(program));
    glBindVertexArray(GLuint(vertexArray));
    glCullFace(GLenum(cullFace));
    glDepthFunc(GLenum(depthFunc));
}

void Capture::begin(std::uint32_t fullscreenVao, bool layeredDraws, std::function<void(const char *)> done)
{
    // Frames queued before, which read the maps this run rewrites, complete first.
    glFinish();
    // Must precede the bindings below, or the run's own framebuffer would be saved as the
    // caller's.
    savedState.emplace();
    vao = fullscreenVao;
    layered = layeredDraws;
    stepDone = std::move(done);

    // Colour attachment 0 changes with every draw; the depth renderbuffer follows its size.
    fbo = FramebufferName::generate();
    depth = RenderbufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    // Only a first size: setSize() reallocates the storage for each drawTargets() call.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, SkyLight::kPrefilterSize, SkyLight::kPrefilterSize);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);

    // The environment is read through a sampler of our own: trilinear, clamped, no anisotropy.
    // The renderer's environment maps carry anisotropic filtering for the sky box; the captures
    // choose their mip levels themselves, gain nothing from it, and llvmpipe's anisotropic path
    // costs them several times over.
    sampler = SkyLight::createCaptureSampler();
    glBindSampler(0, sampler);
}

void Capture::end()
{
    // Restored before the names are deleted, so the run's framebuffer is no longer bound when it
    // goes.
    savedState.reset();
    glBindSampler(0, 0);
    // The capture's names live for one run.
    sampler.reset();
    fbo.reset();
    depth.reset();
    stepDone = nullptr;
}

// The position in this list is the texture unit. The environment has to stay first, because
// begin() binds the capture sampler to unit 0.
std::array<TextureInput, Capture::kUnits> Capture::inputs(const CaptureReads &r)
{
    return {{{"environmentMap", GL_TEXTURE_CUBE_MAP, r.source},
             {"atlas", GL_TEXTURE_2D, r.atlas},
             {"pairedAtlas", GL_TEXTURE_2D, r.pairedAtlas},
             {"lightEnergy", GL_TEXTURE_2D, r.lightEnergy},
             {"lightDirection", GL_TEXTURE_2D, r.lightDirection},
             {"nearEnergy", GL_TEXTURE_2D, r.nearEnergy},
             {"nearDirection", GL_TEXTURE_2D, r.nearDirection},
             {"lightCentre", GL_TEXTURE_2D, r.lightCentre},
             {"nearCentre", GL_TEXTURE_2D, r.nearCentre},
             {"brightCells", GL_TEXTURE_2D, r.brightCells},
             {"excessEnergy", GL_TEXTURE_2D, r.excessEnergy},
             {"excessDirection", GL_TEXTURE_2D, r.excessDirection}}};
}

// Only names and positions matter here, so empty reads are enough.
void Capture::assignUnits(Shader &shader) { assignTextureUnits(shader, inputs({})); }

void Capture::bind(const CaptureReads &reads) const
{
    bindTextureInputs(inputs(reads));
    // Leaves unit 0 active, so that a later glBindTexture does not land on whichever unit was
    // bound last.
    glActiveTexture(GL_TEXTURE0);
}

// New storage has undefined contents, so the depth must be cleared before a tested draw, as
// drawTargets() does.
void Capture::setSize(int width, int height) const
{
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glViewport(0, 0, width, height);
}

// Draws one full-screen triangle into up to four 2D textures, where 0 marks an unused output. The
// caller has the program current and the run's framebuffer bound.
void Capture::drawTargets(const std::array<std::uint32_t, 4> &outputs, int width, int height) const
{
    const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2,
                                  GL_COLOR_ATTACHMENT3};
    // Outputs without a texture are not written.
    GLenum buffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    GLsizei count = 0;
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachments[k], GL_TEXTURE_2D, outputs[k], 0);
        if (outputs[k] != 0) {
            buffers[k] = attachments[k];
            // One past the last used output, so gaps keep their place: textures in slots 0 and 2
            // give a count of 3 with GL_NONE in slot 1, and shader output 2 still reaches
            // attachment 2.
            count = GLsizei(k + 1);
        }
    }
    glDrawBuffers(count, buffers);
    setSize(width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The layered and table draws write one output.
    for (std::size_t k = 1; k < outputs.size(); ++k)
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachments[k], GL_TEXTURE_2D, 0, 0);
    glDrawBuffers(1, attachments);
}

// Fills all six faces of one cube level, and of a second level when `paired` has a texture. The
// caller makes `shader` current first, as only its faceBase is set here.
void Capture::drawLayers(Shader &shader, CubeLevel target, int size, CubeLevel paired) const
{
    const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    const GLsizei outputs = paired.texture ? 2 : 1;
    glDrawBuffers(outputs, attachments);
    // A framebuffer with layered colour attachments is incomplete if its depth attachment is not
    // layered, so the 2D depth buffer comes off for these draws. Without one the depth test always
    // passes.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    glViewport(0, 0, size, size);
    glBindVertexArray(vao);
    if (layered) {
        shader.setInt("faceBase", 0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target.texture, target.level);
        if (paired.texture)
            glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, paired.texture, paired.level);
        glClear(GL_COLOR_BUFFER_BIT);
        // One instance per face, in a single call; the clear above has already covered all the
        // attached layers.
        glDrawArraysInstanced(GL_TRIANGLES, 0, 3, 6);
    } else {
        for (int face = 0; face < 6; ++face) {
            shader.setInt("faceBase", face);
            // The face enumerants are consecutive, in the order +X, -X, +Y, -Y, +Z, -Z: face 3 is
            // -Y.
            const GLenum faceTarget = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, faceTarget, target.texture, target.level);
            if (paired.texture)
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, faceTarget, paired.texture, paired.level);
            glClear(GL_COLOR_BUFFER_BIT);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
    }
    // Detached so that later steps can sample these levels without reading a texture that is still
    // a render target.
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, 0, 0);
    glDrawBuffers(1, attachments);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
}

void Capture::copyLayers(Shader &cubeCopy, CubeLevel target, int size) const
{
    cubeCopy.setInt("faceSize", size);
    drawLayers(cubeCopy, target, size);
}

// Makes a single-level texture with immutable storage, so another size needs a new texture. It
// stays bound to the active unit, and the caller owns the name.
TextureName scratchTexture(std::uint32_t format, int width, int height)
{
    TextureName texture = TextureName::generate();
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, format, width, height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

} // namespace ibl
