/*
 * Numbers each frame's sample by comparing its inputs with the previous frame's. With `samples` at
 * 3, a resting view gets 1, 2, 3, then 3 again with the mean complete.
 */
#include "renderer/SampleCounter.h"

bool SampleCounter::Inputs::operator==(const Inputs &other) const
{
    return view == other.view && projection == other.projection && width == other.width && height == other.height
        && environmentRuns == other.environmentRuns && environment == other.environment
        && antiAliasing == other.antiAliasing && lightDirection == other.lightDirection
        && lightColor == other.lightColor && lightIntensity == other.lightIntensity && samples == other.samples;
}

unsigned SampleCounter::advance(const Inputs &inputs)
{
    // After a restart the inputs may still equal `last`, so a sample of 0 has to force the first
    // sample by itself.
    if (sample == 0 || !(inputs == last)) {
        sample = 1;
        complete = false;
    } else if (sample < inputs.samples) {
        ++sample;
    } else {
        // One sample is no mean: such frames are all drawn.
        complete = inputs.samples > 1;
    }
    last = inputs;
    return sample;
}

void SampleCounter::restart()
{
    sample = 0;
    complete = false;
}
