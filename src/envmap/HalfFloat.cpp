/*
 * Converts floats to and from half floats by moving bits, and to and from two packed 32-bit RGB
 * formats by scaling with powers of two. The functions share no state. Infinity and NaN are still
 * decoded from half and 11-11-10 bits that hold them.
 */
#include "envmap/HalfFloat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace envmap {

uint16_t floatToHalf(float value)
{
    uint32_t x;
    std::memcpy(&x, &value, sizeof x);
    const uint16_t sign = uint16_t((x >> 16) & 0x8000u);
    x &= 0x7fffffffu;
    // With the sign cleared, float bits order as their magnitudes do, so one integer comparison
    // covers large values, infinity and NaN.
    if (x > 0x477fe000u) // above 65504, infinity or NaN
        return uint16_t(sign | 0x7bffu);
    if (x < 0x38800000u) { // below the smallest normal half, 2^-14
        const uint32_t e = x >> 23;
        if (e < 102u) // below half of the smallest subnormal
            return sign;
        // The implied leading one is made explicit and the mantissa shifted to count units of
        // 2^-24. For 2^-24 itself e is 103 and shift 23, which gives h = 1; 2^-25 is exactly
        // halfway and rounds to the even 0.
        const uint32_t m = (x & 0x7fffffu) | 0x800000u;
        const uint32_t shift = 126u - e;
        uint32_t h = m >> shift;
        const uint32_t rest = m & ((1u << shift) - 1u), halfway = 1u << (shift - 1u);
        if (rest > halfway || (rest == halfway && (h & 1u)))
            ++h;
        return uint16_t(sign | h);
    }
    // 112 is the difference of the biases, 127 - 15: 1.0 has exponent 127 and becomes 15 << 10, or
    // 0x3c00. The 13 mantissa bits that do not fit decide the rounding.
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
            // Each shift lowers the exponent by one until the leading one reaches bit 10. The half
            // 0x0001 takes 10 shifts and gets exponent 103, which is 2^-24.
            int shift = 0;
            while ((m & 0x400u) == 0u) {
                m <<= 1;
                ++shift;
            }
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

namespace {

// An unsigned float with a 5-bit exponent (bias 15) and `bits` mantissa bits.
uint32_t packUnsignedFloat(float value, int bits)
{
    const uint32_t largest = (30u << bits) | ((1u << bits) - 1u);
    // Written as a negation so that NaN, which fails any comparison, also gives 0.
    if (!(value > 0.0f))
        return 0u;
    int exponent = 0;
    std::frexp(value, &exponent);
    --exponent; // value in [2^exponent, 2^(exponent + 1))
    if (exponent < -14) // subnormal; a mantissa rounding up to 1 << bits is the smallest normal
        return uint32_t(std::nearbyint(std::ldexp(value, 14 + bits)));
    uint32_t mantissa = uint32_t(std::nearbyint((std::ldexp(value, -exponent) - 1.0f) * float(1u << bits)));
    // With 6 bits 1.995 rounds to mantissa 64, which becomes 0 with the next exponent: 2.0. The
    // range check must follow, as this carry can pass the largest exponent.
    if (mantissa == (1u << bits)) {
        mantissa = 0u;
        ++exponent;
    }
    if (exponent > 15)
        return largest;
    return (uint32_t(exponent + 15) << bits) | mantissa;
}

float unpackUnsignedFloat(uint32_t packed, int bits)
{
    const uint32_t exponent = packed >> bits, mantissa = packed & ((1u << bits) - 1u);
    if (exponent == 0u)
        return std::ldexp(float(mantissa), -14 - bits);
    if (exponent == 31u)
        return mantissa ? NAN : INFINITY;
    return std::ldexp(1.0f + float(mantissa) / float(1u << bits), int(exponent) - 15);
}

} // namespace

uint32_t packR11G11B10F(float r, float g, float b)
{
    return packUnsignedFloat(r, 6) | (packUnsignedFloat(g, 6) << 11) | (packUnsignedFloat(b, 5) << 22);
}

void unpackR11G11B10F(uint32_t packed, float rgb[3])
{
    rgb[0] = unpackUnsignedFloat(packed & 0x7ffu, 6);
    rgb[1] = unpackUnsignedFloat((packed >> 11) & 0x7ffu, 6);
    rgb[2] = unpackUnsignedFloat(packed >> 22, 5);
}

uint32_t packRgb9e5(float r, float g, float b)
{
    // The encoding of the EXT_texture_shared_exponent specification, N = 9, B = 15, Emax = 31.
    constexpr int kBias = 15, kBits = 9;
    const float largest = 511.0f / 512.0f * 65536.0f;
    const auto clampChannel = [&](float c) { return c > 0.0f ? std::min(c, largest) : 0.0f; };
    const float c[3] = {clampChannel(r), clampChannel(g), clampChannel(b)};
    const float maxChannel = std::max({c[0], c[1], c[2]});
    // The largest channel sets the exponent for all three. For 1.0 shared is 16, the step 2^-8 and
    // the mantissa 256; black gives 0, the lowest exponent.
    int shared = std::max(-kBias - 1, maxChannel > 0.0f ? int(std::floor(std::log2(maxChannel))) : -kBias - 1) + 1 + kBias;
    // A largest channel that rounds to 512 does not fit in 9 bits: 1.999 moves to shared 17, where
    // it is stored as 256 steps of 2^-7.
    if (std::floor(maxChannel / std::ldexp(1.0f, shared - kBias - kBits) + 0.5f) == float(1 << kBits))
        ++shared;
    uint32_t packed = uint32_t(shared) << 27;
    for (int i = 0; i < 3; ++i)
        packed |= std::min(511u, uint32_t(std::floor(c[i] / std::ldexp(1.0f, shared - kBias - kBits) + 0.5f))) << (9 * i);
    return packed;
}

void unpackRgb9e5(uint32_t packed, float rgb[3])
{
    // The mantissas are whole numbers with no implied one, so the 9 mantissa bits come off the
    // exponent along with the bias of 15.
    const int exponent = int(packed >> 27) - 15 - 9;
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::ldexp(float((packed >> (9 * i)) & 0x1ffu), exponent);
}

} // namespace envmap
