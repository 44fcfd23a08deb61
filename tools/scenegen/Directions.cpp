/*
 * Turns angles into unit vectors, weighs colours into one brightness, and sums a sky's radiance
 * over the upper hemisphere.
 */
#include "Directions.h"

#include <cmath>

namespace scenegen {

glm::vec3 fromAzimuthElevation(float azimuth, float elevation)
{
    return {std::sin(azimuth) * std::cos(elevation), std::sin(elevation), -std::cos(azimuth) * std::cos(elevation)};
}

float luminance(glm::vec3 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

glm::vec3 horizontalIrradiance(const std::function<glm::vec3(glm::vec3)> &radiance)
{
    // Midpoint rule over azimuth and elevation; the integrands here are smooth.
    const int na = 96, ne = 32;
    glm::vec3 e(0.0f);
    for (int j = 0; j < ne; ++j) {
        const float el = (float(j) + 0.5f) / float(ne) * 0.5f * kPi;
        // sin(el) is the cosine to the upward normal, cos(el) the narrowing of rings towards the
        // zenith. A constant radiance of 1 sums to about pi.
        const float w = std::sin(el) * std::cos(el) * (0.5f * kPi / float(ne)) * (2.0f * kPi / float(na));
        for (int i = 0; i < na; ++i)
            e += radiance(fromAzimuthElevation((float(i) + 0.5f) / float(na) * 2.0f * kPi, el)) * w;
    }
    return e;
}

} // namespace scenegen
