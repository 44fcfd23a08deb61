#include "ParkEnvironment.h"

#include "Directions.h"
#include "Noise.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace scenegen {

ParkEnvironment::ParkEnvironment(int faceSize)
    : sun(fromAzimuthElevation(148.0f * kDegree, 36.0f * kDegree)), sky(2.2f, sun, kZenithLuminance),
      land(20240611u), texelAngle(2.0f / float(faceSize))
{
    skyIrradiance = horizontalIrradiance([&](glm::vec3 d) { return sky.radiance(d); });
    // Direct sun on the ground about twice the sky's share, as on a clear day; the disk
    // in the map stays small and is not the source of that light (the renderer has its own).
    sunColour = glm::vec3(1.0f, 0.94f, 0.86f);
    sunIrradiance = sunColour * (2.0f * luminance(skyIrradiance) / sun.y);
}

glm::vec3 ParkEnvironment::haze(glm::vec3 d) const
{
    // In-scattered light towards a distant object is bluer than the white horizon band.
    return 0.5f * (sky.radiance(glm::normalize(glm::vec3(d.x, 0.02f, d.z))) +
                   sky.radiance(glm::normalize(glm::vec3(d.x, 0.09f, d.z))));
}

glm::vec3 ParkEnvironment::radiance(glm::vec3 d) const
{
    const LandscapeSample s = land.sample(d);
    const glm::vec3 horizontalView = glm::normalize(glm::vec3(d.x, 0.0f, d.z));
    switch (s.layer) {
    case LandscapeLayer::Sky: {
        glm::vec3 c = sky.radiance(d);
        const float cosGamma = glm::dot(d, sun);
        const float gamma = std::acos(std::clamp(cosGamma, -1.0f, 1.0f));
        if (gamma < kSunAngularRadius) {
            const float r = gamma / kSunAngularRadius;
            const float mu = std::sqrt(1.0f - r * r);
            c += sunColour * (kSunRadiance * (1.0f - 0.6f * (1.0f - mu)));
        } else {
            // Forward scattering close to the disk, tighter than the model's circumsolar term.
            c += sunColour * (30.0f * std::exp(-(gamma - kSunAngularRadius) / 0.004f) + 1.2f * std::exp(-gamma / 0.06f));
        }
        return c;
    }
    case LandscapeLayer::Ground: {
        const float footprint = s.distance * texelAngle / std::max(-d.y, 0.01f);
        const glm::vec3 albedo = meadowAlbedo(s.ground, footprint);
        const glm::vec3 lit = albedo * ((skyIrradiance * 0.95f + sunIrradiance * sun.y) / kPi);
        const float t = std::exp(-s.distance / 3500.0f);
        return lit * t + haze(d) * (1.0f - t);
    }
    case LandscapeLayer::Trees: {
        const float leaves = 0.5f + 0.5f * fbm(s.surface / 1.3f, 3, 201u);
        const glm::vec3 albedo = s.trunk ? glm::vec3(0.035f, 0.028f, 0.022f)
                                         : glm::vec3(0.045f, 0.085f, 0.026f) * (0.6f + 0.8f * leaves);
        // Gaps between leaf clumps are shadowed: the light reaching them follows the noise.
        const float sunLight = std::max(0.0f, glm::dot(s.normal, sun)) * smoothstep(0.2f, 0.8f, leaves);
        const float skyLight = (0.35f + 0.4f * s.normal.y) * (0.6f + 0.4f * s.height);
        const glm::vec3 lit = albedo * ((skyIrradiance * skyLight + sunIrradiance * sunLight) / kPi);
        const float t = std::exp(-s.distance / 3500.0f);
        return lit * t + haze(d) * (1.0f - t);
    }
    case LandscapeLayer::NearHills:
    case LandscapeLayer::FarHills: {
        const bool near = s.layer == LandscapeLayer::NearHills;
        const float fields = smoothstep(0.1f, 0.35f, fbm(s.surface / 90.0f, 4, near ? 211u : 212u));
        const glm::vec3 albedo = glm::mix(glm::vec3(0.035f, 0.060f, 0.026f), glm::vec3(0.11f, 0.125f, 0.05f), fields) *
                                 (0.75f + 0.5f * (0.5f + 0.5f * fbm(s.surface / 25.0f, 3, 213u)));
        const float facing = 0.4f + 0.6f * std::max(0.0f, glm::dot(-horizontalView, sun));
        const glm::vec3 lit = albedo * ((skyIrradiance * 0.8f + sunIrradiance * (0.4f * facing)) / kPi);
        const float t = std::exp(-s.distance / (near ? 4000.0f : 7000.0f));
        return lit * t + haze(d) * 0.97f * (1.0f - t);
    }
    }
    return glm::vec3(0.0f);
}

int ParkEnvironment::samples(glm::vec3 d, float texel) const
{
    return land.samplesFor(d, texel, sun, kSunAngularRadius);
}

} // namespace scenegen
