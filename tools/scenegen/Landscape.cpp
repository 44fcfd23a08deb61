/*
 * Builds the surroundings of a viewer once, in the constructor, and then answers what a ray in a
 * given direction meets. The circle of azimuths is split into kBins bins, which hold the hill
 * heights, the tree shapes that touch the bin and the tree skyline. sample() tests the layers from
 * near to far, and samplesFor() uses the same skylines to decide where more samples are worth it.
 * meadowAlbedo() uses none of this state: it colours a ground point for a given sample footprint.
 * Angles are in radians, and ray directions must be unit vectors.
 */
#include "Landscape.h"

#include "Directions.h"
#include "Noise.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace scenegen {

namespace {

constexpr float kTwoPi = 2.0f * kPi;
constexpr int kBins = 16384;

float binAzimuth(int i) { return (float(i) + 0.5f) * kTwoPi / float(kBins); }

// Fractal noise along the full circle of azimuths, so the skyline closes without a seam;
// `features` is the number of bumps of the lowest octave around the horizon.
float circularNoise(float azimuth, float features, int octaves, uint32_t seed)
{
    const float r = features / kTwoPi;
    return fbm(glm::vec2(std::cos(azimuth) * r, std::sin(azimuth) * r), octaves, seed);
}

float wrapAngle(float a)
{
    // fmod keeps the sign of a, hence the correction below. A tiny negative angle plus 2 pi can
    // round to 2 pi itself, so skyline() and sample() need the clamp on their bin index.
    a = std::fmod(a, kTwoPi);
    return a < 0.0f ? a + kTwoPi : a;
}

} // namespace

// Azimuth 0 looks along -z and grows towards +x.
float Landscape::azimuth(glm::vec3 d) { return wrapAngle(std::atan2(d.x, -d.z)); }
float Landscape::elevation(glm::vec3 d) { return std::asin(std::clamp(d.y, -1.0f, 1.0f)); }

float Landscape::Table::at(const std::vector<float> &v, float azimuth) const
{
    // The values belong to bin centres, so the lookup is shifted by half a bin. Azimuth 0 gives f
    // = -0.5, i0 = 16383, i1 = 0 and a = 0.5, the mean of the last and the first bin, which closes
    // the circle.
    const float f = wrapAngle(azimuth) / kTwoPi * float(kBins) - 0.5f;
    const float fl = std::floor(f);
    const int i0 = (int(fl) % kBins + kBins) % kBins, i1 = (i0 + 1) % kBins;
    const float a = f - fl;
    return v[i0] * (1.0f - a) + v[i1] * a;
}

Landscape::Landscape(uint32_t seed)
{
    for (Table *t : {&nearHills, &farHills}) {
        t->top.assign(kBins, 0.0f);
        t->distance.assign(kBins, 0.0f);
    }
    for (int i = 0; i < kBins; ++i) {
        const float az = binAzimuth(i);
        // Far hills, about 7 km: low rolling ridges and one higher range to the left of the start view.
        const float ridge = 0.5f + 0.5f * circularNoise(az, 5.0f, 6, seed + 11u);
        // remainder() gives the signed shortest way round, so the range about 5.6 rad is not cut
        // off at 2 pi. The bell curve below has a standard deviation of 0.28 rad, about 16
        // degrees.
        const float dm = std::remainder(az - 5.6f, kTwoPi);
        const float range = std::exp(-dm * dm / (2.0f * 0.28f * 0.28f)) *
                            (0.75f + 0.5f * circularNoise(az, 60.0f, 4, seed + 12u));
        farHills.top[i] = (1.0f + 2.6f * ridge + 4.2f * range) * kDegree;
        farHills.distance[i] = 7000.0f;
        // Wooded near hills, about 2 km, lower and smoother.
        const float swell = circularNoise(az, 7.0f, 5, seed + 21u);
        nearHills.top[i] = std::max(0.15f, 0.9f + 1.9f * swell) * kDegree;
        nearHills.distance[i] = 2200.0f;
    }
    // addShape() writes to both lists, so they need their size before plantTrees() runs. highest
    // comes last because it includes the finished tree skyline.
    shapeBins.assign(kBins, {});
    treeSkyline.assign(kBins, -1.0f);
    plantTrees(seed + 31u);
    for (int i = 0; i < kBins; ++i)
        highest = std::max({highest, treeSkyline[i], nearHills.top[i], farHills.top[i]});
}

bool Landscape::Shape::contains(float az, float el) const
{
    if (el < bottom || el > top)
        return false;
    const float d = std::fabs(std::remainder(az - azimuth, kTwoPi));
    if (d > halfWidth)
        return false;
    switch (kind) {
    case Disk: {
        const float r = 0.5f * (top - bottom), dy = el - (bottom + r);
        return d * d + dy * dy < r * r;
    }
    case Cone: return (el - bottom) < (top - bottom) * (1.0f - d / halfWidth);
    default: return true;
    }
}

// The result has x towards growing azimuth, y up and z towards the viewer. It is meant for points
// that contains() accepts.
glm::vec3 Landscape::Shape::localNormal(float az, float el) const
{
    const float d = std::remainder(az - azimuth, kTwoPi);
    switch (kind) {
    case Disk: {
        const float r = 0.5f * (top - bottom);
        const glm::vec2 q(d / r, (el - (bottom + r)) / r);
        return {q.x, q.y, std::sqrt(std::max(0.0f, 1.0f - glm::dot(q, q)))};
    }
    case Cone: {
        // A cone seen from the side: the normal turns outwards across the width and tilts up.
        const float x = d / std::max(halfWidth * (1.0f - (el - bottom) / (top - bottom)), 1e-6f);
        return glm::normalize(glm::vec3(0.9f * x, 0.35f, std::sqrt(std::max(0.0f, 1.0f - x * x))));
    }
    default: return {0.0f, 0.0f, 1.0f};
    }
}

void Landscape::addShape(const Shape &shape)
{
    const int index = int(shapes.size());
    shapes.push_back(shape);
    // first can be negative and last can exceed kBins - 1; the double modulo below wraps both, so
    // b = -1 becomes bin 16383.
    const int first = int(std::floor((shape.azimuth - shape.halfWidth) / kTwoPi * kBins));
    const int last = int(std::ceil((shape.azimuth + shape.halfWidth) / kTwoPi * kBins));
    for (int b = first; b <= last; ++b) {
        const int i = (b % kBins + kBins) % kBins;
        shapeBins[i].push_back(index);
        const float d = std::fabs(std::remainder(binAzimuth(i) - shape.azimuth, kTwoPi));
        // The outermost bins are listed because the shape may cover part of them, but with their
        // centre outside they must not raise the skyline.
        if (d > shape.halfWidth)
            continue;
        float top = shape.top;
        if (shape.kind == Shape::Disk) {
            const float r = 0.5f * (shape.top - shape.bottom);
            // halfWidth can slightly exceed r, as an angular height shrinks away from eye level,
            // so the argument of the root is kept from going negative.
            top = shape.bottom + r + std::sqrt(std::max(r * r - d * d, 0.0f));
        } else if (shape.kind == Shape::Cone) {
            top = shape.bottom + (shape.top - shape.bottom) * (1.0f - d / shape.halfWidth);
        }
        treeSkyline[i] = std::max(treeSkyline[i], top);
    }
}

void Landscape::plantTrees(uint32_t seed)
{
    auto plant = [&](uint32_t h, float az, float distance, float height, bool wood) {
        auto rnd = [&](uint32_t salt) { return hashUnit(hash32(h ^ (salt * 0x9e3779b9u))); };
        const float width = height * (0.75f + 0.35f * rnd(5u));
        // All parts of a tree carry the same base and apex, so that sample() can tell how far up
        // the whole tree a hit lies and not just how far up one part.
        const float base = -std::atan(kEyeHeight / distance);
        const float apex = std::atan((height - kEyeHeight) / distance);
        auto elevationAt = [&](float metres) { return std::atan((metres - kEyeHeight) / distance); };
        auto angle = [&](float metres) { return std::atan(metres / distance); };
        if (rnd(6u) < 0.25f) { // conifer: a narrow cone on a short trunk
            // The cone starts at 8% of the height and the trunk ends at 10%, so no gap shows
            // between them. The cone is added first and therefore covers the trunk where they
            // overlap.
            addShape({Shape::Cone, az, angle(0.28f * width), elevationAt(0.08f * height), apex, distance, base, apex});
            addShape({Shape::Box, az, angle(0.03f * width), base, elevationAt(0.1f * height), distance, base, apex});
            return;
        }
        // Broadleaf: a lumpy crown of overlapping blobs on a trunk, bushes at its foot in a wood.
        const float crownRadius = 0.5f * width;
        const float crownCentre = height - 0.8f * crownRadius; // crowns a little flatter than round
        addShape({Shape::Box, az, angle(0.035f * width), base, elevationAt(crownCentre), distance, base, apex});
        const int blobs = 7;
        for (int b = 0; b < blobs; ++b) {
            const float r = crownRadius * (0.42f + 0.22f * rnd(10u + b));
            const float a = (float(b) / blobs + 0.3f * rnd(20u + b)) * kTwoPi;
            // reach is at most crownRadius - r, which keeps the blob inside the crown sideways;
            // the cap on y below keeps it from rising above the apex.
            const float reach = (crownRadius - r) * (0.6f + 0.4f * rnd(30u + b));
            const float x = std::cos(a) * reach;
            const float y = std::min(crownCentre + std::sin(a) * reach * 0.6f, height - r);
            addShape({Shape::Disk, az + angle(x), angle(r), elevationAt(y - r), elevationAt(y + r), distance, base, apex});
        }
        addShape({Shape::Disk, az, angle(crownRadius * 0.7f), elevationAt(crownCentre - crownRadius * 0.7f),
                  elevationAt(crownCentre + crownRadius * 0.7f), distance, base, apex});
        if (wood)
            for (int b = 0; b < 3; ++b) {
                const float r = (1.4f + 1.2f * rnd(40u + b));
                // Bushes start a little below the foot of the tree and count as 5 m farther away,
                // so the tree's own parts win wherever they overlap.
                addShape({Shape::Disk, az + angle((rnd(50u + b) - 0.5f) * width), angle(r), elevationAt(-r * 0.3f),
                          elevationAt(r * 1.7f), distance + 5.0f, base, apex});
            }
    };

    for (int k = 0; k < 3400; ++k) {
        const uint32_t h = hash32(seed * 7919u + uint32_t(k));
        const float az = hashUnit(hash32(h ^ 1u)) * kTwoPi;
        // Woods where the density noise is high, meadows with a few lone trees elsewhere.
        const float wood = smoothstep(-0.1f, 0.3f, circularNoise(az, 9.0f, 3, seed));
        // With wood = 0 only hash values up to 0.03 pass, with wood = 1 all of them do.
        if (hashUnit(hash32(h ^ 2u)) > 0.03f + 0.97f * wood)
            continue;
        // Distances run from 130 to 510 m, and the exponent of 1.2 shifts them towards the near
        // end.
        const float distance = 130.0f + 380.0f * std::pow(hashUnit(hash32(h ^ 3u)), 1.2f);
        const float height = 9.0f + 15.0f * hashUnit(hash32(h ^ 4u));
        plant(h, az, distance, height, wood > 0.5f);
    }
    // A few big solitary trees closer to the viewer.
    const float feature[][3] = {{1.15f, 95.0f, 24.0f}, {2.2f, 130.0f, 21.0f}, {4.45f, 110.0f, 26.0f}, {5.05f, 160.0f, 19.0f}};
    for (int k = 0; k < 4; ++k)
        plant(hash32(seed + 977u * uint32_t(k)), feature[k][0], feature[k][1], feature[k][2], false);
}

float Landscape::skyline(float az) const
{
    const float f = wrapAngle(az) / kTwoPi * float(kBins);
    const int i = std::min(int(f), kBins - 1);
    return std::max({treeSkyline[i], nearHills.at(nearHills.top, az), farHills.at(farHills.top, az)});
}

int Landscape::samplesFor(glm::vec3 d, float texel, glm::vec3 light, float lightRadius) const
{
    if (std::acos(std::clamp(glm::dot(d, light), -1.0f, 1.0f)) < lightRadius + 3.0f * texel)
        return 5;
    const float el = elevation(d);
    // highest is the maximum over all bins, so open sky is settled here without a skyline lookup.
    if (el > highest + 2.0f * texel)
        return 1;
    // The near hills reach at least 0.15 degrees everywhere, so this takes in all directions from
    // -1 degree up to the skyline. The 2 samples below are thus left for -8 to -1 degrees.
    if (el > -1.0f * kDegree && el < skyline(azimuth(d)) + 2.0f * texel)
        return 3;
    // Towards the horizon the ground's detail shrinks to a texel; further down the meadow drops
    // what a texel cannot hold, so one sample suffices.
    return el < 0.0f && el > -8.0f * kDegree ? 2 : 1;
}

LandscapeSample Landscape::sample(glm::vec3 dir) const
{
    const float az = azimuth(dir);
    const float el = elevation(dir);

    const int bin = std::min(int(az / kTwoPi * float(kBins)), kBins - 1);
    // Trees come before the ground and need no distance check against it: above the foot of a
    // tree, the ground seen at the same elevation lies farther away than the tree.
    if (el < treeSkyline[bin]) {
        const Shape *hit = nullptr;
        for (int i : shapeBins[bin]) {
            const Shape &s = shapes[i];
            // The comparison is strict, so among shapes at equal distance, such as the parts of
            // one tree, the one added first wins.
            if ((!hit || s.distance < hit->distance) && s.contains(az, el))
                hit = &s;
        }
        if (hit) {
            const glm::vec3 n = hit->localNormal(az, el);
            const glm::vec3 towardsViewer = -glm::normalize(glm::vec3(dir.x, 0.0f, dir.z));
            const glm::vec3 right(-towardsViewer.z, 0.0f, towardsViewer.x);
            return {LandscapeLayer::Trees, hit->distance, glm::vec2(0.0f),
                    std::clamp((el - hit->treeBase) / (hit->treeTop - hit->treeBase), 0.0f, 1.0f),
                    glm::vec2(az * hit->distance, el * hit->distance),
                    glm::normalize(right * n.x + glm::vec3(0.0f, n.y, 0.0f) + towardsViewer * n.z),
                    hit->kind == Shape::Box};
        }
    }
    if (el < 0.0f) {
        // Distance along the ray to a flat ground kEyeHeight below the viewer: dir.y = -0.1 gives
        // ten times the eye height. The floor keeps it finite at the horizon.
        const float t = kEyeHeight / std::max(-dir.y, 1e-5f);
        return {LandscapeLayer::Ground, t, glm::vec2(dir.x * t, dir.z * t), 0.0f, glm::vec2(0.0f), glm::vec3(0, 1, 0)};
    }
    auto hill = [&](LandscapeLayer layer, const Table &t) {
        const float top = t.at(t.top, az), d = t.at(t.distance, az);
        return LandscapeSample{layer, d, glm::vec2(0.0f), std::clamp(el / std::max(top, 1e-5f), 0.0f, 1.0f),
                               glm::vec2(az * d, el * d), glm::vec3(0, 1, 0)};
    };
    // The near hills are tested first because they hide the far ones.
    if (el < nearHills.at(nearHills.top, az))
        return hill(LandscapeLayer::NearHills, nearHills);
    if (el < farHills.at(farHills.top, az))
        return hill(LandscapeLayer::FarHills, farHills);
    return {LandscapeLayer::Sky, 0.0f, glm::vec2(0.0f), 0.0f, glm::vec2(0.0f), glm::vec3(0.0f)};
}

} // namespace scenegen

namespace scenegen {

namespace {
// Weight of detail of wavelength `lambda` when one sample covers `footprint`.
float detailWeight(float lambda, float footprint) { return smoothstep(lambda, 0.4f * lambda, footprint); }
} // namespace

glm::vec3 meadowAlbedo(glm::vec2 p, float footprint)
{
    const glm::vec3 lush(0.034f, 0.062f, 0.016f), dry(0.090f, 0.086f, 0.038f), deep(0.020f, 0.044f, 0.012f);
    const float patches = fbm(p / 38.0f, 4, 101u);
    glm::vec3 c = lush;
    // This range of patches and the one in the next line do not overlap, so a point is tinted
    // towards dry or towards deep, not both.
    c = c + (dry - c) * (0.75f * smoothstep(0.1f, 0.55f, patches));
    c = c + (deep - c) * (0.65f * smoothstep(-0.05f, -0.5f, patches));

    // Mowing stripes, 4.5 m wide, on the lawn around the viewer.
    const glm::vec2 axis(0.9397f, 0.3420f); // 20 degrees off the x axis
    // Half a wave of the sine spans 4.5 m, so a light and a dark stripe together make the 9 m
    // wavelength given to detailWeight(). At full strength the colour is scaled by 0.85 to 1.15.
    const float stripe = std::sin(glm::dot(p, axis) * (3.14159265f / 4.5f));
    const float lawn = smoothstep(140.0f, 60.0f, glm::length(p)) * detailWeight(9.0f, footprint);
    c *= 1.0f + 0.3f * lawn * smoothstep(-0.25f, 0.25f, stripe) - 0.15f * lawn;

    // Clumps and blades.
    float detail = 0.0f;
    // Each layer fades out before a sample grows as wide as its wavelength: the 0.6 m layer is
    // complete up to a footprint of 0.24 m and gone at 0.6 m.
    detail += 0.2f * detailWeight(2.5f, footprint) * gradientNoise(p / 2.5f, 102u);
    detail += 0.32f * detailWeight(0.6f, footprint) * gradientNoise(p / 0.6f, 103u);
    detail += 0.35f * detailWeight(0.15f, footprint) * gradientNoise(p / 0.15f, 104u);
    c *= std::max(0.3f, 1.0f + detail);

    // Daisies and clover flowers close to the viewer; further away they blend into the grass.
    const float flowers = detailWeight(0.12f, footprint);
    if (flowers > 0.0f) {
        const Cells f = cellular(p / 0.45f, 108u);
        if (hashUnit(f.id) < 0.4f) {
            const float petal = 0.55f * smoothstep(0.1f, 0.04f, f.f1) * flowers;
            // The id is hashed again because its first value is already known to be below 0.4
            // here; comparing that one with 0.7 would give every flower the same colour.
            const glm::vec3 bloom = hashUnit(hash32(f.id)) < 0.7f ? glm::vec3(0.75f, 0.74f, 0.68f) : glm::vec3(0.65f, 0.5f, 0.06f);
            c = c + (bloom - c) * petal;
        }
    }

    // A gravel path curving away from the viewer on the left.
    const float centre = -5.5f + 7.0f * std::sin(p.y / 47.0f) + 2.0f * std::sin(p.y / 13.0f);
    const float edge = 1.25f + 0.25f * gradientNoise(glm::vec2(p.y / 1.7f, 3.0f), 105u);
    // At p.y = 0 the path is centred on x = -5.5 and about 2.5 m wide. It fades out between p.y =
    // 25 and 45, but has no end towards negative p.y.
    const float onPath = smoothstep(edge + 0.15f, edge - 0.15f, std::fabs(p.x - centre)) * smoothstep(45.0f, 25.0f, p.y);
    if (onPath > 0.0f) {
        const float grit = 0.12f * detailWeight(0.08f, footprint) * gradientNoise(p / 0.08f, 106u) +
                           0.1f * detailWeight(0.9f, footprint) * gradientNoise(p / 0.9f, 107u);
        const glm::vec3 gravel = glm::vec3(0.15f, 0.135f, 0.11f) * (1.0f + grit);
        // Blended in last, so the gravel covers stripes, blades and flowers alike.
        c = c + (gravel - c) * onPath;
    }
    return glm::max(c, glm::vec3(0.005f));
}

} // namespace scenegen
