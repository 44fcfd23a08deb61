/*
 * Turns profiles, outlines and paths into triangles and lays their texture rectangles out in one
 * square atlas. Each part adds its charts to chartList (lathe can reuse one) and sends its corners
 * through vertex(), which stores the mesh vertex with a zero UV and, at the same index in local,
 * its chart and metric position. pack() has to run after the last part: it finds one texel density
 * for all charts, places them and computes the UVs from local.
 */
#include "HardSurfaceBuilder.h"

#include "Directions.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace scenegen {

// Bands must be in ascending order of b, because the last one that starts at or before b wins. A b
// below the first band still gets the first finish, and an empty list gives Chrome.
Finish Chart::finishAt(float b) const
{
    Finish f = bands.empty() ? Finish::Chrome : bands.front().second;
    for (const auto &band : bands)
        if (b >= band.first)
            f = band.second;
    return f;
}

// Adds to local and data together, so that entry v of both describes the same vertex, which pack()
// relies on. The normal may have any length except zero.
uint32_t HardSurfaceBuilder::vertex(glm::vec3 p, glm::vec3 n, int chart, glm::vec2 ab)
{
    local.push_back({chart, ab});
    return data.addVertex({p, glm::normalize(n), glm::vec2(0.0f)});
}

namespace {
float cross2(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }
} // namespace

int HardSurfaceBuilder::lathe(const std::vector<ProfilePoint> &profile, const Frame &frame, const LatheOptions &opt)
{
    const glm::vec3 axis = glm::normalize(frame.axis);
    // Removes the part of zero that lies along the axis, so it need not be exactly perpendicular,
    // but it must not be parallel to the axis.
    const glm::vec3 e1 = glm::normalize(frame.zero - axis * glm::dot(frame.zero, axis));
    const glm::vec3 e2 = glm::cross(axis, e1);
    const glm::mat3 normalShape = glm::transpose(glm::inverse(frame.shape));
    const int n = int(profile.size());

    std::vector<float> arc(n, 0.0f);
    float rmax = 0.0f;
    for (int k = 0; k < n; ++k) {
        if (k > 0)
            arc[k] = arc[k - 1] + glm::distance(glm::vec2(profile[k].r, profile[k].z), glm::vec2(profile[k - 1].r, profile[k - 1].z));
        rmax = std::max(rmax, profile[k].r);
    }
    int chartIndex = opt.chart;
    if (chartIndex < 0) {
        Chart c(Chart::Lathe);
        // As wide as the largest circumference, so narrower rings are stretched over the full
        // width: with rmax = 1, a ring of r = 0.5 spreads 3.14 units of surface over 6.28 units of
        // chart.
        c.width = 2.0f * kPi * rmax;
        c.height = arc.back();
        for (int k = 0; k < n; ++k) {
            // A band starts only where the finish changes. The last point starts no segment, so
            // its finish is ignored.
            if (k + 1 < n && (c.bands.empty() || c.bands.back().second != profile[k].finish))
                c.bands.push_back({arc[k], profile[k].finish});
            c.profile.push_back({arc[k], profile[k].r});
            if (profile[k].sharp && k > 0 && k + 1 < n) {
                const glm::vec2 d0(profile[k].r - profile[k - 1].r, profile[k].z - profile[k - 1].z);
                const glm::vec2 d1(profile[k + 1].r - profile[k].r, profile[k + 1].z - profile[k].z);
                // A left turn in (r, z) is convex for a profile that runs from the low end to the
                // high end: outwards (1, 0) and then up (0, 1) gives +1, the outer edge of a disc.
                c.edges.push_back({arc[k], cross2(d0, d1) > 0.0f});
            }
        }
        chartList.push_back(c);
        chartIndex = int(chartList.size() - 1);
    }
    // Taken from the chart in use, so that a part reusing a chart lands on the same texels. Its b
    // values still come from its own profile and its finishes are ignored, so the profile should
    // match the one that made the chart.
    const float width = chartList[chartIndex].width;

    auto point = [&](int k, float phi) {
        const float relief = opt.relief ? opt.relief(phi, profile[k].z) : 0.0f;
        const glm::vec3 radial = std::cos(phi) * e1 + std::sin(phi) * e2;
        return frame.origin + frame.shape * (axis * profile[k].z + radial * (profile[k].r * (1.0f + relief)));
    };
    const int segs = opt.segments;
    auto angle = [&](int j) { return 2.0f * kPi * float(j) / float(segs); };
    // Normal of segment k (points k to k+1) at angle phi: d/dphi x d/db, so outward for a
    // profile that starts on the axis at the low end and returns to it at the high end.
    auto segmentNormal = [&](int k, float phi) {
        // Differences between phi - h and phi + h pick up the slope of the relief too. They are
        // taken at the middle of the segment, because an end on the axis does not move with phi.
        // The relief is therefore also asked just below 0 and just above 2 pi, and must be
        // periodic for the seam to close.
        const float h = 1e-3f;
        const glm::vec3 mid0 = 0.5f * (point(k, phi - h) + point(k + 1, phi - h));
        const glm::vec3 mid1 = 0.5f * (point(k, phi + h) + point(k + 1, phi + h));
        const glm::vec3 c = glm::cross(mid1 - mid0, point(k + 1, phi) - point(k, phi));
        return glm::length(c) > 1e-12f ? glm::normalize(c) : axis;
    };

    for (int k = 0; k + 1 < n; ++k) {
        if (glm::distance(glm::vec2(profile[k].r, profile[k].z), glm::vec2(profile[k + 1].r, profile[k + 1].z)) < 1e-6f)
            continue;
        const bool startOnAxis = profile[k].r < 1e-6f, endOnAxis = profile[k + 1].r < 1e-6f;
        for (int j = 0; j < segs; ++j) {
            const float p0 = angle(j), p1 = angle(j + 1);
            glm::vec3 n00, n01, n10, n11;
            if (opt.faceted) {
                // One normal for the whole facet, from the sum of its two edges around the axis
                // and the sum of its two edges along the profile. The sum still has a direction
                // when one end lies on the axis and its edge has no length.
                const glm::vec3 f = glm::normalize(glm::cross(point(k, p1) - point(k, p0) + point(k + 1, p1) - point(k + 1, p0),
                                                              point(k + 1, p0) - point(k, p0) + point(k + 1, p1) - point(k, p1)));
                n00 = n01 = n10 = n11 = f;
            } else {
                auto smooth = [&](int at, float phi) {
                    // At point `at` of this segment: the segment's own normal at a hard edge,
                    // else the mean with the neighbouring segment.
                    const glm::vec3 own = segmentNormal(k, phi);
                    const int other = at == k ? k - 1 : k + 1;
                    if (profile[at].sharp || other < 0 || other + 1 >= n)
                        return own;
                    return glm::normalize(own + segmentNormal(other, phi));
                };
                n00 = smooth(k, p0);
                n01 = smooth(k, p1);
                n10 = smooth(k + 1, p0);
                n11 = smooth(k + 1, p1);
            }
            const float a0 = width * float(j) / float(segs), a1 = width * float(j + 1) / float(segs);
            // Every quad has four vertices of its own, so normals can split at hard edges, and the
            // last column can end at a = width where the first starts at a = 0. Going along phi
            // first and then along b makes the winding agree with the outward normal.
            const uint32_t v00 = vertex(point(k, p0), normalShape * n00, chartIndex, {a0, arc[k]});
            const uint32_t v01 = vertex(point(k, p1), normalShape * n01, chartIndex, {a1, arc[k]});
            const uint32_t v11 = vertex(point(k + 1, p1), normalShape * n11, chartIndex, {a1, arc[k + 1]});
            const uint32_t v10 = vertex(point(k + 1, p0), normalShape * n10, chartIndex, {a0, arc[k + 1]});
            // On the axis two corners of the quad coincide, so the triangle without area is left
            // out.
            if (!startOnAxis)
                data.addTriangle(v00, v01, v11);
            if (!endOnAxis)
                data.addTriangle(v00, v11, v10);
        }
    }
    return chartIndex;
}

namespace {

float signedArea(const std::vector<glm::vec2> &p)
{
    float a = 0.0f;
    for (size_t i = 0; i < p.size(); ++i)
        a += cross2(p[i], p[(i + 1) % p.size()]);
    return 0.5f * a;
}

bool insideTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c)
{
    // Equal signs on all three sides mean inside, whichever way the triangle winds. A point on a
    // side counts as inside.
    const float d1 = cross2(b - a, p - a), d2 = cross2(c - b, p - b), d3 = cross2(a - c, p - c);
    return (d1 <= 0.0f && d2 <= 0.0f && d3 <= 0.0f) || (d1 >= 0.0f && d2 >= 0.0f && d3 >= 0.0f);
}

// Ear clipping of a simple polygon; triangles keep the polygon's orientation.
std::vector<std::array<int, 3>> triangulate(const std::vector<glm::vec2> &p)
{
    std::vector<int> idx(p.size());
    std::iota(idx.begin(), idx.end(), 0);
    const float orientation = signedArea(p) > 0.0f ? 1.0f : -1.0f;
    std::vector<std::array<int, 3>> out;
    int guard = 0;
    while (idx.size() > 3 && guard++ < 10000) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            const int ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
            if (cross2(p[ib] - p[ia], p[ic] - p[ib]) * orientation <= 1e-9f)
                continue; // reflex or flat
            bool empty = true;
            for (int j : idx)
                if (j != ia && j != ib && j != ic && insideTriangle(p[j], p[ia], p[ib], p[ic])) {
                    empty = false;
                    break;
                }
            if (!empty)
                continue;
            out.push_back({ia, ib, ic});
            idx.erase(idx.begin() + long(i));
            clipped = true;
            break;
        }
        // A self-crossing or flat outline may offer no ear; the triangles found so far are then
        // returned and the rest stays open.
        if (!clipped)
            break;
    }
    if (idx.size() == 3)
        out.push_back({idx[0], idx[1], idx[2]});
    return out;
}

} // namespace

void HardSurfaceBuilder::extrusion(std::vector<glm::vec2> outline, float x0, float x1, float bevel, Finish capFinish,
                                   Finish rimFinish)
{
    // Clockwise in (z, y): the rim's frame (along the outline, then towards +x) is right-handed.
    if (signedArea(outline) > 0.0f)
        std::reverse(outline.begin(), outline.end());
    const int n = int(outline.size());
    std::vector<glm::vec2> dir(n), out(n), miter(n), inset(n);
    std::vector<bool> sharp(n);
    for (int i = 0; i < n; ++i) {
        // Neighbouring points must differ, the last and the first included, or there is no
        // direction to normalise.
        dir[i] = glm::normalize(outline[(i + 1) % n] - outline[i]);
        // The left-hand normal points outwards on a clockwise outline: going up (0, 1) along the
        // left side gives (-1, 0).
        out[i] = glm::vec2(-dir[i].y, dir[i].x);
    }
    for (int i = 0; i < n; ++i) {
        const int prev = (i + n - 1) % n;
        miter[i] = glm::normalize(out[prev] + out[i]);
        // Dividing by the cosine between miter and edge normal moves both edges in by `bevel`: at
        // a right angle it is 0.707, so the corner moves 1.414 * bevel. The floor of 0.3 limits
        // the move at very pointed corners to 3.33 * bevel.
        inset[i] = outline[i] - miter[i] * (bevel / std::max(glm::dot(miter[i], out[i]), 0.3f));
        sharp[i] = glm::dot(dir[prev], dir[i]) < std::cos(25.0f * kDegree);
    }
    auto to3 = [](float x, glm::vec2 p) { return glm::vec3(x, p.y, p.x); };

    // Rim: bevel, band, bevel across; u along the outline.
    const float diagonal = bevel * std::sqrt(2.0f);
    // With x0 = 0, x1 = 10 and bevel = 1 the stations are 0, 1, 9, 10 and the b values 0, 1.414,
    // 9.414, 10.828, since a bevel goes 1 along x and 1 inwards. The slab has to be thicker than 2
    // * bevel.
    const float stations[4] = {x0, x0 + bevel, x1 - bevel, x1};
    const float bs[4] = {0.0f, diagonal, diagonal + (x1 - x0 - 2.0f * bevel), 2.0f * diagonal + (x1 - x0 - 2.0f * bevel)};
    Chart rim(Chart::Rim);
    std::vector<float> along(n + 1, 0.0f);
    for (int i = 0; i < n; ++i)
        along[i + 1] = along[i] + glm::distance(outline[i], outline[(i + 1) % n]);
    rim.width = along[n];
    rim.height = bs[3];
    rim.bands = {{0.0f, rimFinish}};
    for (float b : bs)
        rim.edges.push_back({b, true});
    chartList.push_back(rim);
    const int rimChart = int(chartList.size() - 1);
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        // At a sharp corner each rim face keeps its own edge normal; at a gentler one both faces
        // share the miter, so the shading runs on smoothly.
        auto outward = [&](int v, int edge) { return sharp[v] ? out[edge] : miter[v]; };
        const glm::vec2 oi = outward(i, i), oj = outward(j, i);
        for (int s = 0; s < 3; ++s) {
            auto pos = [&](int station, int v) { return to3(stations[station], (station == 0 || station == 3) ? inset[v] : outline[v]); };
            // Band s is flat (s = 1) or a 45-degree bevel towards -x (s = 0) or +x (s = 2).
            auto nrm = [&](glm::vec2 o) {
                const glm::vec3 side = to3(0.0f, o);
                return s == 1 ? side : glm::normalize(side + glm::vec3(s == 0 ? -1.0f : 1.0f, 0.0f, 0.0f));
            };
            const uint32_t a = vertex(pos(s, i), nrm(oi), rimChart, {along[i], bs[s]});
            const uint32_t b = vertex(pos(s, j), nrm(oj), rimChart, {along[i + 1], bs[s]});
            const uint32_t c = vertex(pos(s + 1, j), nrm(oj), rimChart, {along[i + 1], bs[s + 1]});
            const uint32_t d = vertex(pos(s + 1, i), nrm(oi), rimChart, {along[i], bs[s + 1]});
            data.addQuad(a, b, c, d);
        }
    }

    // Caps: +x cap mapped (z - zmin, ymax - y), -x cap mirrored in z, both right-handed.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const glm::vec2 &p : inset) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const std::vector<std::array<int, 3>> tris = triangulate(inset);
    for (int side = 0; side < 2; ++side) {
        const bool plus = side == 0;
        Chart cap(Chart::Cap);
        cap.width = hi.x - lo.x;
        cap.height = hi.y - lo.y;
        cap.bands = {{0.0f, capFinish}};
        auto ab = [&](glm::vec2 p) { return glm::vec2(plus ? p.x - lo.x : hi.x - p.x, hi.y - p.y); };
        for (const glm::vec2 &p : inset)
            cap.outline.push_back(ab(p));
        chartList.push_back(cap);
        const int capChart = int(chartList.size() - 1);
        const glm::vec3 normal(plus ? 1.0f : -1.0f, 0.0f, 0.0f);
        const float x = plus ? x1 : x0;
        for (const auto &t : tris) {
            uint32_t v[3];
            for (int k = 0; k < 3; ++k)
                v[k] = vertex(to3(x, inset[t[k]]), normal, capChart, ab(inset[t[k]]));
            // Clockwise in (z, y) is counter-clockwise seen from +x.
            if (plus)
                data.addTriangle(v[0], v[1], v[2]);
            else
                data.addTriangle(v[0], v[2], v[1]);
        }
    }
}

void HardSurfaceBuilder::tube(const std::vector<glm::vec3> &path, float radius, int segments, Finish finish)
{
    const int n = int(path.size());
    std::vector<glm::vec3> tangent(n), n1(n), n2(n);
    std::vector<float> along(n, 0.0f);
    for (int i = 0; i < n; ++i) {
        // The direction between both neighbours, one-sided at the two ends, so the path needs at
        // least two points.
        tangent[i] = glm::normalize(path[std::min(i + 1, n - 1)] - path[std::max(i - 1, 0)]);
        if (i > 0)
            along[i] = along[i - 1] + glm::distance(path[i], path[i - 1]);
    }
    // Parallel transport keeps the frame from twisting along the bar.
    const glm::vec3 seed = std::fabs(tangent[0].x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    // The seed must not be parallel to the first tangent, or nothing would be left to normalise
    // here. That is why y replaces x when the tangent is within about 26 degrees of the x axis.
    n1[0] = glm::normalize(seed - tangent[0] * glm::dot(seed, tangent[0]));
    for (int i = 1; i < n; ++i)
        n1[i] = glm::normalize(n1[i - 1] - tangent[i] * glm::dot(n1[i - 1], tangent[i]));
    for (int i = 0; i < n; ++i)
        n2[i] = glm::cross(tangent[i], n1[i]);

    Chart c(Chart::Tube);
    c.width = 2.0f * kPi * radius;
    c.height = along.back();
    c.bands = {{0.0f, finish}};
    chartList.push_back(c);
    const int chart = int(chartList.size() - 1);
    // Builds only the side of the bar; both ends stay open.
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j < segments; ++j) {
            auto make = [&](int ring, int k) {
                const float phi = 2.0f * kPi * float(k) / float(segments);
                const glm::vec3 r = std::cos(phi) * n1[ring] + std::sin(phi) * n2[ring];
                // k = segments falls on the same place as k = 0 but gets a = c.width, so the
                // texture does not run backwards across the last column.
                return vertex(path[ring] + r * radius, r, chart, {c.width * float(k) / float(segments), along[ring]});
            };
            const uint32_t a = make(i, j), b = make(i, j + 1), cc = make(i + 1, j + 1), d = make(i + 1, j);
            data.addQuad(a, b, cc, d);
        }
}

float HardSurfaceBuilder::pack(int size, int gutter)
{
    float area = 0.0f;
    for (const Chart &c : chartList)
        area += c.width * c.height;
    // Starts where the bare charts would cover 75% of the atlas: size 1024 and a total area of 3
    // give 512 texels per unit. The total area must not be zero.
    float density = std::sqrt(0.75f * float(size) * float(size) / area);
    std::vector<int> order(chartList.size());
    std::iota(order.begin(), order.end(), 0);
    for (;;) {
        for (Chart &c : chartList) {
            // The gutters keep their size in texels when the density drops, so the atlas must have
            // room for the gutters of all charts.
            c.w = int(std::ceil(c.width * density)) + 2 * gutter;
            c.h = int(std::ceil(c.height * density)) + 2 * gutter;
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return chartList[a].h > chartList[b].h; });
        // Skyline packing, tallest charts first: each goes where its top ends lowest.
        std::vector<int> skyline(size_t(size), 0);
        bool fits = true;
        for (int i : order) {
            Chart &c = chartList[i];
            int bestX = -1, bestY = size + 1;
            for (int x = 0; x + c.w <= size; x += 4) {
                // skyline holds the first free row of each column. A chart rests on the highest
                // column below it, so space under a bridged dip is lost; the strict comparison
                // keeps the leftmost of equally low places.
                const int y = *std::max_element(skyline.begin() + x, skyline.begin() + x + c.w);
                if (y < bestY) {
                    bestY = y;
                    bestX = x;
                }
            }
            // bestX stays -1 when the chart is wider than the atlas. One chart that fails discards
            // the whole layout, and the next try places all charts again with 5% less density.
            if (bestX < 0 || bestY + c.h > size) {
                fits = false;
                break;
            }
            c.x = bestX;
            c.y = bestY;
            std::fill(skyline.begin() + bestX, skyline.begin() + bestX + c.w, bestY + c.h);
        }
        if (fits)
            break;
        density *= 0.95f;
    }
    // The gutter offset puts the chart's own (0, 0) inside its rectangle: with c.x = 100, gutter =
    // 4, density = 512 and a = 0.5, u is 360 / size.
    for (size_t v = 0; v < data.vertices.size(); ++v) {
        const Chart &c = chartList[local[v].chart];
        data.vertices[v].uv = glm::vec2((float(c.x + gutter) + local[v].ab.x * density) / float(size),
                                        (float(c.y + gutter) + local[v].ab.y * density) / float(size));
    }
    return density;
}

std::vector<glm::vec2> roundedOutline(const std::vector<glm::vec3> &corners, int steps)
{
    std::vector<glm::vec2> out;
    const int n = int(corners.size());
    for (int i = 0; i < n; ++i) {
        const glm::vec2 p(corners[i].x, corners[i].y);
        const float r = corners[i].z;
        const glm::vec2 prev(corners[(i + n - 1) % n].x, corners[(i + n - 1) % n].y);
        const glm::vec2 next(corners[(i + 1) % n].x, corners[(i + 1) % n].y);
        if (r <= 0.0f) {
            out.push_back(p);
            continue;
        }
        const glm::vec2 d0 = glm::normalize(p - prev), d1 = glm::normalize(next - p);
        const float turn = std::acos(std::clamp(glm::dot(d0, d1), -1.0f, 1.0f));
        // r * tan(turn / 2) is where a true arc of radius r would touch the edges, which is r
        // itself at a right angle. The 45% limits keep the cuts of two neighbouring corners from
        // meeting on a short edge.
        const float cut = std::min({r * std::tan(0.5f * turn), 0.45f * glm::distance(p, prev), 0.45f * glm::distance(p, next)});
        // A quadratic arc from the point `cut` before the corner to the point `cut` after it.
        const glm::vec2 s = p - d0 * cut, e = p + d1 * cut;
        for (int k = 0; k <= steps; ++k) {
            const float t = float(k) / float(steps);
            // With p as control point the curve leaves s and reaches e in the direction of the
            // edges, so no kink appears there. Both ends are emitted, steps + 1 points in all, so
            // steps must be at least 1.
            out.push_back((1 - t) * (1 - t) * s + 2 * (1 - t) * t * p + t * t * e);
        }
    }
    return out;
}

} // namespace scenegen
