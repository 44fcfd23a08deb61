#pragma once

#include "renderer/Renderer.h"

#include <array>

// Milliseconds of each of Renderer::kFrameSteps in one frame, by the names below.
struct FramePasses {
    static constexpr std::array<const char *, 6> kNames{"geometry",   "light",  "combine",
                                                        "depth_copy", "skybox", "tonemap"};
    static_assert(kNames.size() == Renderer::kFrameSteps.size());
    std::array<double, kNames.size()> ms{};
};

// Draws one frame as Renderer::render does, each step between two glFinish calls.
FramePasses timeFramePasses(Renderer &renderer, Camera &camera);
