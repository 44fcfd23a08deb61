#pragma once

#include <cstdint>

namespace envmap {

// IEEE 754 binary16, round to nearest even. Values beyond the largest finite half (65504) and
// NaN saturate to ±65504, so an environment never holds an infinity.
uint16_t floatToHalf(float value);
float halfToFloat(uint16_t half);

// OpenGL's packed unsigned floats, round to nearest even; negative values and NaN give 0, values
// past the largest finite one saturate to it. GL_UNSIGNED_INT_10F_11F_11F_REV: red in bits 0-10,
// green 11-21, blue 22-31.
uint32_t packR11G11B10F(float r, float g, float b);
void unpackR11G11B10F(uint32_t packed, float rgb[3]);
// GL_UNSIGNED_INT_5_9_9_9_REV (EXT_texture_shared_exponent): three 9-bit mantissas in bits 0-26
// and one shared exponent in 27-31.
uint32_t packRgb9e5(float r, float g, float b);
void unpackRgb9e5(uint32_t packed, float rgb[3]);

} // namespace envmap
