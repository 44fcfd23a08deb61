#pragma once

#include "renderer/FrameTargets.h"

#include <array>
#include <string_view>

class Renderer;

// One step of the frame. The frame is these steps in table order (Renderer::render); the benchmark
// times each under its name (vantorel-bench --passes: frame_WxH_NAME_ms) and vantorel-render shows
// what they write (FrameViews). A new pass is its class (shaped like FxaaPass: createProgram,
// assignUnits, draw), a member of the renderer, its targets in FrameTargets.h and one row here.
struct FramePass {
    const char *name;
    FrameTargets inputs; // the frame's targets the pass reads
    FrameTargets outputs; // and those it writes
    void (*draw)(Renderer &renderer);
};

extern const std::array<FramePass, 8> kFramePasses;

// The row named `name`, or null.
const FramePass *findFramePass(std::string_view name);
