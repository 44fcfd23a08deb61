#pragma once

#include <cstdint>

namespace scenegen {

// IEEE 754 binary16, round to nearest even. Values beyond the largest finite half (65504) and
// NaN saturate to ±65504, so an environment never holds an infinity.
uint16_t floatToHalf(float value);
float halfToFloat(uint16_t half);

} // namespace scenegen
