#pragma once

#include "gpu/GlName.h"
#include "gpu/TextureInputs.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class Shader;

namespace ibl {

// What a precompute step samples. Every precompute program has its samplers on the same units
// (Capture::inputs): the source cube map on unit 0, read through the capture's sampler, then the
// 2D scratch textures. What a step leaves at 0 is unbound while it draws, so that no step reads
// what it writes.
struct CaptureReads {
    std::uint32_t source = 0;
    std::uint32_t atlas = 0, pairedAtlas = 0;
    std::uint32_t lightEnergy = 0, lightDirection = 0, nearEnergy = 0, nearDirection = 0;
    std::uint32_t lightCentre = 0, nearCentre = 0;
    std::uint32_t brightCells = 0, excessEnergy = 0, excessDirection = 0;
};

// A level of a cube map.
struct CubeLevel {
    std::uint32_t texture;
    int level;
};

// One run of the precompute: the state it changes, saved by begin() and put back by end(); the
// framebuffer every step draws into with its depth renderbuffer; the sampler the steps read their
// source through; and the draws the steps share. Made by begin(), released by end(). Needs the
// OpenGL context current.
class Capture {
public:
    static constexpr std::size_t kUnits = 12;

    // Waits for queued frames (they read the maps this run rewrites), saves the state and makes
    // the framebuffer, its depth and the sampler; `stepDone`, when set, is called by markStep.
    void begin(std::uint32_t fullscreenVao, bool layeredDraws, std::function<void(const char *step)> stepDone);
    void end();

    // The one table of the precompute programs' samplers.
    static std::array<TextureInput, kUnits> inputs(const CaptureReads &reads);
    // Points `shader`'s samplers (current) at their units.
    static void assignUnits(Shader &shader);
    // Binds what a step reads, every other unit of the table empty; leaves unit 0 active.
    void bind(const CaptureReads &reads) const;

    // Depth renderbuffer and viewport for a width x height target.
    void setSize(int width, int height) const;
    // One full-screen draw of the current program into the 2D `outputs` (colour attachments 0 to
    // 3; 0 is not written), cleared first; afterwards only attachment 0 is drawn to.
    void drawTargets(const std::array<std::uint32_t, 4> &outputs, int width, int height) const;
    // All six faces of `target` (`size`^2) with `shader` (current, cubelayers.vert), without
    // depth, and of `paired` (the same size) from output 1 where it has a texture: one layered
    // draw, or one draw a face without layered draws.
    void drawLayers(Shader &shader, CubeLevel target, int size, CubeLevel paired = {0, 0}) const;
    // The same with the copy program (current, cubecopy.frag).
    void copyLayers(Shader &cubeCopy, CubeLevel target, int size) const;

    void markStep(const char *step) const
    {
        if (stepDone)
            stepDone(step);
    }

    FramebufferName fbo;
    RenderbufferName depth;
    SamplerName sampler;

private:
    // The state a precompute changes, saved when it starts and put back when it ends.
    class SavedState {
    public:
        SavedState();
        ~SavedState();
        SavedState(const SavedState &) = delete;
        SavedState &operator=(const SavedState &) = delete;

    private:
        std::array<std::int32_t, 4> viewport{};
        std::int32_t drawFramebuffer = 0, readFramebuffer = 0, program = 0, vertexArray = 0, cullFace = 0,
                     depthFunc = 0;
    };

    std::optional<SavedState> savedState;
    std::uint32_t vao = 0;
    bool layered = true;
    std::function<void(const char *step)> stepDone;
};

// A 2D float target of the precompute, bilinear and clamped, bound to the active unit.
TextureName scratchTexture(std::uint32_t format, int width, int height);

} // namespace ibl
