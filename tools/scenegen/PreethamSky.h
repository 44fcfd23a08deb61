#pragma once

// Clear-sky radiance after A. J. Preetham, P. Shirley, B. Smits, "A Practical Analytic Model for
// Daylight", SIGGRAPH 1999: Perez distribution functions for Y, x and y whose coefficients are
// linear in turbidity, scaled by the zenith values of the paper's appendix. The result is linear
// Rec. 709 RGB in relative units: the zenith luminance is zenithLuminance.

#include <glm/vec3.hpp>

namespace scenegen {

class PreethamSky {
public:
    PreethamSky(float turbidity, glm::vec3 sunDirection, float zenithLuminance);

    // Radiance from a unit direction; below the horizon the horizon's value is returned.
    glm::vec3 radiance(glm::vec3 direction) const;
    glm::vec3 sunDirection() const { return sun; }

private:
    struct Perez {
        float a, b, c, d, e;
        float operator()(float cosTheta, float gamma, float cosGamma) const;
    };
    Perez distY{}, distX{}, distYc{};
    float zenithY = 0.0f, zenithX = 0.0f, zenithYc = 0.0f;
    float normY = 0.0f, normX = 0.0f, normYc = 0.0f; // Perez value at the zenith
    float scale = 0.0f;
    glm::vec3 sun{0.0f};
};

// Linear Rec. 709 RGB of CIE XYZ (D65 white).
glm::vec3 xyzToLinearRgb(glm::vec3 xyz);

} // namespace scenegen
