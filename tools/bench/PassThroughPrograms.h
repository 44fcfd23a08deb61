#pragma once

#include "gpu/Shader.h"

#include <map>
#include <string>
#include <vector>

class Renderer;

// The benchmark's floor: every program of a frame replaced by one that does the least its pass can
// do (the geometry pass transforms and writes constants, every full-screen pass reads one texel and
// writes it). Swapping programs in and out keeps the same renderer, targets, draws and state.
class PassThroughPrograms {
public:
    PassThroughPrograms() = default;
    ~PassThroughPrograms();
    PassThroughPrograms(const PassThroughPrograms &) = delete;
    PassThroughPrograms &operator=(const PassThroughPrograms &) = delete;

    // Builds the programs from data/shaders/bench; false when one fails (Shader logs why).
    bool create();
    // Puts the pass-through programs in place of the renderer's; restore() undoes it. The renderer
    // must not be destroyed while swapped.
    void swapIn(Renderer &renderer);
    void restore();

private:
    struct Saved {
        Shader *shader;
        std::uint32_t program;
        std::map<std::string, std::int32_t, std::less<>> locations;
    };
    void replace(Shader &shader, const Shader &with);

    Shader geometry;
    Shader fullscreen;
    std::vector<Saved> saved;
};
