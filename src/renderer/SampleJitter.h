#pragma once

#include <glm/vec2.hpp>

// Where in its pixel each sample of a resting view's mean looks (docs/post-processing.md): the
// Halton (2, 3) sequence turned by half a pixel on both axes, so that sample 0 is the pixel's
// centre (the frame of a moving view, drawn as it always is), and samples 1 to N - 1 moved
// together so that the mean of all N is the centre too (from N = 3: two samples would both be at
// the centre). Halton's first N lie evenly over the
// pixel, but their mean is up to about 1/N pixel off its centre, and a mean that far off shifts
// the whole picture: away from edges that costs more likeness to a supersampled image than the
// samples gain. The box of one pixel, as a supersampled image box-filtered down averages it.
class SampleJitter {
public:
    // Offset of sample `index` (0 first) of a mean of `samples` from the pixel's centre, in
    // pixels: Halton's, moved by less than 2/samples.
    static glm::dvec2 offset(unsigned index, unsigned samples);
    // The turned sequence itself, each component in [-0.5, 0.5).
    static glm::dvec2 halton(unsigned index);
};
