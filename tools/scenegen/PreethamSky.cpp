/*
 * Computes the colour of a clear sky in a given direction. The constructor does the work that
 * depends on turbidity and sun alone: the coefficients, the zenith values and the norms. Each
 * radiance call then evaluates the three distributions for its direction, divides by those norms
 * and converts the result to RGB.
 */
#include "PreethamSky.h"

#include "Directions.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace scenegen {

namespace {


// Zenith chromaticity: [T^2 T 1] M [theta^3 theta^2 theta 1]^T (appendix A.2).
float zenithChromaticity(const float m[3][4], float t, float theta)
{
    const float tv[3] = {t * t, t, 1.0f};
    const float th[4] = {theta * theta * theta, theta * theta, theta, 1.0f};
    float r = 0.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            r += tv[i] * m[i][j] * th[j];
    return r;
}

constexpr float kZenithX[3][4] = {{0.00166f, -0.00375f, 0.00209f, 0.0f},
                                  {-0.02903f, 0.06377f, -0.03202f, 0.00394f},
                                  {0.11693f, -0.21196f, 0.06052f, 0.25886f}};
constexpr float kZenithY[3][4] = {{0.00275f, -0.00610f, 0.00317f, 0.0f},
                                  {-0.04214f, 0.08970f, -0.04153f, 0.00516f},
                                  {0.15346f, -0.26756f, 0.06670f, 0.26688f}};

} // namespace

float PreethamSky::Perez::operator()(float cosTheta, float gamma, float cosGamma) const
{
    // cosTheta must be above zero, which radiance() ensures with its floor of 0.001.
    return (1.0f + a * std::exp(b / cosTheta)) * (1.0f + c * std::exp(d * gamma) + e * cosGamma * cosGamma);
}

PreethamSky::PreethamSky(float t, glm::vec3 sunDirection, float zenithLuminance) : sun(glm::normalize(sunDirection))
{
    distY = {0.1787f * t - 1.4630f, -0.3554f * t + 0.4275f, -0.0227f * t + 5.3251f, 0.1206f * t - 2.5771f,
             -0.0670f * t + 0.3703f};
    distX = {-0.0193f * t - 0.2592f, -0.0665f * t + 0.0008f, -0.0004f * t + 0.2125f, -0.0641f * t - 0.8989f,
             -0.0033f * t + 0.0452f};
    distYc = {-0.0167f * t - 0.2608f, -0.0950f * t + 0.0092f, -0.0079f * t + 0.2102f, -0.0441f * t - 1.6537f,
              -0.0109f * t + 0.0529f};

    const float thetaS = std::acos(std::clamp(sun.y, -1.0f, 1.0f));
    // For turbidity 2.2 and a sun 36 degrees high, thetaS is 0.942, chi about 0.535 and zenithY
    // about 4.28.
    const float chi = (4.0f / 9.0f - t / 120.0f) * (kPi - 2.0f * thetaS);
    zenithY = (4.0453f * t - 4.9710f) * std::tan(chi) - 0.2155f * t + 2.4192f;
    zenithX = zenithChromaticity(kZenithX, t, thetaS);
    zenithYc = zenithChromaticity(kZenithY, t, thetaS);

    // F(0, thetaS): the distribution's value at the zenith, where the view-sun angle is thetaS.
    const float cosS = std::cos(thetaS);
    normY = distY(1.0f, thetaS, cosS);
    normX = distX(1.0f, thetaS, cosS);
    normYc = distYc(1.0f, thetaS, cosS);
    // zenithY cancels against this factor in radiance(), so the luminance is zenithLuminance times
    // distY / normY, which is 1 at the zenith.
    scale = zenithLuminance / zenithY;
}

glm::vec3 PreethamSky::radiance(glm::vec3 dir) const
{
    const float cosTheta = std::max(dir.y, 0.001f); // the model is defined down to the horizon
    const float cosGamma = std::clamp(glm::dot(dir, sun), -1.0f, 1.0f);
    const float gamma = std::acos(cosGamma);
    const float lum = zenithY * distY(cosTheta, gamma, cosGamma) / normY * scale;
    const float x = zenithX * distX(cosTheta, gamma, cosGamma) / normX;
    const float y = zenithYc * distYc(cosTheta, gamma, cosGamma) / normYc;
    // From chromaticity x, y and luminance Y back to XYZ: X = xY/y and Z = (1 - x - y)Y/y.
    const glm::vec3 xyz(x / y * lum, lum, (1.0f - x - y) / y * lum);
    // A colour outside the Rec. 709 gamut gives a negative channel, which the floor replaces with
    // a small positive value.
    return glm::max(xyzToLinearRgb(xyz), glm::vec3(1e-4f));
}

glm::vec3 xyzToLinearRgb(glm::vec3 c)
{
    return {3.2406f * c.x - 1.5372f * c.y - 0.4986f * c.z, -0.9689f * c.x + 1.8758f * c.y + 0.0415f * c.z,
            0.0557f * c.x - 0.2040f * c.y + 1.0570f * c.z};
}

} // namespace scenegen
