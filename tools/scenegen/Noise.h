#pragma once

// Deterministic hash-based noise: the same seed gives the same pattern on every machine that
// runs the same binary, which keeps the generated files byte-identical between runs.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace scenegen {

uint32_t hash32(uint32_t x);
uint32_t hashCell(int x, int y, int z, uint32_t seed);
// Uniform in [0, 1).
float hashUnit(uint32_t h);

// Gradient noise, roughly in [-1, 1], zero at lattice points.
float gradientNoise(glm::vec2 p, uint32_t seed);
float gradientNoise(glm::vec3 p, uint32_t seed);

// Fractal sum of gradient noise; each octave doubles the frequency and halves the amplitude.
// Result roughly in [-1, 1].
float fbm(glm::vec2 p, int octaves, uint32_t seed);
float fbm(glm::vec3 p, int octaves, uint32_t seed);

// Cellular noise: distances to the nearest and second-nearest feature point (one per unit cell)
// and the hash of the nearest cell.
struct Cells {
    float f1;
    float f2;
    uint32_t id;
    glm::vec3 nearest; // feature point of the nearest cell
};
Cells cellular(glm::vec3 p, uint32_t seed);
Cells cellular(glm::vec2 p, uint32_t seed);

float smoothstep(float edge0, float edge1, float x);

} // namespace scenegen
