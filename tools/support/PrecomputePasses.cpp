/*
 * Times the three lighting passes and, through the stepDone callback, the steps inside them; both
 * clocks run at once.
 */
#include "PrecomputePasses.h"

#include "Timing.h"

#include "renderer/SkyLight.h"

#include <chrono>

PrecomputePasses timePrecomputePasses(SkyLight &skyLight, const Texture &environment)
{
    PrecomputePasses times;
    auto stepStart = std::chrono::steady_clock::now();
    // Moves the step clock past the set-up or the gap between passes, so neither is charged to the
    // next step.
    const auto restart = [&] {
        glFinish();
        stepStart = std::chrono::steady_clock::now();
    };
    skyLight.stepDone = [&](const char *step) {
        glFinish();
        const auto now = std::chrono::steady_clock::now();
        times.steps.emplace_back(step, std::chrono::duration<double, std::milli>(now - stepStart).count());
        stepStart = now;
    };
    skyLight.beginCapture();
    restart();
    times.irradiance = finishedMilliseconds([&] { skyLight.renderIrradiance(environment); });
    restart();
    times.prefilter = finishedMilliseconds([&] { skyLight.renderPrefilter(environment); });
    restart();
    times.brdfTable = finishedMilliseconds([&] { skyLight.renderBrdfTable(); });
    skyLight.endCapture();
    // The callback holds references to this function's locals and must not outlive them.
    skyLight.stepDone = nullptr;
    return times;
}
