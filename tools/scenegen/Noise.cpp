/*
 * Turns lattice coordinates and a seed into repeatable pseudo-random numbers and builds smooth and
 * cellular noise from them. The coordinates of a cell are hashed into one 32-bit value, which then
 * picks a gradient direction or places a feature point in that cell. The fractal sums call the
 * gradient noise once per octave with a changed seed. No state is kept between calls, so a result
 * depends on the arguments alone and calls may come in any order.
 */
#include "Noise.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace scenegen {

uint32_t hash32(uint32_t x)
{
    // Wellons' lowbias32: full avalanche with two multiplies.
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

uint32_t hashCell(int x, int y, int z, uint32_t seed)
{
    // hash32(0) is 0, so the seed is first combined with a constant to keep seed 0 from starting
    // the chain at zero. Each coordinate then passes through a full hash round, and negative ones
    // wrap to unsigned values, which is well defined.
    uint32_t h = hash32(seed ^ 0x9e3779b9u);
    h = hash32(h ^ uint32_t(x) * 0x8da6b343u);
    h = hash32(h ^ uint32_t(y) * 0xd8163841u);
    return hash32(h ^ uint32_t(z) * 0xcb1ab31fu);
}

// Dropping the low 8 bits leaves 24, which a float holds exactly: the largest result is
// 16777215/16777216. Converting all 32 bits could round up to 1.0 and break the half-open range.
float hashUnit(uint32_t h) { return float(h >> 8) * (1.0f / 16777216.0f); }

namespace {

// First and second derivatives are zero at 0 and 1, so neighbouring cells join without a crease.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }

float grad2(uint32_t h, float x, float y)
{
    // Eight directions on the unit circle's compass points and diagonals.
    switch (h & 7u) {
    case 0: return x;
    case 1: return -x;
    case 2: return y;
    case 3: return -y;
    case 4: return (x + y) * 0.70710678f;
    case 5: return (x - y) * 0.70710678f;
    case 6: return (-x + y) * 0.70710678f;
    default: return (-x - y) * 0.70710678f;
    }
}

float grad3(uint32_t h, float x, float y, float z)
{
    // Perlin's twelve cube-edge directions (four repeated to fill sixteen slots).
    switch (h & 15u) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x + z;
    case 5: return -x + z;
    case 6: return x - z;
    case 7: return -x - z;
    case 8: return y + z;
    case 9: return -y + z;
    case 10: return y - z;
    case 11: return -y - z;
    case 12: return x + y;
    case 13: return -y + z;
    case 14: return -x + y;
    default: return -y - z;
    }
}

} // namespace

float gradientNoise(glm::vec2 p, uint32_t seed)
{
    // floor, not a cast, puts negative coordinates in the right cell: -0.3 belongs to cell -1 at
    // offset 0.7, where a cast would give cell 0.
    const float fx = std::floor(p.x), fy = std::floor(p.y);
    const int ix = int(fx), iy = int(fy);
    const float x = p.x - fx, y = p.y - fy;
    const float u = fade(x), v = fade(y);
    const float n00 = grad2(hashCell(ix, iy, 0, seed), x, y);
    const float n10 = grad2(hashCell(ix + 1, iy, 0, seed), x - 1.0f, y);
    const float n01 = grad2(hashCell(ix, iy + 1, 0, seed), x, y - 1.0f);
    const float n11 = grad2(hashCell(ix + 1, iy + 1, 0, seed), x - 1.0f, y - 1.0f);
    // At the cell centre four diagonal gradients pointing inwards each give 0.707, which 1.4
    // stretches to about 0.99.
    return 1.4f * lerp(lerp(n00, n10, u), lerp(n01, n11, u), v);
}

float gradientNoise(glm::vec3 p, uint32_t seed)
{
    const float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const int ix = int(fx), iy = int(fy), iz = int(fz);
    const float x = p.x - fx, y = p.y - fy, z = p.z - fz;
    const float u = fade(x), v = fade(y), w = fade(z);
    float c[2][2][2];
    for (int dz = 0; dz < 2; ++dz)
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                c[dz][dy][dx] = grad3(hashCell(ix + dx, iy + dy, iz + dz, seed), x - float(dx), y - float(dy),
                                      z - float(dz));
    const float y0 = lerp(lerp(c[0][0][0], c[0][0][1], u), lerp(c[0][1][0], c[0][1][1], u), v);
    const float y1 = lerp(lerp(c[1][0][0], c[1][0][1], u), lerp(c[1][1][0], c[1][1][1], u), v);
    return lerp(y0, y1, w);
}

namespace {

template <typename V> float fractal(V p, int octaves, uint32_t seed)
{
    // norm adds up the amplitudes used, 0.875 for three octaves, so the range does not depend on
    // the octave count. At least one octave is needed, or the division is 0/0.
    float sum = 0.0f, amplitude = 0.5f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * gradientNoise(p, seed + uint32_t(o) * 1013u);
        norm += amplitude;
        amplitude *= 0.5f;
        p = p * 2.03f + V(17.1f); // off-lattice so octaves do not share zeros
    }
    return sum / norm;
}

} // namespace

float fbm(glm::vec2 p, int octaves, uint32_t seed) { return fractal(p, octaves, seed); }
float fbm(glm::vec3 p, int octaves, uint32_t seed) { return fractal(p, octaves, seed); }

Cells cellular(glm::vec3 p, uint32_t seed)
{
    const glm::vec3 cell(std::floor(p.x), std::floor(p.y), std::floor(p.z));
    Cells r{1e9f, 1e9f, 0u, glm::vec3(0.0f)};
    // A feature point can lie anywhere in its cell, so the nearest one may belong to a neighbour.
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int cx = int(cell.x) + dx, cy = int(cell.y) + dy, cz = int(cell.z) + dz;
                const uint32_t h = hashCell(cx, cy, cz, seed);
                const glm::vec3 q(float(cx) + hashUnit(h), float(cy) + hashUnit(hash32(h ^ 0x51ed27u)),
                                  float(cz) + hashUnit(hash32(h ^ 0xa3c59au)));
                const float d = glm::distance(p, q);
                if (d < r.f1) {
                    // The old nearest distance must move to f2 before f1 is overwritten, or it is
                    // lost.
                    r.f2 = r.f1;
                    r.f1 = d;
                    r.id = h;
                    r.nearest = q;
                } else if (d < r.f2) {
                    r.f2 = d;
                }
            }
    return r;
}

// The same search over nine cells, with z fixed at 0 in both the hash and the returned point.
Cells cellular(glm::vec2 p, uint32_t seed)
{
    const float fx = std::floor(p.x), fy = std::floor(p.y);
    Cells r{1e9f, 1e9f, 0u, glm::vec3(0.0f)};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int cx = int(fx) + dx, cy = int(fy) + dy;
            const uint32_t h = hashCell(cx, cy, 0, seed);
            const glm::vec2 q(float(cx) + hashUnit(h), float(cy) + hashUnit(hash32(h ^ 0x51ed27u)));
            const float d = glm::distance(p, q);
            if (d < r.f1) {
                r.f2 = r.f1;
                r.f1 = d;
                r.id = h;
                r.nearest = glm::vec3(q, 0.0f);
            } else if (d < r.f2) {
                r.f2 = d;
            }
        }
    return r;
}

float smoothstep(float edge0, float edge1, float x)
{
    // The edges may be given in falling order: smoothstep(9.5, 8.9, z) is 1 up to 8.9 and 0 from
    // 9.5. They must differ.
    float t = (x - edge0) / (edge1 - edge0);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return t * t * (3.0f - 2.0f * t);
}

} // namespace scenegen
