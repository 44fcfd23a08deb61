#pragma once

class SkyLight;
class Texture;

// Milliseconds of each pass of one lighting precompute.
struct PrecomputePasses {
    double irradiance = 0.0;
    double prefilter = 0.0;
    double brdfTable = 0.0;
};

// Runs SkyLight::precompute's steps in its order, each pass between two glFinish calls; the maps
// come out as precompute makes them.
PrecomputePasses timePrecomputePasses(SkyLight &skyLight, const Texture &environment);
