#pragma once

// The park at night: a deep blue gradient, a waxing gibbous moon with maria, a faint Milky Way and
// a star field, the warm glow of a town beyond the hills to the left of the start view, and the
// same landscape as the day in moonlight.

#include "envmap/HdrCubeMap.h"
#include "Landscape.h"

#include <glm/vec3.hpp>

namespace scenegen {

class NightEnvironment {
public:
    static constexpr float kMoonRadiance = 40.0f;       // lit limb-centre, relative units
    static constexpr float kMoonAngularRadius = 0.014f;  // radians (0.8 degrees, enlarged for the view)

    explicit NightEnvironment(int faceSize);
    NightEnvironment(const NightEnvironment &) = delete;
    NightEnvironment &operator=(const NightEnvironment &) = delete;

    glm::vec3 radiance(glm::vec3 direction) const;
    int samples(glm::vec3 direction, float texelAngle) const;
    // Stars and town lights: point sources added to level 0 after render().
    void addPointLights(envmap::HdrCubeMap &map) const;
    glm::vec3 moonDirection() const { return moon; }

private:
    glm::vec3 skyGlow(glm::vec3 direction, bool milkyWay) const; // gradient, town glow, halo, Milky Way
    glm::vec3 moonDisk(glm::vec3 direction) const;

    glm::vec3 moon;
    glm::vec3 moonRight, moonUp;
    Landscape land;
    glm::vec3 skyIrradiance{0.0f};
    glm::vec3 moonIrradiance{0.0f};
    float texelAngle;
};

} // namespace scenegen
