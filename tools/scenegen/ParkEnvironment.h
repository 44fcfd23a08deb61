#pragma once

// The daytime park: Preetham sky with the sun behind the start view's right shoulder, a sun disk
// with limb darkening, the shared landscape lit by sun and sky, aerial haze towards the horizon.

#include "Landscape.h"
#include "PreethamSky.h"

#include <glm/vec3.hpp>

namespace scenegen {

class ParkEnvironment {
public:
    static constexpr float kSunRadiance = 3000.0f;       // disk centre, relative units
    static constexpr float kSunAngularRadius = 0.0096f;   // radians (0.55 degrees)
    static constexpr float kZenithLuminance = 0.45f;

    // faceSize sets the ground footprint of a texel, which limits the meadow's detail.
    explicit ParkEnvironment(int faceSize);
    ParkEnvironment(const ParkEnvironment &) = delete;
    ParkEnvironment &operator=(const ParkEnvironment &) = delete;

    glm::vec3 radiance(glm::vec3 direction) const;
    int samples(glm::vec3 direction, float texelAngle) const;
    glm::vec3 sunDirection() const { return sun; }

private:
    glm::vec3 haze(glm::vec3 direction) const;

    glm::vec3 sun;
    PreethamSky sky;
    Landscape land;
    glm::vec3 skyIrradiance{0.0f}; // on a horizontal surface
    glm::vec3 sunIrradiance{0.0f}; // on a surface facing the sun
    glm::vec3 sunColour{1.0f};
    float texelAngle;
};

} // namespace scenegen
