/*
 * Computes the light arriving from any direction of a moonlit night over the shared landscape. The
 * constructor fixes the moon first, then integrates the sky glow, which includes the moon's halo,
 * and scales the moonlight from that result. Radiance asks the landscape what a direction hits and
 * either returns sky and moon or shades the surface and fades it towards the horizon glow. Stars
 * and town lights are absent from radiance; addPointLights splats them into the map separately.
 */
#include "NightEnvironment.h"

#include "Directions.h"
#include "Noise.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace scenegen {
using envmap::HdrCubeMap;

namespace {

constexpr float kTownAzimuth = -0.38f; // left of the start view
const glm::vec3 kTownColour(1.0f, 0.52f, 0.22f);
const glm::vec3 kGalacticPole = glm::normalize(glm::vec3(0.42f, 0.35f, 0.84f));

float angleBetween(glm::vec3 a, glm::vec3 b) { return std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f)); }

} // namespace

// A cube face is 2 wide at distance 1, so a texel at its centre spans about 2 / faceSize radians:
// 0.0039 for 512.
NightEnvironment::NightEnvironment(int faceSize)
    : moon(fromAzimuthElevation(-0.30f, 24.0f * kDegree)), land(20240611u), texelAngle(2.0f / float(faceSize))
{
    moonRight = glm::normalize(glm::cross(moon, glm::vec3(0.0f, 1.0f, 0.0f)));
    moonUp = glm::cross(moonRight, moon);
    skyIrradiance = horizontalIrradiance([&](glm::vec3 d) { return skyGlow(d, true); });
    // The moon's disk is enlarged for the view; its light on the ground is that of the real
    // moon, about twice the night sky's.
    moonIrradiance = glm::vec3(0.75f, 0.82f, 1.0f) * (2.0f * luminance(skyIrradiance) / moon.y);
}

glm::vec3 NightEnvironment::skyGlow(glm::vec3 d, bool milkyWay) const
{
    const float el = std::max(Landscape::elevation(d), 0.0f);
    // The square root puts most of the gradient near the horizon: sin(el) = 0.09 is already 0.3 of
    // the way to the zenith colour. Directions below the horizon use the horizon's colour.
    const float up = std::sqrt(std::sin(el));
    glm::vec3 c = glm::mix(glm::vec3(0.010f, 0.014f, 0.030f), glm::vec3(0.0022f, 0.0038f, 0.012f), up);

    // Town: sodium and LED light scattered low over the horizon.
    const float da = std::remainder(Landscape::azimuth(d) - kTownAzimuth, 2.0f * kPi);
    c += kTownColour * (0.32f * std::exp(-da * da / (2.0f * 0.26f * 0.26f)) * std::exp(-el / 0.06f));
    // This wide lobe takes over higher up: at el = 0.35 the tight one has dropped from 0.32 to
    // about 0.001, this one from 0.025 to 0.009.
    c += kTownColour * (0.025f * std::exp(-da * da / (2.0f * 0.9f * 0.9f)) * std::exp(-el / 0.35f));

    // Milky Way: a band around the galactic equator with dark dust lanes.
    const float b = glm::dot(d, kGalacticPole);
    // b is the sine of the angle from the galactic plane; past about 0.39 the band falls below
    // 0.01 and the noise is skipped.
    const float band = std::exp(-b * b / (2.0f * 0.13f * 0.13f));
    if (milkyWay && band > 0.01f && el > 0.0f) {
        const float clouds = 0.5f + 0.5f * fbm(d * 4.0f, 5, 301u);
        // The b term pushes the dust to the pole's side of the band, adding 0.6 at b = 0.13 and
        // subtracting 0.6 at b = -0.13.
        const float dust = smoothstep(0.05f, 0.35f, fbm(d * 7.0f + glm::vec3(3.1f), 4, 302u) + 0.6f * b / 0.13f);
        c += glm::vec3(0.85f, 0.88f, 1.0f) * (0.022f * band * clouds * (1.0f - 0.75f * dust) * smoothstep(0.0f, 0.3f, el));
    }
    // Halo around the moon.
    const float gamma = angleBetween(d, moon);
    c += glm::vec3(0.75f, 0.82f, 1.0f) * (0.6f * std::exp(-gamma / 0.02f) + 0.02f * std::exp(-gamma / 0.25f));
    return c;
}

glm::vec3 NightEnvironment::moonDisk(glm::vec3 d) const
{
    // Scales the disk so that its limb lies at length 1, which lets n be read as a point on a unit
    // sphere facing the viewer.
    const float scale = 1.0f / std::sin(kMoonAngularRadius);
    const glm::vec2 q(glm::dot(d, moonRight) * scale, glm::dot(d, moonUp) * scale);
    const float r2 = glm::dot(q, q);
    const glm::vec3 n(q.x, q.y, std::sqrt(std::max(0.0f, 1.0f - r2)));
    // Maria and craters on a sphere fixed to the moon's face.
    const float maria = smoothstep(0.0f, 0.25f, fbm(n * 1.7f + glm::vec3(5.0f), 4, 311u));
    const Cells craters = cellular(n * 6.0f, 312u);
    // Draws a ring where the cell distance is near 0.28; the hash of the cell's id decides whether
    // that cell shows one.
    const float rim = smoothstep(0.06f, 0.0f, std::fabs(craters.f1 - 0.28f)) * (hashUnit(craters.id) < 0.4f ? 1.0f : 0.0f);
    const float albedo = (1.0f - 0.42f * maria) * (0.9f + 0.1f * fbm(n * 14.0f, 3, 313u)) + 0.25f * rim;
    // Waxing gibbous: lit from the lower right. Lommel-Seeliger keeps the limb bright.
    const glm::vec3 light = glm::normalize(glm::vec3(0.55f, -0.25f, 0.8f));
    // The floor on mu avoids 0 / 0 at the unlit limb. Equal mu0 and mu give lit = 1, and a sunlit
    // limb approaches 2.
    const float mu0 = std::max(0.0f, glm::dot(n, light)), mu = std::max(n.z, 1e-3f);
    const float lit = 2.0f * mu0 / (mu0 + mu);
    const float earthshine = 0.012f;
    return glm::vec3(1.0f, 0.97f, 0.92f) * (kMoonRadiance * albedo * (0.5f * lit + earthshine));
}

glm::vec3 NightEnvironment::radiance(glm::vec3 d) const
{
    const LandscapeSample s = land.sample(d);
    if (s.layer == LandscapeLayer::Sky) {
        const float gamma = angleBetween(d, moon);
        return gamma < kMoonAngularRadius ? moonDisk(d) + skyGlow(d, true) : skyGlow(d, true);
    }
    // The haze colour comes from just above the horizon at the same azimuth, so distant land
    // blends into the sky behind it. The fixed y also keeps the vector non-zero when d points
    // straight down.
    const glm::vec3 horizonGlow = skyGlow(glm::normalize(glm::vec3(d.x, 0.03f, d.z)), false);
    switch (s.layer) {
    case LandscapeLayer::Sky: break;
    case LandscapeLayer::Ground: {
        // A texel stretches along the ground at grazing angles: 17 m away with d.y = -0.1 and 512
        // texel faces, it covers 17 * 0.0039 / 0.1, about 0.66 m.
        const float footprint = s.distance * texelAngle / std::max(-d.y, 0.01f);
        const glm::vec3 albedo = meadowAlbedo(s.ground, footprint) * 0.7f; // dew-dark grass
        const glm::vec3 lit = albedo * ((skyIrradiance + moonIrradiance * moon.y) / kPi);
        const float t = std::exp(-s.distance / 2500.0f);
        return lit * t + horizonGlow * 0.6f * (1.0f - t);
    }
    case LandscapeLayer::Trees: {
        const float leaves = 0.5f + 0.5f * fbm(s.surface / 1.3f, 3, 201u);
        const glm::vec3 albedo = s.trunk ? glm::vec3(0.03f) : glm::vec3(0.04f, 0.07f, 0.03f) * (0.6f + 0.8f * leaves);
        // The noise that brightens the leaves also gates the moonlight, so dark gaps in the crown
        // stay unlit.
        const float moonLight = std::max(0.0f, glm::dot(s.normal, moon)) * smoothstep(0.2f, 0.8f, leaves);
        const glm::vec3 lit = albedo * ((skyIrradiance * 0.5f + moonIrradiance * moonLight) / kPi);
        const float t = std::exp(-s.distance / 2500.0f);
        return lit * t + horizonGlow * 0.6f * (1.0f - t);
    }
    case LandscapeLayer::NearHills:
    case LandscapeLayer::FarHills: {
        // At 2000 m the near hills keep exp(-0.8), about 0.45, of their own light; the rest is
        // haze.
        const float t = std::exp(-s.distance / (s.layer == LandscapeLayer::NearHills ? 2500.0f : 5000.0f));
        const glm::vec3 lit = glm::vec3(0.04f, 0.05f, 0.04f) * ((skyIrradiance * 0.8f + moonIrradiance * 0.3f) / kPi);
        return lit * t + horizonGlow * 0.8f * (1.0f - t);
    }
    }
    return glm::vec3(0.0f);
}

int NightEnvironment::samples(glm::vec3 d, float texel) const
{
    return land.samplesFor(d, texel, moon, kMoonAngularRadius);
}

void NightEnvironment::addPointLights(HdrCubeMap &map) const
{
    // Energy (radiance times solid angle) of a magnitude-0 star: about 8 units in a 512 texel.
    const float magnitudeZero = 1.2e-4f;
    for (int k = 0; k < 9000; ++k) {
        // Each star's values depend on k and a salt alone, so the sky repeats between runs and a
        // rejected star doesn't shift the others.
        const uint32_t h = hash32(0x5eedu + uint32_t(k) * 2654435761u);
        auto rnd = [&](uint32_t salt) { return hashUnit(hash32(h ^ (salt * 0x9e3779b9u))); };
        // Uniform z with uniform phi spreads points evenly over the sphere; a uniform elevation
        // would crowd them at the poles.
        const float z = 2.0f * rnd(1u) - 1.0f, phi = 2.0f * kPi * rnd(2u);
        const float rr = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const glm::vec3 d(rr * std::cos(phi), z, rr * std::sin(phi));
        const float el = Landscape::elevation(d);
        if (el < land.skyline(Landscape::azimuth(d)) + 0.002f || land.sample(d).layer != LandscapeLayer::Sky)
            continue;
        if (angleBetween(d, moon) < 3.0f * kMoonAngularRadius)
            continue;
        // More faint stars than bright ones; crowding along the Milky Way.
        const float b = glm::dot(d, kGalacticPole);
        if (rnd(3u) > 0.45f + 0.55f * std::exp(-b * b / (2.0f * 0.2f * 0.2f)))
            continue;
        // Inverts a count growing as 10^(0.44 m): a draw of 1 gives magnitude 6.5, 0.1 gives about
        // 4.2. The inner floor avoids log10(0), the outer caps brightness at -1.
        const float magnitude = std::max(-1.0f, 6.5f + std::log10(std::max(rnd(4u), 1e-6f)) / 0.44f);
        // The path through the air grows as 1 / sin(el): overhead 0.89 of the light remains, at
        // sin(el) = 0.1 about 0.30.
        const float extinction = std::exp(-0.12f / std::max(std::sin(el), 0.03f));
        const float t = rnd(5u);
        const glm::vec3 colour = t < 0.3f ? glm::vec3(0.78f, 0.86f, 1.15f)
                                          : (t < 0.8f ? glm::vec3(1.0f, 0.98f, 0.95f) : glm::vec3(1.15f, 0.9f, 0.65f));
        map.splat(d, colour * (magnitudeZero * std::pow(10.0f, -0.4f * magnitude) * extinction));
    }
    // Windows and street lights of the town on the slopes of the hills.
    for (int k = 0; k < 180; ++k) {
        const uint32_t h = hash32(0x70e1u + uint32_t(k) * 40503u);
        auto rnd = [&](uint32_t salt) { return hashUnit(hash32(h ^ (salt * 0x9e3779b9u))); };
        // The sum of three draws clusters the lights around the town's azimuth, at most 0.39
        // radians to either side.
        const float az = kTownAzimuth + 0.26f * (rnd(1u) + rnd(2u) + rnd(3u) - 1.5f);
        const float el = (0.05f + 1.1f * rnd(4u)) * kDegree;
        const glm::vec3 d = fromAzimuthElevation(az, el);
        const LandscapeLayer layer = land.sample(d).layer;
        // Lights whose direction meets trees, sky or ground are dropped, so the tree line hides
        // the town behind it.
        if (layer != LandscapeLayer::NearHills && layer != LandscapeLayer::FarHills)
            continue;
        const glm::vec3 colour = rnd(5u) < 0.7f ? glm::vec3(1.0f, 0.62f, 0.28f) : glm::vec3(0.95f, 0.9f, 0.8f);
        map.splat(d, colour * (1.2e-5f * (0.3f + rnd(6u))));
    }
}

} // namespace scenegen
