/*
 * Converts between 32-bit floats and 16-bit halves on the raw bits, in integer arithmetic. Both
 * directions set the sign aside and then treat subnormal and normal values separately, because
 * only normal values have a hidden leading 1.
 */
#include "HalfFloat.h"

#include <cstring>

namespace scenegen {

uint16_t floatToHalf(float value)
{
    uint32_t x;
    std::memcpy(&x, &value, sizeof x);
    const uint16_t sign = uint16_t((x >> 16) & 0x8000u);
    x &= 0x7fffffffu;
    if (x > 0x477fe000u) // above 65504, infinity or NaN
        return uint16_t(sign | 0x7bffu);
    if (x < 0x38800000u) { // below the smallest normal half, 2^-14
        const uint32_t e = x >> 23;
        if (e < 102u) // below half of the smallest subnormal
            return sign;
        // Makes the hidden 1 explicit, then shifts so that h counts steps of 2^-24. The shift runs
        // from 14 (e = 112) to 24 (e = 102); rounding 0x3ff up gives 0x400, which is the smallest
        // normal half.
        const uint32_t m = (x & 0x7fffffu) | 0x800000u;
        const uint32_t shift = 126u - e;
        uint32_t h = m >> shift;
        const uint32_t rest = m & ((1u << shift) - 1u), halfway = 1u << (shift - 1u);
        if (rest > halfway || (rest == halfway && (h & 1u)))
            ++h;
        return uint16_t(sign | h);
    }
    // Changes the exponent bias from 127 to 15: 1.0f has exponent 127, which becomes 15 and gives
    // 0x3c00.
    uint32_t h = (((x >> 23) - 112u) << 10) | ((x >> 13) & 0x3ffu);
    const uint32_t rest = x & 0x1fffu;
    if (rest > 0x1000u || (rest == 0x1000u && (h & 1u)))
        ++h; // a carry into the exponent is the correct rounding
    return uint16_t(sign | h);
}

float halfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    const uint32_t e = (half >> 10) & 0x1fu;
    uint32_t m = half & 0x3ffu;
    uint32_t x;
    if (e == 0u) {
        if (m == 0u) {
            x = sign;
        } else { // subnormal: normalise
            int shift = 0;
            while ((m & 0x400u) == 0u) {
                m <<= 1;
                ++shift;
            }
            // For m = 1 the shift is 10 and the exponent 103, which is 2^-24.
            x = sign | (uint32_t(113 - shift) << 23) | ((m & 0x3ffu) << 13);
        }
    } else if (e == 31u) {
        x = sign | 0x7f800000u | (m << 13);
    } else {
        x = sign | ((e + 112u) << 23) | (m << 13);
    }
    float f;
    std::memcpy(&f, &x, sizeof f);
    return f;
}

} // namespace scenegen
