/*
 * Builds a ray gun from turned, extruded and swept parts, and computes the material of its texture
 * atlas texel by texel. buildRaygun feeds profiles and outlines to the HardSurfaceBuilder and
 * packs the resulting charts as its last step. bakeRaygunAtlas reads the placement of those
 * charts, so it has to run after that; it finds the chart under each texel, turns the texel into
 * chart coordinates and asks raygunSurface for the finish there. Wear, dirt and engraving follow
 * from the distance to the nearest hard edge, so they move with the geometry when a profile
 * changes.
 */
#include "Raygun.h"

#include "Directions.h"
#include "Noise.h"
#include "envmap/Parallel.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace scenegen {

namespace {

using F = Finish;

ProfilePoint P(float r, float z, bool sharp = false, F f = F::Chrome) { return {r, z, sharp, f}; }

// Keeps the finish of the previous point unless one is given.
class Profile {
public:
    Profile &add(float r, float z, bool sharp = false) { return add(r, z, sharp, current); }
    Profile &add(float r, float z, bool sharp, F f)
    {
        current = f;
        points.push_back(P(r, z, sharp, f));
        return *this;
    }
    std::vector<ProfilePoint> points;

private:
    F current = F::Chrome;
};

// The barrel in three turned sections (emitter, fins, coil), each its own chart so that the narrow
// sections are not mapped at the fins' circumference.
std::vector<ProfilePoint> emitterProfile()
{
    Profile p;
    // Emitter: a needle standing out of a conical bell with a rolled lip.
    p.add(0.0f, -17.4f, false, F::Chrome).add(0.1f, -17.3f).add(0.16f, -16.6f).add(0.22f, -15.2f).add(0.45f, -14.75f);
    // The bell runs forward to the lip at z = -16.16 and then back along its outside, so z is not
    // monotonic in this profile.
    p.add(0.95f, -14.6f, true).add(1.7f, -15.05f).add(2.45f, -15.7f).add(2.7f, -15.95f).add(2.88f, -16.12f);
    p.add(3.02f, -16.16f).add(3.1f, -16.05f).add(3.05f, -15.9f, true).add(2.3f, -14.85f).add(1.55f, -13.6f);
    p.add(1.45f, -13.3f, true, F::Gunmetal);
    p.add(1.75f, -13.2f, true).add(1.8f, -13.05f, true).add(1.8f, -12.45f, true).add(1.75f, -12.3f, true);
    p.add(1.1f, -12.2f, true, F::BrushedSteel);
    return p.points;
}

std::vector<ProfilePoint> finProfile()
{
    Profile p;
    // Starts on the emitter's last point (1.1, -12.2) and ends at (1.1, -5.5), where the coil
    // begins. The three sections share one frame, so these joints must be changed in pairs or a
    // gap opens in the barrel.
    p.add(1.1f, -12.2f, true, F::BrushedSteel);
    // Cooling fins, largest in the middle of the stack.
    for (int i = 0; i < 7; ++i) {
        const float z = -11.8f + 0.95f * float(i);
        // The sine is sampled at the middle of seven equal steps: the outer fins get a radius of
        // 2.78 and the fourth gets the full 3.4.
        const float r = 2.6f + 0.8f * std::sin(kPi * (float(i) + 0.5f) / 7.0f);
        // Each fin climbs from the shaft at 1.1, has a 0.12 bevel on both sides of its rim and
        // returns to the shaft. It is 0.45 thick at a spacing of 0.95, and the last one ends at z
        // = -5.65, just before the section does.
        p.add(1.1f, z, true, F::Brass).add(r - 0.12f, z, true).add(r, z + 0.12f, true).add(r, z + 0.33f, true);
        p.add(r - 0.12f, z + 0.45f, true).add(1.1f, z + 0.45f, true, F::BrushedSteel);
    }
    p.add(1.1f, -5.5f, true, F::Gunmetal);
    return p.points;
}

std::vector<ProfilePoint> coilProfile()
{
    Profile p;
    // Washer, copper coil, washer.
    p.add(1.1f, -5.5f, true, F::Gunmetal).add(1.45f, -5.45f, true).add(1.45f, -5.3f, true).add(1.18f, -5.3f, true, F::Copper);
    const int turns = 18;
    // The 18 turns fill the 3.2 units between the washers exactly, so pitch is 0.178 and the wire
    // radius 0.089. The limits repeat the z values of the neighbouring points and must follow
    // them.
    const float pitch = (5.3f - 2.1f) / float(turns), wire = 0.5f * pitch;
    for (int i = 0; i < turns; ++i)
        for (int k = 1; k < 6; ++k) {
            // Each turn is a half circle sampled from 30 to 150 degrees. Its two ends are left out
            // because adjacent turns would both place a point there; the valleys therefore bottom
            // out at 1.224 instead of 1.18.
            const float a = kPi * float(k) / 6.0f;
            p.add(1.18f + wire * std::sin(a), -5.3f + pitch * float(i) + wire * (1.0f - std::cos(a)));
        }
    p.add(1.18f, -2.1f, true, F::Gunmetal).add(1.45f, -2.05f, true).add(1.95f, -1.9f, true).add(2.0f, -1.7f, true);
    p.add(2.0f, -0.7f, true).add(1.85f, -0.55f, true).add(1.6f, -0.5f, true).add(1.6f, 0.5f).add(0.0f, 0.5f);
    return p.points;
}

std::vector<ProfilePoint> canisterProfile()
{
    Profile p;
    p.add(0.0f, 0.8f, false, F::Chrome).add(0.6f, 0.8f, true).add(0.85f, 0.9f).add(0.95f, 1.05f, true, F::KnurledSteel);
    p.add(0.95f, 1.9f, true, F::Chrome).add(0.85f, 2.0f, true, F::CreamPaint);
    // Two brass bands, each 0.4 long and raised by 0.05. The last point of a band sets the finish
    // back to cream, since later points inherit it.
    for (float z : {3.6f, 5.2f})
        p.add(0.85f, z, true, F::Brass).add(0.9f, z + 0.05f, true).add(0.9f, z + 0.35f, true).add(0.85f, z + 0.4f, true, F::CreamPaint);
    p.add(0.85f, 6.8f, true, F::Chrome).add(0.95f, 6.9f, true, F::KnurledSteel).add(0.95f, 7.75f, true, F::Chrome);
    p.add(0.85f, 7.9f).add(0.6f, 8.0f, true).add(0.0f, 8.0f);
    return p.points;
}

std::vector<ProfilePoint> knobProfile()
{
    Profile p;
    // The front face at z = 10.8 lies inside the body slab, whose rear edge is near 11.1 at the
    // knob's axis, so the two parts overlap without a gap.
    p.add(0.0f, 10.8f, false, F::Gunmetal).add(1.2f, 10.8f, true).add(1.55f, 10.9f, true).add(1.6f, 11.0f, true, F::KnurledSteel);
    p.add(1.6f, 11.8f, true, F::Gunmetal).add(1.5f, 11.9f, true).add(0.9f, 11.95f, true, F::Chrome);
    p.add(0.85f, 12.2f).add(0.6f, 12.45f).add(0.3f, 12.55f).add(0.0f, 12.58f);
    return p.points;
}

std::vector<ProfilePoint> gripProfile()
{
    Profile p;
    p.add(0.0f, -0.2f, false, F::Rubber).add(1.7f, -0.2f, true);
    // The sides swell slightly: the radius is 1.72 at both ends of the 9.6 length and 1.84 in the
    // middle.
    for (int i = 0; i <= 24; ++i) {
        const float z = 9.6f * float(i) / 24.0f;
        p.add(1.72f + 0.12f * std::sin(kPi * z / 9.6f), z);
    }
    p.add(1.8f, 9.7f, true, F::Gunmetal).add(2.1f, 9.8f).add(2.2f, 10.0f, true).add(2.2f, 10.5f, true).add(2.05f, 10.7f, true);
    p.add(1.0f, 10.75f).add(0.0f, 10.8f);
    return p.points;
}

std::vector<glm::vec3> smoothPath(const std::vector<glm::vec3> &c, int stepsPerSpan)
{
    // Catmull-Rom through the control points.
    std::vector<glm::vec3> out;
    const int n = int(c.size());
    for (int i = 0; i + 1 < n; ++i) {
        // At either end the missing neighbour is replaced by the end point itself, so the curve
        // still starts and stops on the first and last control points.
        const glm::vec3 p0 = c[std::max(i - 1, 0)], p1 = c[i], p2 = c[i + 1], p3 = c[std::min(i + 2, n - 1)];
        // t stops short of 1 because the next span begins with that same point; the final control
        // point is appended after the loop. Six control points at 10 steps give 51 path points.
        // The input must not be empty.
        for (int s = 0; s < stepsPerSpan; ++s) {
            const float t = float(s) / float(stepsPerSpan), t2 = t * t, t3 = t2 * t;
            out.push_back(0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                                  (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3));
        }
    }
    out.push_back(c.back());
    return out;
}

} // namespace

float buildRaygun(HardSurfaceBuilder &b)
{
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // The axis runs along +z at height 5, so the negative z values of the three barrel profiles
    // point to the muzzle.
    const Frame barrel{glm::vec3(0.0f, 5.0f, 0.0f), glm::vec3(0, 0, 1), up};
    b.lathe(emitterProfile(), barrel, LatheOptions(72));
    b.lathe(finProfile(), barrel, LatheOptions(72));
    b.lathe(coilProfile(), barrel, LatheOptions(72));
    b.lathe(canisterProfile(), Frame{glm::vec3(0.0f, 9.0f, 0.0f), glm::vec3(0, 0, 1), up}, LatheOptions(48));
    b.lathe(knobProfile(), Frame{glm::vec3(0.0f, 5.0f, 0.0f), glm::vec3(0, 0, 1), up}, LatheOptions(64));

    // Ribbed oval grip, leaning back.
    LatheOptions grip(112);
    // Fourteen whole ribs go round the grip, so the pattern closes at the seam. The cube narrows
    // them: halfway down the cosine the factor is 0.125, not 0.5. The two smoothsteps flatten the
    // ribs before the ends of the profile.
    grip.relief = [](float angle, float z) {
        const float rib = std::pow(0.5f + 0.5f * std::cos(14.0f * angle), 3.0f);
        return 0.04f * rib * smoothstep(0.2f, 0.8f, z) * smoothstep(9.5f, 8.9f, z);
    };
    // The axis and the reference direction are perpendicular (-0.3 + 0.3 = 0), so a change of the
    // lean has to alter both.
    Frame gripFrame{glm::vec3(0.0f, 2.6f, 7.9f), glm::normalize(glm::vec3(0.0f, -1.0f, 0.3f)), glm::vec3(0.0f, 0.3f, 1.0f)};
    // Squeezes one axis of the cross-section to 78 percent, which makes the round profile oval.
    gripFrame.shape = glm::mat3(glm::vec3(0.78f, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1));
    b.lathe(gripProfile(), gripFrame, grip);

    // Body: a red slab with soft corners; gunmetal side plates.
    b.extrusion(roundedOutline({{-0.6f, 2.4f, 0.6f}, {-0.6f, 7.3f, 1.0f}, {2.5f, 8.3f, 1.5f}, {9.0f, 8.0f, 1.5f},
                                {11.2f, 6.2f, 1.2f}, {11.0f, 3.0f, 1.0f}, {9.5f, 1.9f, 0.8f}, {0.8f, 1.7f, 0.8f}},
                               6),
                -2.1f, 2.1f, 0.3f, F::RedPaint, F::RedPaint);
    const std::vector<glm::vec2> plate =
        roundedOutline({{1.2f, 3.0f, 0.7f}, {1.2f, 6.9f, 0.7f}, {9.6f, 6.9f, 0.7f}, {9.6f, 3.0f, 0.7f}}, 5);
    // The slab ends at 2.1, so each plate is sunk 0.15 into it and stands 0.25 proud.
    b.extrusion(plate, 1.95f, 2.35f, 0.1f, F::Gunmetal, F::Gunmetal);
    b.extrusion(plate, -2.35f, -1.95f, 0.1f, F::Gunmetal, F::Gunmetal);
    for (float z : {2.3f, 5.8f})
        b.extrusion(roundedOutline({{z, 7.6f, 0.15f}, {z, 8.6f, 0.15f}, {z + 1.0f, 8.6f, 0.15f}, {z + 1.0f, 7.6f, 0.15f}}, 3),
                    -0.65f, 0.65f, 0.08f, F::Gunmetal, F::Gunmetal);

    // Hex bolts with washers at the plates' corners, one chart shared by all.
    const std::vector<ProfilePoint> hex = {P(0.0f, 0.0f, false, F::BrushedSteel), P(0.34f, 0.0f, true, F::BrushedSteel),
                                           P(0.34f, 0.2f, true, F::BrushedSteel), P(0.26f, 0.27f, true, F::BrushedSteel),
                                           P(0.0f, 0.27f, false, F::BrushedSteel)};
    const std::vector<ProfilePoint> washer = {P(0.0f, -0.05f, false, F::Chrome), P(0.46f, -0.05f, true, F::Chrome),
                                              P(0.46f, 0.0f, true, F::Chrome), P(0.0f, 0.0f, false, F::Chrome)};
    // -1 stands for no chart yet. The index returned by the first lathe call is passed back in for
    // the seven that follow.
    int hexChart = -1, washerChart = -1;
    for (float side : {1.0f, -1.0f})
        for (glm::vec2 at : {glm::vec2(1.9f, 3.6f), glm::vec2(8.9f, 3.6f), glm::vec2(1.9f, 6.3f), glm::vec2(8.9f, 6.3f)}) {
            // at holds (z, y), as the plate outline does. The origin lies 0.05 outside the plate's
            // face at 2.35, so the washer's back at -0.05 touches that face.
            const Frame f{glm::vec3(side * 2.4f, at.y, at.x), glm::vec3(side, 0.0f, 0.0f), up};
            hexChart = b.lathe(hex, f, LatheOptions(6, true, hexChart));
            washerChart = b.lathe(washer, f, LatheOptions(24, false, washerChart));
        }

    // Gauge on the camera side: chrome bezel around a recessed dial.
    Profile gauge;
    gauge.add(0.0f, 0.0f, false, F::Chrome).add(1.15f, 0.0f, true).add(1.2f, 0.12f).add(1.12f, 0.26f).add(0.98f, 0.3f, true);
    // The dial's radius of 0.92 is repeated in dial(), which divides by it; change both together.
    gauge.add(0.92f, 0.2f, true).add(0.92f, 0.16f, true, F::DialFace).add(0.0f, 0.16f);
    b.lathe(gauge.points, Frame{glm::vec3(-2.3f, 4.95f, 6.6f), glm::vec3(-1, 0, 0), up}, LatheOptions(64));

    // Trigger and its guard.
    b.extrusion(roundedOutline({{2.9f, 2.0f, 0.0f}, {3.7f, 2.0f, 0.0f}, {3.75f, 0.9f, 0.3f}, {3.45f, -0.2f, 0.4f},
                                {3.85f, -1.0f, 0.25f}, {3.35f, -1.05f, 0.2f}, {2.95f, 0.0f, 0.4f}, {3.05f, 1.2f, 0.3f}},
                               4),
                -0.25f, 0.25f, 0.07f, F::Chrome, F::Chrome);
    b.tube(smoothPath({{0, 1.9f, 1.0f}, {0, 0.3f, 1.25f}, {0, -1.5f, 2.3f}, {0, -2.3f, 3.9f}, {0, -2.2f, 5.6f}, {0, -1.5f, 7.7f}}, 10),
           0.3f, 20, F::Chrome);

    // Packing comes last because it has to see the charts of all the parts above.
    return b.pack(kRaygunAtlasSize, kRaygunAtlasGutter);
}

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
glm::vec3 mix(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * t; }
float tri(float s) { return 1.0f - 2.0f * std::fabs(s - std::floor(s) - 0.5f); } // 0 at integers, 1 halfway

// A period close to `wanted` that divides `length` a whole number of times (seamless lathes).
float snapPeriod(float wanted, float length) { return length / std::max(1.0f, std::round(length / wanted)); }

float segmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b)
{
    const glm::vec2 ab = b - a;
    // The floor under the squared length covers two coinciding outline points: t becomes 0 and the
    // distance to a is returned.
    const float t = clamp01(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-12f));
    return glm::distance(p, a + ab * t);
}

// Distance to the nearest hard edge and whether that edge is convex.
std::pair<float, bool> nearestEdge(const Chart &c, glm::vec2 ab)
{
    // A lathe or tube chart without hard edges keeps these start values; at such a distance the
    // edge wear fades to zero.
    float best = 1e9f;
    bool convex = true;
    // A cap measures to its closed outline, the modulo joining the last point to the first, and
    // its rim counts as convex.
    if (c.kind == Chart::Cap) {
        for (size_t i = 0; i < c.outline.size(); ++i)
            best = std::min(best, segmentDistance(ab, c.outline[i], c.outline[(i + 1) % c.outline.size()]));
        return {best, true};
    }
    // On the other kinds an edge lies at a constant b, so the distance along b is enough.
    for (const auto &e : c.edges)
        if (std::fabs(ab.y - e.first) < best) {
            best = std::fabs(ab.y - e.first);
            convex = e.second;
        }
    return {best, convex};
}

float radiusAt(const Chart &c, float b)
{
    // Profile entries hold (b, radius) and must ascend in b. Values before the first or after the
    // last entry take the radius at that end.
    for (size_t i = 1; i < c.profile.size(); ++i)
        if (b <= c.profile[i].x) {
            const glm::vec2 p0 = c.profile[i - 1], p1 = c.profile[i];
            return p0.y + (p1.y - p0.y) * clamp01((b - p0.x) / std::max(p1.x - p0.x, 1e-6f));
        }
    return c.profile.empty() ? 0.0f : c.profile.back().y;
}

const glm::vec3 kSteel(0.56f, 0.57f, 0.58f);

SurfacePoint metal(glm::vec3 f0, float roughness) { return {f0, roughness, 1.0f, 1.0f, 0.0f}; }

SurfacePoint paint(glm::vec3 colour, glm::vec2 ab, float edge, bool convex, uint32_t seed)
{
    const float peel = fbm(ab * 9.0f, 3, seed);
    SurfacePoint s{colour * (0.96f + 0.05f * peel), 0.3f + 0.05f * peel, 0.0f, 1.0f, 0.0003f * peel};
    // Chipped to bare steel along convex edges, in ragged patches.
    const float ragged = fbm(ab * 3.5f, 4, seed + 1u);
    // The falling ramp and its limits both shift with the noise. For ragged = 0.2 the paint is
    // chipped within 0.02 of the edge and whole again at 0.07, at a strength of 0.65; where ragged
    // is 0.05 or less there is no chip at all.
    const float chip = convex ? smoothstep(0.05f + 0.1f * ragged, 0.01f + 0.05f * ragged, edge) * smoothstep(0.05f, 0.3f, ragged) : 0.0f;
    // Sparse fine scratches: long thin lines that come and go, showing some of the metal.
    const float scratch = smoothstep(0.988f, 1.0f, tri(ab.x * 2.3f + ab.y * 0.7f + 1.5f * fbm(ab * 0.8f, 2, seed + 2u))) *
                          smoothstep(0.35f, 0.6f, fbm(ab * 0.35f, 2, seed + 3u));
    // The maximum, unlike a sum, keeps the value within 0 to 1. Colour, metalness, roughness and
    // depth all blend by it, so bare metal stays consistent across the maps.
    const float bare = std::max(chip, 0.6f * scratch);
    s.albedo = mix(s.albedo, kSteel * 0.9f, bare);
    s.metallic = bare;
    s.roughness = s.roughness + (0.35f - s.roughness) * bare;
    s.height -= 0.012f * bare;
    if (!convex)
        s.occlusion = 1.0f - 0.35f * smoothstep(0.25f, 0.0f, edge); // dirt in the inner corners
    return s;
}

SurfacePoint dial(const Chart &c, glm::vec2 ab, float texel)
{
    const float angle = ab.x / c.width * 2.0f * kPi; // 0 at the top
    // Rescaled so that the rim of the dial is 1; the radii of the ticks, needle and hub below are
    // fractions of it.
    const float r = radiusAt(c, ab.y) / 0.92f;
    SurfacePoint s{glm::vec3(0.80f, 0.76f, 0.64f), 0.35f, 0.0f, 1.0f, 0.0f};
    // Dial angle measured clockwise from the top as seen from outside (-x); scale from -135 to +135.
    float deg = std::remainder(-angle, 2.0f * kPi) / kDegree;
    const float aa = std::max(texel, 0.004f);
    // Turns the angular offset into a length at this radius, so a line keeps its width instead of
    // widening outwards like a wedge. At the rim one degree is 0.016 units, where a minor tick of
    // half width 0.012 has just faded out at the smallest blur.
    auto line = [&](float at, float halfWidth) {
        const float d = std::fabs(std::remainder(deg - at, 360.0f)) * kDegree * std::max(r, 0.05f) * 0.92f;
        return smoothstep(halfWidth + aa, halfWidth, d);
    };
    float ink = 0.0f;
    if (std::fabs(deg) <= 136.0f) {
        // Testing the nearest tick of each kind is enough: at 47 degrees these are 50 and 60.
        const float minor = std::round(deg / 10.0f) * 10.0f, major = std::round(deg / 30.0f) * 30.0f;
        ink = std::max(ink, line(minor, 0.012f) * smoothstep(0.68f, 0.7f, r) * smoothstep(0.86f, 0.84f, r));
        ink = std::max(ink, line(major, 0.022f) * smoothstep(0.58f, 0.6f, r) * smoothstep(0.86f, 0.84f, r));
    }
    const float redZone = (deg > 95.0f && deg < 135.0f) ? smoothstep(0.86f, 0.84f, r) * smoothstep(0.76f, 0.78f, r) : 0.0f;
    // The half width shrinks from 0.022 at the centre to 0.007 at the tip.
    const float needle = line(58.0f, 0.018f * (1.2f - r)) * smoothstep(0.8f, 0.78f, r);
    const float hub = smoothstep(0.11f, 0.1f, r);
    // The order of the mixes is the order of the layers: the needle covers the ticks, and the hub
    // covers the root of the needle.
    s.albedo = mix(s.albedo, glm::vec3(0.02f), ink);
    s.albedo = mix(s.albedo, glm::vec3(0.5f, 0.03f, 0.02f), std::max(redZone, needle));
    s.albedo = mix(s.albedo, glm::vec3(0.03f), hub);
    s.height = 0.004f * std::max(needle, hub);
    return s;
}

} // namespace

SurfacePoint raygunSurface(const Chart &c, glm::vec2 ab, float texel)
{
    const F finish = c.finishAt(ab.y);
    const auto [edge, convex] = nearestEdge(c, ab);
    // On these charts a runs once around the part, so a repeating pattern needs a whole number of
    // periods across the width.
    const bool wraps = c.kind == Chart::Lathe || c.kind == Chart::Tube;
    const float smudge = 0.5f + 0.5f * fbm(ab * 0.9f, 3, 501u);
    switch (finish) {
    case F::Chrome: {
        // Squaring the smudge keeps average areas glossy: at 0.5 the roughness is 0.095, and it
        // nears 0.17 only where the smudge nears 1.
        SurfacePoint s = metal(glm::vec3(0.62f, 0.63f, 0.64f), 0.07f + 0.1f * smudge * smudge);
        s.roughness += 0.1f * (convex ? 0.0f : smoothstep(0.15f, 0.0f, edge));
        return s;
    }
    case F::BrushedSteel:
    case F::Brass:
    case F::Copper: {
        // Turned: fine grooves run along a (around the axis on lathe parts).
        const float along = wraps ? snapPeriod(2.0f, c.width) : 2.0f;
        // The noise varies about 140 times faster across the grooves than along them, which draws
        // it out into fine lines.
        const float streak = fbm(glm::vec2(ab.x / along, ab.y * 70.0f), 3, 502u);
        const glm::vec3 f0 = finish == F::Brass    ? glm::vec3(0.93f, 0.74f, 0.38f)
                             : finish == F::Copper ? glm::vec3(0.90f, 0.52f, 0.36f)
                                                   : kSteel;
        // Reaches at most 0.5, which darkens brass and copper by 12.5 percent and adds 0.075 to
        // the roughness.
        const float tarnish = finish == F::BrushedSteel ? 0.0f : 0.5f * smoothstep(0.55f, 0.9f, smudge);
        SurfacePoint s = metal(f0 * (0.96f + 0.05f * streak) * (1.0f - 0.25f * tarnish),
                               (finish == F::BrushedSteel ? 0.3f : 0.22f) + 0.06f * streak + 0.15f * tarnish);
        s.height = 0.0006f * streak;
        if (!convex)
            s.occlusion = 1.0f - 0.3f * smoothstep(0.2f, 0.0f, edge);
        return s;
    }
    case F::KnurledSteel: {
        // A width of 5 takes 31 periods of 0.1613. One trip around then shifts both diagonals by
        // whole periods, and the knurl meets itself at the seam.
        const float p = wraps ? snapPeriod(0.16f, c.width) : 0.16f;
        // The lower of two crossed triangle waves forms small pyramids: 0 along either set of
        // grooves, 1 where both waves peak.
        const float ridge = std::min(tri((ab.x + ab.y) / p), tri((ab.x - ab.y) / p));
        SurfacePoint s = metal(kSteel * (0.75f + 0.25f * ridge), 0.45f - 0.2f * ridge);
        s.height = 0.035f * ridge;
        s.occlusion = 0.65f + 0.35f * ridge;
        return s;
    }
    case F::Gunmetal: {
        const float grain = fbm(ab * 14.0f, 3, 503u);
        SurfacePoint s = metal(glm::vec3(0.12f, 0.122f, 0.135f) * (0.95f + 0.08f * grain), 0.42f + 0.06f * grain + 0.1f * smudge);
        // The grain shifts the distance a little, so the worn border comes out uneven instead of
        // parallel to the edge.
        const float worn = convex ? smoothstep(0.1f, 0.02f, edge + 0.03f * grain) : 0.0f;
        s.albedo = mix(s.albedo, kSteel * 0.8f, worn);
        s.roughness += (0.25f - s.roughness) * worn;
        if (c.kind == Chart::Cap) {
            // Engraved line around the plate, a little inside its edge.
            const float groove = smoothstep(0.05f + texel, 0.05f, std::fabs(edge - 0.35f));
            s.height -= 0.02f * groove;
            s.occlusion = 1.0f - 0.4f * groove;
        }
        // Caps report their edges as convex, so this does not overwrite the groove's occlusion.
        if (!convex)
            s.occlusion = 1.0f - 0.4f * smoothstep(0.2f, 0.0f, edge);
        return s;
    }
    case F::RedPaint:
    case F::CreamPaint: {
        // paint() uses four consecutive seeds from the one given, so the two colours need bases at
        // least that far apart to wear differently.
        SurfacePoint s = paint(finish == F::RedPaint ? glm::vec3(0.50f, 0.028f, 0.02f) : glm::vec3(0.70f, 0.63f, 0.48f), ab,
                               edge, convex, finish == F::RedPaint ? 510u : 520u);
        if (c.kind == Chart::Cap) {
            // Panel seam a hand's width inside the outline.
            const float groove = smoothstep(0.045f + texel, 0.045f, std::fabs(edge - 0.6f));
            s.height -= 0.025f * groove;
            s.occlusion *= 1.0f - 0.5f * groove;
        }
        return s;
    }
    case F::Rubber: {
        const float stipple = gradientNoise(ab * 22.0f, 504u);
        SurfacePoint s{glm::vec3(0.018f, 0.018f, 0.02f) * (0.9f + 0.2f * smudge), 0.72f + 0.08f * stipple, 0.0f, 1.0f,
                       0.0025f * stipple};
        return s;
    }
    case F::DialFace: return dial(c, ab, texel);
    }
    return {};
}

MaterialImages bakeRaygunAtlas(const HardSurfaceBuilder &builder, float density)
{
    const int size = kRaygunAtlasSize, g = kRaygunAtlasGutter;
    // One pass over the chart rectangles records the owner of each texel, which spares the bake a
    // search per texel. -1 marks texels outside the charts.
    std::vector<int> owner(size_t(size) * size_t(size), -1);
    const std::vector<Chart> &charts = builder.charts();
    for (size_t i = 0; i < charts.size(); ++i) {
        const Chart &c = charts[i];
        for (int y = c.y; y < std::min(c.y + c.h, size); ++y)
            for (int x = c.x; x < std::min(c.x + c.w, size); ++x)
                owner[size_t(y) * size_t(size) + size_t(x)] = int(i);
    }
    // density counts texels per chart unit and must match the scale at which the charts were
    // packed.
    const float texel = 1.0f / density;
    return bakeMaterial(size, size, false, [&](int x, int y) {
        const int i = owner[size_t(y) * size_t(size) + size_t(x)];
        if (i < 0)
            return TexelSurface{glm::vec3(float(x), float(y), 0.0f) * 1000.0f, SurfacePoint{glm::vec3(0.2f), 0.5f, 0.0f, 1.0f, 0.0f}};
        const Chart &c = charts[size_t(i)];
        // The chart rectangle includes a gutter of g texels, so the surface starts at c.x + g,
        // sampled at texel centres. Texels left of or above that get negative coordinates.
        glm::vec2 ab((float(x - c.x - g) + 0.5f) * texel, (float(y - c.y - g) + 0.5f) * texel);
        // For a width of 6, a gutter position of -0.02 becomes 5.98, the surface on the other side
        // of the seam.
        if (c.kind == Chart::Lathe || c.kind == Chart::Tube)
            ab.x -= c.width * std::floor(ab.x / c.width); // gutters continue around the seam
        // Texel spacing in each chart's own units; charts sit far apart so no slope crosses them.
        return TexelSurface{glm::vec3(ab, float(i) * 1000.0f), raygunSurface(c, ab, texel)};
    });
}

} // namespace scenegen
