#pragma once

#include <string>
#include <utility>
#include <vector>

class SkyLight;
class Texture;

// Milliseconds of each pass of one lighting precompute, and of each step inside the passes
// (SkyLight::stepDone's names, in the order they ran).
struct PrecomputePasses {
    double irradiance = 0.0;
    double prefilter = 0.0;
    double brdfTable = 0.0;
    std::vector<std::pair<std::string, double>> steps;
};

// Runs SkyLight::precompute's steps in its order, each pass and each step between two glFinish
// calls; the maps come out as precompute makes them. The steps' sum is above the passes' time:
// every glFinish drains the pipeline.
PrecomputePasses timePrecomputePasses(SkyLight &skyLight, const Texture &environment);
