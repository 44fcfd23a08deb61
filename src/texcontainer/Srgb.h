#pragma once

#include <algorithm>
#include <cmath>

namespace texcontainer {

// The IEC 61966-2-1 transfer curve, piecewise (not a 2.2 power), as the GPU's sRGB formats apply it.
inline float linearToSrgb(float c)
{
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

inline float srgbToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

} // namespace texcontainer
