#pragma once

#include <glm/vec3.hpp>

#include <functional>

namespace scenegen {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegree = kPi / 180.0f;

// Azimuth 0 looks along -Z, positive azimuth turns towards +X; elevation above the horizon.
glm::vec3 fromAzimuthElevation(float azimuth, float elevation);

float luminance(glm::vec3 linearRgb);

// Irradiance that `radiance` delivers to a horizontal surface from the upper hemisphere.
glm::vec3 horizontalIrradiance(const std::function<glm::vec3(glm::vec3)> &radiance);

} // namespace scenegen
