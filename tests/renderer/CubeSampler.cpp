/*
 * Samples a cube map on the CPU: a direction picks a face and a position on it, and the four
 * nearest texels, decoded from half floats, are blended bilinearly.
 */
#include "CubeSampler.h"

#include "renderer/IblReference.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantorel::test {

float halfToFloat(unsigned short h)
{
    const unsigned sign = (h >> 15) & 1u, exponent = (h >> 10) & 31u, mantissa = h & 1023u;
    float value;
    // Exponent 0 has no implicit leading bit; otherwise 1024 restores it: 0x3C00 has exponent 15,
    // so 1024 * 2^-10 = 1.
    if (exponent == 0)
        value = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        value = mantissa ? NAN : INFINITY;
    else
        value = std::ldexp(float(mantissa | 1024u), int(exponent) - 25);
    return sign ? -value : value;
}

glm::vec3 sampleCube(const texcontainer::TextureData &cube, const glm::vec3 &d)
{
    const ibl::CubeCoordinates c = ibl::cubeCoordinates({d.x, d.y, d.z});
    const int face = c.face;
    const int size = int(cube.extent(0).x);
    // Texel centres sit at half integers: with size 4, s = 0.5 gives u = 1.5, an even blend of
    // texels 1 and 2.
    const float u = float(c.s) * float(size) - 0.5f;
    const float v = float(c.t) * float(size) - 0.5f;
    const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
    const float fx = u - float(x0), fy = v - float(y0);

    const auto *texels = reinterpret_cast<const unsigned char *>(cube.data(0, std::uint32_t(face), 0));
    const auto texel = [&](int x, int y) {
        // Near a border x0 can be -1; clamping repeats the edge texel instead of reading the
        // neighbouring face.
        x = std::clamp(x, 0, size - 1);
        y = std::clamp(y, 0, size - 1);
        unsigned short h[4];
        std::memcpy(h, texels + (std::size_t(y) * std::size_t(size) + std::size_t(x)) * 8, sizeof h);
        return glm::vec3(halfToFloat(h[0]), halfToFloat(h[1]), halfToFloat(h[2]));
    };
    const glm::vec3 top = texel(x0, y0) * (1 - fx) + texel(x0 + 1, y0) * fx;
    const glm::vec3 bottom = texel(x0, y0 + 1) * (1 - fx) + texel(x0 + 1, y0 + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

} // namespace vantorel::test
