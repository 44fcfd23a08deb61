#include "SphereMaterials.h"

#include "Directions.h"
#include "Noise.h"
#include "SphereMesh.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace scenegen {

namespace {
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
glm::vec3 mix(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * t; }
} // namespace

SurfacePoint hammeredGold(glm::vec3 p)
{
    // Hammer blows: each cell a shallow spherical dimple, ridges where dimples meet.
    const float frequency = 19.0f;
    const Cells c = cellular(p * frequency + glm::vec3(fbm(p * 3.0f, 2, 401u) * 0.3f), 402u);
    const float d = c.f1 / frequency;
    const float ridge = smoothstep(0.12f, 0.0f, c.f2 - c.f1);
    const float cellTone = hashUnit(c.id);
    const float smudge = 0.5f + 0.5f * fbm(p * 5.0f, 4, 403u);
    SurfacePoint s;
    s.albedo = glm::vec3(1.0f, 0.766f, 0.336f) * (0.96f + 0.06f * cellTone);
    s.albedo.b *= 0.9f + 0.15f * smudge; // faint warm tarnish
    s.roughness = clamp01(0.13f + 0.08f * cellTone + 0.14f * smudge * smudge + 0.08f * ridge);
    s.metallic = 1.0f;
    s.height = 1.1f * d * d;
    s.occlusion = 1.0f - 0.08f * ridge;
    return s;
}

SurfacePoint rustedIron(glm::vec3 p)
{
    // Rust grows in patches and runs downwards (+z) in streaks below them.
    const glm::vec3 warp(fbm(p * 2.0f, 2, 411u), fbm(p * 2.0f + glm::vec3(7.3f), 2, 412u), 0.0f);
    const float patches = fbm(p * 2.4f + warp * 0.6f, 5, 413u);
    const float streaks = fbm(glm::vec3(p.x * 14.0f, p.y * 14.0f, p.z * 1.6f), 4, 414u);
    const float below = smoothstep(-0.6f, 0.6f, p.z);
    const float edgeNoise = 0.25f * fbm(p * 18.0f, 3, 419u);
    const float cover = patches + 0.35f * streaks * below + 0.22f + edgeNoise;
    const float rust = smoothstep(-0.08f, 0.1f, cover);
    const float heavy = smoothstep(0.15f, 0.5f, cover);

    const Cells pits = cellular(p * 38.0f, 415u);
    const float pit = smoothstep(0.28f, 0.0f, pits.f1) * (hashUnit(pits.id) < 0.45f ? 1.0f : 0.0f);
    const float grain = fbm(p * 60.0f, 3, 416u);
    const float scratches = smoothstep(0.93f, 1.0f, std::fabs(std::sin(p.x * 90.0f + p.z * 35.0f + 6.0f * fbm(p * 4.0f, 2, 417u))));

    SurfacePoint s;
    const glm::vec3 iron = glm::vec3(0.53f, 0.54f, 0.55f) * (0.9f + 0.1f * grain);
    const glm::vec3 rustLight(0.17f, 0.055f, 0.022f), rustDark(0.06f, 0.024f, 0.011f), scale(0.045f, 0.028f, 0.018f);
    glm::vec3 rustColour = mix(rustLight, rustDark, clamp01(0.5f + 0.8f * fbm(p * 9.0f, 4, 418u)));
    rustColour = mix(rustColour, scale, heavy * pit);
    s.albedo = mix(iron, rustColour, rust);
    s.metallic = 1.0f - rust;
    s.roughness = clamp01(mix(glm::vec3(0.58f + 0.12f * grain - 0.2f * scratches), glm::vec3(0.82f + 0.1f * grain), rust).x);
    s.height = 0.0025f * rust + 0.002f * heavy * (0.5f + 0.5f * grain) - 0.0025f * pit * rust + 0.0004f * grain;
    s.occlusion = 1.0f - 0.35f * pit * rust - 0.1f * heavy;
    return s;
}

namespace {

// Distance from a point to the nearest edge of its cell in a hexagonal tiling of size `r`
// (centre to corner), in units of r: 0 on an edge, about 0.87 at the centre.
float hexEdgeDistance(glm::vec2 q, float r)
{
    const glm::vec2 s(1.7320508f * r, 1.5f * r);
    auto wrap = [](glm::vec2 v, glm::vec2 period) {
        return glm::vec2(v.x - period.x * std::floor(v.x / period.x), v.y - period.y * std::floor(v.y / period.y));
    };
    const glm::vec2 a = wrap(q, glm::vec2(s.x, 2.0f * s.y)) - glm::vec2(0.5f * s.x, s.y);
    const glm::vec2 b = wrap(q - glm::vec2(0.5f * s.x, s.y), glm::vec2(s.x, 2.0f * s.y)) - glm::vec2(0.5f * s.x, s.y);
    const glm::vec2 h = glm::dot(a, a) < glm::dot(b, b) ? a : b; // offset from the nearest centre
    const glm::vec2 k(std::fabs(h.x), std::fabs(h.y));
    const float edge = std::max(k.x, 0.5f * k.x + 0.8660254f * k.y); // hexagon with flat left and right sides
    return (0.8660254f * r - edge) / r;
}

} // namespace

SurfacePoint mouldedPlastic(glm::vec3 p)
{
    // A glossy teal shell with a matte white grip band of raised hexagons around the equator
    // (z = 0) and a fine orange-peel texture everywhere.
    const float z = p.z;
    const float band = smoothstep(0.245f, 0.235f, std::fabs(z));
    const float groove = smoothstep(0.012f, 0.0f, std::fabs(std::fabs(z) - 0.255f));
    const float peel = fbm(p * 90.0f, 3, 421u);
    SurfacePoint s;
    s.metallic = 0.0f;
    s.albedo = glm::vec3(0.012f, 0.20f, 0.36f);
    s.roughness = 0.24f + 0.04f * peel;
    s.height = 0.00015f * peel - 0.0015f * groove;
    s.occlusion = 1.0f - 0.5f * groove;
    if (band > 0.0f) {
        // Arc length along the equator, 0 towards +y (the start camera once turned), so the angle
        // wraps on -y with the texture's own seam; a whole number of cells fits around, so the
        // wrap shows nowhere.
        const float around = std::atan2(p.x, p.y);
        const float e = hexEdgeDistance(glm::vec2(around, z), 2.0f * kPi / float(kPlasticBandCells) / 1.7320508f);
        const float raised = smoothstep(0.05f, 0.2f, e);
        s.albedo = mix(s.albedo, glm::vec3(0.78f, 0.79f, 0.76f) * (0.97f + 0.03f * peel), band);
        s.roughness = s.roughness + (0.55f + 0.05f * peel - s.roughness) * band;
        s.height += band * 0.0025f * raised;
        s.occlusion *= 1.0f - band * 0.25f * (1.0f - raised);
    }
    return s;
}

MaterialImages bakeSphereMaterial(SurfacePoint (*surface)(glm::vec3 p))
{
    const int w = kSphereTextureWidth, h = kSphereTextureHeight;
    return bakeMaterial(w, h, true, [&](int x, int y) {
        const glm::vec3 p = sphereFrame((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h)).position;
        return TexelSurface{p, surface(p)};
    });
}

} // namespace scenegen
