/*
 * Runs one frame's steps in table order, timing each alone; beginFrame comes first and its cost is
 * not counted.
 */
#include "FramePasses.h"

#include "Timing.h"

FramePasses timeFramePasses(Renderer &renderer, Camera &camera)
{
    FramePasses times;
    renderer.beginFrame(camera);
    for (std::size_t i = 0; i < Renderer::kFrameSteps.size(); ++i)
        times.ms[i] = finishedMilliseconds([&] { (renderer.*Renderer::kFrameSteps[i])(); });
    return times;
}
